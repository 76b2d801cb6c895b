// `cmake --install` puts the program, its launcher entry, its icons, its
// AppStream description and the companion's autostart entry where desktops
// look, the desktop's validators accept them, and what the entries start
// works.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kAutostartEntry = "org.hollowmere.Pellucan.Reminders.desktop";

bool Runs(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}
bool ToolMissing(const char* tool) { return !Runs(std::string("command -v ") + tool); }

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::string TextOf(const fs::path& file) {
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
}

// The command line of a desktop entry's Exec key.
std::string ExecOf(const fs::path& entry) {
    std::ifstream lines(entry);
    std::string exec;
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("Exec=")) exec = line.substr(5);
    return exec;
}

// A file in `root` as the installed system sees it at `path` (absolute), or
// at `path` under `prefix` (relative).
fs::path InRoot(const fs::path& root, const fs::path& prefix, const fs::path& path) {
    return root / (path.is_absolute() ? path : prefix / path).relative_path();
}

// This build installed under DESTDIR, so that no setting of the build
// reaches outside the scratch folder.
class InstalledTree : public testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = new testdevice::TemporaryFolder("pellucan-install");
        installed_ = Runs("DESTDIR=" + Quoted(root_->path()) +
                          " cmake --install '" PELLUCAN_BUILD_DIR "' --prefix " + kPrefix);
    }
    static void TearDownTestSuite() { delete root_; }

    static fs::path Installed(const fs::path& path) { return InRoot(root_->path(), kPrefix, path); }
    static fs::path AutostartEntry() {
        return Installed(fs::path(PELLUCAN_AUTOSTART_DIR) / kAutostartEntry);
    }
    static std::string OnThePath() { return "PATH=" + Quoted(Installed("bin")) + ":\"$PATH\" "; }

    static constexpr const char* kPrefix = "/usr/local";
    static testdevice::TemporaryFolder* root_;
    static bool installed_;
};
testdevice::TemporaryFolder* InstalledTree::root_ = nullptr;
bool InstalledTree::installed_ = false;

TEST_F(InstalledTree, PutsEveryFileWhereDesktopsLook) {
    ASSERT_TRUE(installed_);
    for (const char* file : {
             "bin/pellucan",
             "bin/pellucan-reminders",
             "share/applications/org.hollowmere.Pellucan.desktop",
             "share/metainfo/org.hollowmere.Pellucan.metainfo.xml",
             "share/icons/hicolor/scalable/apps/org.hollowmere.Pellucan.svg",
             "share/icons/hicolor/48x48/apps/org.hollowmere.Pellucan.png",
         })
        EXPECT_TRUE(fs::is_regular_file(Installed(file))) << file;
    EXPECT_TRUE(fs::is_regular_file(AutostartEntry())) << AutostartEntry();
}

TEST_F(InstalledTree, DesktopEntriesPassTheValidator) {
    if (ToolMissing("desktop-file-validate"))
        GTEST_SKIP() << "desktop-file-validate is not installed";
    ASSERT_TRUE(installed_);
    for (const fs::path& entry :
         {Installed("share/applications/org.hollowmere.Pellucan.desktop"), AutostartEntry()})
        EXPECT_TRUE(Runs("desktop-file-validate " + Quoted(entry))) << entry;
}

TEST_F(InstalledTree, MetainfoPassesThePedanticValidator) {
    if (ToolMissing("appstreamcli")) GTEST_SKIP() << "appstreamcli is not installed";
    ASSERT_TRUE(installed_);
    EXPECT_TRUE(Runs("appstreamcli validate --no-net --pedantic " +
                     Quoted(Installed("share/metainfo/org.hollowmere.Pellucan.metainfo.xml"))));
}

// What the desktop runs for "Open with" on two files: the entry's command
// line with the files in place of %F, the installed program found on the PATH.
TEST_F(InstalledTree, TheLauncherEntryOpensAnInvitationInTheInstalledProgram) {
    ASSERT_TRUE(installed_);
    std::string exec = ExecOf(Installed("share/applications/org.hollowmere.Pellucan.desktop"));
    ASSERT_EQ(exec, "pellucan %F");
    const testdevice::TemporaryFolder device("pellucan-open");
    const fs::path invitation = device.path() / "invitation.ics";
    std::ofstream(invitation, std::ios::binary)
        << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Elsewhere//EN\r\nBEGIN:VEVENT\r\n"
           "UID:invitation-1\r\nDTSTART:20270309T100000\r\nDTEND:20270309T110000\r\n"
           "SUMMARY:Review\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const fs::path second = device.path() / "second.ics";
    std::ofstream(second, std::ios::binary)
        << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Elsewhere//EN\r\nBEGIN:VEVENT\r\n"
           "UID:invitation-2\r\nDTSTART:20270310T100000\r\nDTEND:20270310T110000\r\n"
           "SUMMARY:Retro\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    exec.replace(exec.find("%F"), 2, Quoted(invitation) + " " + Quoted(second));
    const std::string folder = device.path().string();
    EXPECT_TRUE(Runs("env " + OnThePath() + "PELLUCAN_HOME='" + folder + "' PELLUCAN_CALENDAR='" +
                     folder + "/calendar' XDG_RUNTIME_DIR='" + folder +
                     "' PELLUCAN_HEADLESS=1 PELLUCAN_EXIT_WHEN_IDLE=1 " + exec));
    std::size_t imported = 0;
    // The first appointment makes the calendar's first collection.
    for (const auto& file : fs::recursive_directory_iterator(device.path() / "calendar"))
        imported += file.path().extension() == ".ics";
    EXPECT_EQ(imported, 2u);
}

// What the session runs at login: the autostart entry's command line, the
// installed companion found on the PATH; it rings an appointment's alarm.
TEST_F(InstalledTree, TheAutostartEntryStartsTheCompanion) {
    ASSERT_TRUE(installed_);
    const std::string exec = ExecOf(AutostartEntry());
    ASSERT_EQ(exec, "pellucan-reminders");
    const testdevice::TemporaryFolder device("pellucan-autostart");
    fs::create_directories(device.path() / "calendar");
    std::ofstream(device.path() / "calendar" / "review.ics", std::ios::binary)
        << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Elsewhere//EN\r\nBEGIN:VEVENT\r\n"
           "UID:review-1\r\nDTSTAMP:20270101T000000Z\r\nDTSTART:20270309T100000\r\n"
           "DTEND:20270309T110000\r\nSUMMARY:Review\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
           "DESCRIPTION:Review\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\n"
           "END:VCALENDAR\r\n";
    const fs::path said = device.path() / "companion.out";
    const std::string folder = device.path().string();
    FILE* shell = popen(
        ("env " + OnThePath() + "PELLUCAN_HOME='" + folder + "' PELLUCAN_CALENDAR='" + folder +
         "/calendar' XDG_RUNTIME_DIR='" + folder + "' PELLUCAN_TEST_TIME=2027-03-09T09:44:59 " +
         exec + " >" + Quoted(said) + " 2>/dev/null & echo $!")
            .c_str(),
        "r");
    int pid = 0;
    if (std::fscanf(shell, "%d", &pid) != 1) pid = 0;
    pclose(shell);
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!TextOf(said).starts_with("Reminder: Review") &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(TextOf(said).starts_with("Reminder: Review")) << TextOf(said);
    // Gone before its folder is: not this process's child, so it is watched.
    kill(pid, SIGTERM);
    for (int i = 0; i < 500 && kill(pid, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// A start as the user makes it prints nothing on standard error: headless,
// on the default calendar folder, without a runtime folder and with a
// device folder that others may enter, as ~/.local/share/pellucan is (the
// instance socket goes to a private folder of the temporary folder); and on
// a display without a sound card, where the beep that refuses a file that
// is no calendar is silent and only Pellucan's own line about the file is
// said.
TEST_F(InstalledTree, StartsQuietly) {
    ASSERT_TRUE(installed_);
    const testdevice::TemporaryFolder device("pellucan-quiet");
    const std::string folder = device.path().string();
    fs::permissions(device.path(),
                    fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    fs::perm_options::add);
    const fs::path errors = device.path() / "stderr.txt";
    const std::string start = "env -u XDG_RUNTIME_DIR -u PELLUCAN_CALENDAR " + OnThePath() +
                              "TMPDIR='" + folder + "' PELLUCAN_HOME='" + folder +
                              "' PELLUCAN_EXIT_WHEN_IDLE=1 ";
    EXPECT_EQ(std::system((start + "PELLUCAN_HEADLESS=1 pellucan 2>" + Quoted(errors)).c_str()), 0);
    EXPECT_EQ(TextOf(errors), "");

    if (ToolMissing("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path junk = device.path() / "junk.ics";
    std::ofstream(junk) << "no calendar\n";
    // Under AddressSanitizer, what SDL's X11 and GL libraries leave at exit
    // is theirs, not a word of Pellucan's.
    EXPECT_EQ(std::system(("xvfb-run -a -n 140 " + start +
                           "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" pellucan " +
                           Quoted(junk) + " 2>" + Quoted(errors))
                              .c_str()),
              1 << 8);  // the file named was not imported
    EXPECT_EQ(TextOf(errors), "pellucan: junk.ics was not imported: it holds no calendar\n");
}

// The two ways to install, configured from the sources: a package (the
// prefix /usr, /etc for the system's settings) and the README's user install
// (the prefix ~/.local, the autostart entry in ~/.config/autostart). The
// session looks for autostart entries in $XDG_CONFIG_HOME/autostart, then in
// each of $XDG_CONFIG_DIRS/autostart (by default ~/.config and /etc/xdg).
struct InstallForm {
    const char* name;
    std::vector<std::string> settings;
};

TEST(AutostartEntry, IsWhereTheSessionLooksForBothFormsOfInstall) {
    const fs::path home = "/home/someone";
    const fs::path searched[] = {home / ".config/autostart", "/etc/xdg/autostart"};
    const InstallForm forms[] = {
        {"package", {"-DCMAKE_INSTALL_PREFIX=/usr", "-DCMAKE_INSTALL_SYSCONFDIR=/etc"}},
        {"user",
         {"-DCMAKE_INSTALL_PREFIX=" + (home / ".local").string(),
          "-DPELLUCAN_AUTOSTART_DIR=" + (home / ".config/autostart").string()}},
    };
    for (const InstallForm& form : forms) {
        SCOPED_TRACE(form.name);
        const testdevice::TemporaryFolder scratch("pellucan-autostart-install");
        std::string configure = "cmake -S '" PELLUCAN_SOURCE_DIR "' -B " +
                                Quoted(scratch.path() / "build") + " -DPELLUCAN_TESTS=OFF";
        for (const std::string& setting : form.settings) configure += " '" + setting + "'";
        ASSERT_TRUE(Runs(configure));
        const fs::path root = scratch.path() / "root";
        ASSERT_TRUE(Runs("DESTDIR=" + Quoted(root) + " cmake --install " +
                         Quoted(scratch.path() / "build") + " --component desktop"));
        int found = 0;
        for (const fs::path& folder : searched)
            found += fs::is_regular_file(InRoot(root, "/", folder) / kAutostartEntry);
        EXPECT_EQ(found, 1);
    }
}

}  // namespace
