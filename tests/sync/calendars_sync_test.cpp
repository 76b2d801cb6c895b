// The server's calendars as the user's calendars: a real Radicale server
// with several calendars (one named and coloured on the server, brought
// over by vdirsyncer metasync, and one the user keeps read-only), real
// vdirsyncer, the real program on a headless device, and khal reading the
// same folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/pim/calendars.h"
#include "platform/registry/registry.h"
#include "tests/support/khal.h"
#include "tests/support/program_process.h"
#include "tests/support/temporary_folder.h"
#include "tests/sync/caldav_server.h"
#include "tests/sync/server_test.h"

namespace {

namespace fs = std::filesystem;
using sync_test::IcsFiles;

constexpr const char* kTestTime = "PELLUCAN_TEST_TIME=2027-03-01T09:00:00";
constexpr const char* kLocale = "LC_ALL=en_US.UTF-8";

std::string Event(const std::string& uid, const std::string& day, const std::string& subject) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other client//EN\r\nBEGIN:VEVENT\r\nUID:" +
           uid + "\r\nDTSTAMP:20270101T000000Z\r\nDTSTART:" + day + "T100000\r\nDTEND:" + day +
           "T110000\r\nSUMMARY:" + subject + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program's steps, at the screen places of its views (it opens on the
// month of 1 March 2027). The editor's Calendar list lies below the input
// panel, which a tap on the "All day" label lowers.
std::vector<std::string> ChooseCalendarAndSave(int down) {
    std::vector<std::string> lines = {"tap 20 117", "idle", "tap 150 237", "idle"};
    for (int i = 0; i < down; ++i) lines.push_back("key Down");
    for (const char* line : {"key Return", "idle", "tap 226 13", "idle", "wait 300", "idle"})
        lines.push_back(line);
    return lines;
}
// New, Edit, the subject, and the calendar `down` entries below the default.
std::vector<std::string> NewAppointment(const std::string& subject, int down) {
    std::vector<std::string> lines = {"tap 15 307", "idle", "wait 300",       "idle",
                                      "tap 15 307", "idle", "type " + subject};
    for (const std::string& line : ChooseCalendarAndSave(down)) lines.push_back(line);
    return lines;
}
// Opens the day of the month's cell at (x, y) and its first appointment's card.
std::vector<std::string> OpenFirstOfDay(int x, int y) {
    return {"tap " + std::to_string(x) + " " + std::to_string(y),
            "idle",
            "wait 400",
            "idle",
            "tap 60 60",
            "tap 60 60",
            "idle",
            "wait 300",
            "idle"};
}
const std::vector<std::string> kCloseDay = {"tap 224 40", "idle", "wait 300", "idle"};

class ServerCalendars : public sync_test::ServerTest {
protected:
    fs::path serverCalendar(const std::string& name) const {
        return server_->calendarStorage().parent_path() / name;
    }
    // A calendar made on the server, with its name and colour there.
    void MakeServerCalendar(const std::string& name, const std::string& displayName,
                            const std::string& colour) {
        fs::create_directories(serverCalendar(name));
        std::string props = "{\"tag\": \"VCALENDAR\"";
        if (!displayName.empty()) props += ", \"D:displayname\": \"" + displayName + "\"";
        if (!colour.empty()) props += ", \"ICAL:calendar-color\": \"" + colour + "\"";
        std::ofstream(serverCalendar(name) / ".Radicale.props") << props << "}";
    }
    void PutOnServer(const std::string& name, const std::string& resource,
                     const std::string& text) {
        std::ofstream(serverCalendar(name) / resource, std::ios::binary) << text;
    }
    void Registry(const std::string& lines) {
        std::ofstream(root_.path() / "registry.reg") << "REGEDIT4\n" << lines;
    }
    void RunScript(const std::vector<std::vector<std::string>>& parts) {
        std::ofstream script(root_.path() / "steps.txt");
        for (const auto& part : parts)
            for (const std::string& line : part) script << line << "\n";
        script << "quit\n";
        script.close();
        const testdevice::ProgramOutcome run = testdevice::RunProgram(
            PELLUCAN_EXECUTABLE, root_.path(), calendar(),
            {kTestTime, kLocale, "PELLUCAN_SCRIPT=" + (root_.path() / "steps.txt").string()});
        EXPECT_EQ(run.exitCode, 0) << run.errors;
    }
    // The subjects of the calendar's files on the server.
    std::vector<std::string> ServerSubjects(const std::string& name) const {
        std::vector<std::string> subjects;
        for (const fs::path& file : IcsFiles(serverCalendar(name))) {
            const std::string text = Read(file);
            const std::size_t at = text.find("SUMMARY:");
            if (at != std::string::npos)
                subjects.push_back(text.substr(at + 8, text.find('\r', at) - at - 8));
        }
        std::sort(subjects.begin(), subjects.end());
        return subjects;
    }
    // khal's "calendar|title" of every appointment of March 2027, each
    // collection a calendar as khal discovers them.
    std::vector<std::string> KhalCalendars() const {
        return testdevice::KhalList(root_.path(), calendar() / "*", "2027-03-01", "2027-03-31",
                                    "{calendar}|{title}");
    }
};

// What the device offers the program of the calendars: name, colour, read-only.
struct Offered {
    std::string folder, name;
    COLORREF colour;
    bool readOnly;
    bool operator==(const Offered&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Offered& c) {
    return out << c.folder << "|" << c.name << "|" << std::hex << c.colour << std::dec
               << (c.readOnly ? "|read-only" : "");
}

std::vector<Offered> OfferedCalendars(const fs::path& home, const fs::path& calendar) {
    setenv("PELLUCAN_HOME", home.c_str(), 1);
    setenv("PELLUCAN_CALENDAR", calendar.c_str(), 1);
    device::ReloadRegistry();
    IPOutlookApp* app = nullptr;
    std::vector<Offered> offered;
    if (CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                         reinterpret_cast<void**>(&app)) != S_OK)
        return offered;
    ICalendars* calendars = nullptr;
    if (app->Logon(nullptr) == S_OK &&
        app->QueryInterface(IID_ICalendars, reinterpret_cast<void**>(&calendars)) == S_OK) {
        int count = 0;
        calendars->get_Count(&count);
        for (int index = 1; index <= count; ++index) {
            CALENDARINFO info{};
            calendars->Item(index, &info);
            offered.push_back({device::ToUtf8(info.folder), device::ToUtf8(info.name), info.color,
                               info.readOnly != 0});
            SysFreeString(info.folder);
            SysFreeString(info.name);
        }
        calendars->Release();
    }
    app->Logoff();
    app->Release();
    return offered;
}

// Three calendars on the server: "personal", "work" named and coloured
// there, and "holidays", which the user keeps read-only in Pellucan.
class ThreeServerCalendars : public ServerCalendars {
protected:
    void SetUp() override {
        ServerCalendars::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        client_.emplace(root_.path(), "pellucan", calendar(), *server_);
        client_->discover();  // the server makes the user's home
        MakeServerCalendar("personal", "Personal", "");
        MakeServerCalendar("work", "Work", "#3366CCFF");
        MakeServerCalendar("holidays", "Holidays", "");
        PutOnServer("personal", "budget.ics", Event("budget-2027", "20270310", "Budget"));
        PutOnServer("holidays", "spring.ics", Event("spring-2027", "20270312", "Spring Day"));
        client_->discover();
        client_->metasync();
        client_->sync();
        Registry(
            "[HKEY_CLASSES_ROOT\\Hollowmere\\Pellucan]\n\"showindicator\"=dword:00000001\n"
            "[HKEY_CURRENT_USER\\Software\\Pellucan\\Calendars\\holidays]\n"
            "\"readonly\"=dword:00000001\n");
    }

    std::optional<sync_test::SyncClient> client_;
};

TEST_F(ThreeServerCalendars, TheServersNamesAndColoursAreTheCalendars) {
    EXPECT_EQ(Read(calendar() / "work" / "displayname"), "Work");
    const std::vector<Offered> expected = {
        {"holidays", "Holidays", RGB(0x1F, 0x6F, 0xD0), true},
        {"personal", "Personal", RGB(0xD0, 0x3A, 0x2F), false},
        {"work", "Work", RGB(0x33, 0x66, 0xCC), false},
    };
    EXPECT_EQ(OfferedCalendars(root_.path(), calendar()), expected);
}

TEST_F(ThreeServerCalendars, NewAndMovedAppointmentsReachTheirServerCalendars) {
    // The list offers the calendars that take appointments: personal (the
    // default, the first by name) and Work.
    RunScript({NewAppointment("Lunch", 0),
               NewAppointment("Planning", 1),
               OpenFirstOfDay(120, 134),
               {"tap 15 307", "idle"},
               ChooseCalendarAndSave(1),
               kCloseDay});
    client_->sync();
    EXPECT_EQ(ServerSubjects("personal"), std::vector<std::string>{"Lunch"});
    EXPECT_EQ(ServerSubjects("work"), (std::vector<std::string>{"Budget", "Planning"}));
    // The budget moved whole, under its own UID.
    const std::vector<fs::path> work = IcsFiles(serverCalendar("work"));
    EXPECT_TRUE(std::any_of(work.begin(), work.end(), [](const fs::path& file) {
        return Read(file).find("UID:budget-2027\r\n") != std::string::npos;
    }));
    EXPECT_EQ(ServerSubjects("holidays"), std::vector<std::string>{"Spring Day"});
    if (!testdevice::KhalInstalled()) GTEST_SKIP() << "khal is not installed";
    std::vector<std::string> listed = KhalCalendars();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"Holidays|Spring Day", "Personal|Lunch",
                                                "Work|Budget", "Work|Planning"}));
}

TEST_F(ThreeServerCalendars, TheReadOnlyCalendarTakesNoChange) {
    const std::vector<fs::path> synced = IcsFiles(calendar() / "holidays");
    ASSERT_EQ(synced.size(), 1u);
    const fs::path spring = synced[0];
    const std::string before = Read(spring);
    // The card has no Edit: a tap where it would be, typing and ok change nothing.
    RunScript({OpenFirstOfDay(188, 134),
               {"tap 15 307", "idle", "type Changed", "tap 226 13", "idle", "wait 300", "idle"},
               kCloseDay});
    EXPECT_EQ(IcsFiles(calendar() / "holidays"), std::vector<fs::path>{spring});
    EXPECT_EQ(Read(spring), before);
    client_->sync();
    EXPECT_EQ(ServerSubjects("holidays"), std::vector<std::string>{"Spring Day"});
}

// A first start on an empty folder: New makes the Personal collection,
// which vdirsyncer, configured as the README says, uploads.
TEST_F(ServerCalendars, AFirstAppointmentReachesTheServerAfterDiscover) {
    fs::create_directories(calendar());
    RunScript({NewAppointment("First", 0)});
    ASSERT_EQ(IcsFiles(calendar()).size(), 1u);
    EXPECT_EQ(IcsFiles(calendar())[0].parent_path(), calendar() / "personal");
    sync_test::SyncClient client(root_.path(), "pellucan", calendar(), *server_);
    client.discover();
    client.sync();
    EXPECT_EQ(ServerSubjects("personal"), std::vector<std::string>{"First"});
}

}  // namespace
