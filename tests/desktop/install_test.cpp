// `cmake --install` into a scratch prefix puts the program, its launcher
// entry, its icons and its AppStream description where desktops look, and
// the desktop's validators accept them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class InstalledTree : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "pellucan-install-XXXXXX").string();
        prefix_ = ::mkdtemp(pattern.data());
        const std::string command = "cmake --install '" PELLUCAN_BUILD_DIR "' --prefix '" +
                                    prefix_.string() + "' >/dev/null";
        installed_ = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() { fs::remove_all(prefix_); }

    static bool Runs(const std::string& command) {
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    }
    static bool ToolMissing(const char* tool) { return !Runs(std::string("command -v ") + tool); }

    static fs::path prefix_;
    static bool installed_;
};
fs::path InstalledTree::prefix_;
bool InstalledTree::installed_ = false;

constexpr const char* kInstalledFiles[] = {
    "bin/pellucan",
    "bin/pellucan-reminders",
    "etc/xdg/autostart/org.hollowmere.Pellucan.Reminders.desktop",
    "share/applications/org.hollowmere.Pellucan.desktop",
    "share/metainfo/org.hollowmere.Pellucan.metainfo.xml",
    "share/icons/hicolor/scalable/apps/org.hollowmere.Pellucan.svg",
    "share/icons/hicolor/48x48/apps/org.hollowmere.Pellucan.png",
};

TEST_F(InstalledTree, PutsEveryFileWhereDesktopsLook) {
    ASSERT_TRUE(installed_);
    for (const char* file : kInstalledFiles)
        EXPECT_TRUE(fs::is_regular_file(prefix_ / file)) << file;
}

TEST_F(InstalledTree, DesktopEntryPassesTheValidator) {
    if (ToolMissing("desktop-file-validate"))
        GTEST_SKIP() << "desktop-file-validate is not installed";
    ASSERT_TRUE(installed_);
    for (const char* entry : {"share/applications/org.hollowmere.Pellucan.desktop",
                              "etc/xdg/autostart/org.hollowmere.Pellucan.Reminders.desktop"})
        EXPECT_TRUE(Runs("desktop-file-validate '" + (prefix_ / entry).string() + "'")) << entry;
}

TEST_F(InstalledTree, MetainfoPassesTheValidator) {
    if (ToolMissing("appstreamcli")) GTEST_SKIP() << "appstreamcli is not installed";
    ASSERT_TRUE(installed_);
    EXPECT_TRUE(Runs("appstreamcli validate --no-net '" +
                     (prefix_ / "share/metainfo/org.hollowmere.Pellucan.metainfo.xml").string() +
                     "'"));
}

}  // namespace
