// `cmake --install` into a scratch prefix puts the program, its launcher
// entry, its icons and its AppStream description where desktops look, and
// the desktop's validators accept them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temporary_folder.h"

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

// What the desktop runs for "Open with": the entry's command line with the
// file in place of %f, the installed program found on the PATH.
TEST_F(InstalledTree, TheLauncherEntryOpensAnInvitationInTheInstalledProgram) {
    ASSERT_TRUE(installed_);
    std::ifstream entry(prefix_ / "share/applications/org.hollowmere.Pellucan.desktop");
    std::string exec;
    for (std::string line; std::getline(entry, line);)
        if (line.starts_with("Exec=")) exec = line.substr(5);
    ASSERT_EQ(exec, "pellucan %f");
    const testdevice::TemporaryFolder device("pellucan-open");
    const fs::path invitation = device.path() / "invitation.ics";
    std::ofstream(invitation, std::ios::binary)
        << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Elsewhere//EN\r\nBEGIN:VEVENT\r\n"
           "UID:invitation-1\r\nDTSTART:20270309T100000\r\nDTEND:20270309T110000\r\n"
           "SUMMARY:Review\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    exec.replace(exec.find("%f"), 2, "'" + invitation.string() + "'");
    const std::string folder = device.path().string();
    EXPECT_TRUE(Runs("env PATH='" + (prefix_ / "bin").string() + "':\"$PATH\" PELLUCAN_HOME='" +
                     folder + "' PELLUCAN_CALENDAR='" + folder + "/calendar' XDG_RUNTIME_DIR='" +
                     folder + "' PELLUCAN_HEADLESS=1 PELLUCAN_EXIT_WHEN_IDLE=1 " + exec));
    std::size_t imported = 0;
    // The first appointment makes the calendar's first collection.
    for (const auto& file : fs::recursive_directory_iterator(device.path() / "calendar"))
        imported += file.path().extension() == ".ics";
    EXPECT_EQ(imported, 1u);
}

}  // namespace
