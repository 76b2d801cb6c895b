#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "platform/pim/calendars.h"
#include "platform/pim/ical.h"
#include "platform/window/window.h"
#include "tests/platform/pim/pim_fixture.h"

namespace {

using ThreadTest = PimTest;

constexpr UINT kDbNotification = 0x3FD;

LRESULT CALLBACK Ignore(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Ignore;
    windowClass.lpszClassName = u"PimNotified";
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, u"PimNotified", u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                           nullptr, nullptr);
}

// Whether a change notification arrives within the time the store promises.
bool Notified(HWND window, std::chrono::milliseconds within = std::chrono::milliseconds(1000)) {
    const auto until = std::chrono::steady_clock::now() + within;
    MSG message{};
    while (std::chrono::steady_clock::now() < until) {
        if (PeekMessageW(&message, window, kDbNotification, kDbNotification, PM_REMOVE))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(ThreadTest, OtherProgramsChangesNotifyButOwnWritesDoNot) {
    HWND window = MakeWindow();
    if (!window) GTEST_SKIP() << "no window service";
    LogOn(window);
    IDispatch* created = nullptr;
    app_->CreateItem(olAppointmentItem, &created);
    auto* item = static_cast<IAppointment*>(created);
    item->put_Start(Date(2024, 5, 1, 9));
    item->put_End(Date(2024, 5, 1, 10));
    ASSERT_EQ(item->Save(), S_OK);
    EXPECT_FALSE(Notified(window, std::chrono::milliseconds(300)));
    item->Release();

    Write("outside.ics", Event("outside", "DTSTART:20240501T120000\r\nSUMMARY:Outside\r\n"));
    EXPECT_TRUE(Notified(window));
    EXPECT_EQ(Query(Between(2024, 5, 1, 2024, 5, 1)).size(), 2u);
    // Renamed into place, as vdirsyncer writes.
    Write(".x.tmp", Event("renamed", "DTSTART:20240501T150000\r\nSUMMARY:Renamed\r\n"));
    std::filesystem::rename(calendar_ / ".x.tmp", calendar_ / "renamed.ics");
    EXPECT_TRUE(Notified(window));
    std::filesystem::remove(calendar_ / "outside.ics");
    EXPECT_TRUE(Notified(window));
    EXPECT_EQ(Query(Between(2024, 5, 1, 2024, 5, 1)).size(), 2u);
    LogOff();
    DestroyWindow(window);
}

TEST_F(ThreadTest, CollectionsMadeOrRemovedAfterLogonAreFollowed) {
    HWND window = MakeWindow();
    if (!window) GTEST_SKIP() << "no window service";
    LogOn(window);
    AwaitReading();
    // A sync tool makes a collection and fills it at once, before the store
    // can watch it, and then adds to it.
    const std::filesystem::path work = calendar_ / "work";
    std::filesystem::create_directories(work);
    std::ofstream(work / "first.ics")
        << Event("first", "DTSTART:20240502T090000\r\nSUMMARY:First\r\n");
    EXPECT_TRUE(Notified(window));
    Notified(window, std::chrono::milliseconds(150));  // drops a late second notice
    std::ofstream(work / "second.ics")
        << Event("second", "DTSTART:20240502T100000\r\nSUMMARY:Second\r\n");
    EXPECT_TRUE(Notified(window));
    std::vector<std::u16string> subjects;
    for (const Listed& row : Query(Between(2024, 5, 2, 2024, 5, 2)))
        subjects.push_back(row.subject);
    EXPECT_EQ(subjects, (std::vector<std::u16string>{u"First", u"Second"}));
    // Moved away as a whole: its items go.
    std::filesystem::rename(work, home_ / "work-elsewhere");
    EXPECT_TRUE(Notified(window));
    EXPECT_TRUE(Query(Between(2024, 5, 2, 2024, 5, 2)).empty());
    LogOff();
    DestroyWindow(window);
}

// Another program that never pauses (a file every 45 ms) is still seen:
// the notice comes within a second of its first change.
TEST_F(ThreadTest, ChangesThatNeverPauseNotifyWithinASecond) {
    HWND window = MakeWindow();
    if (!window) GTEST_SKIP() << "no window service";
    LogOn(window);
    AwaitReading();
    std::atomic<bool> writing = true;
    std::thread other([&] {
        for (int i = 0; writing && i < 200; ++i) {
            std::ofstream(calendar_ / ("busy" + std::to_string(i) + ".ics"))
                << Event("busy" + std::to_string(i), "DTSTART:20240502T090000\r\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(45));
        }
    });
    EXPECT_TRUE(Notified(window, std::chrono::milliseconds(1000)));
    EXPECT_FALSE(Query(Between(2024, 5, 2, 2024, 5, 2)).empty());
    writing = false;
    other.join();
    LogOff();
    DestroyWindow(window);
}

// The calendar folder replaced as a whole (moved away and made again, as
// some sync tools and backups do): the new folder is followed.
TEST_F(ThreadTest, AReplacedCalendarFolderIsFollowed) {
    std::ofstream(calendar_ / "old.ics")
        << Event("old", "DTSTART:20240502T090000\r\nSUMMARY:Old\r\n");
    HWND window = MakeWindow();
    if (!window) GTEST_SKIP() << "no window service";
    LogOn(window);
    AwaitReading();
    std::filesystem::rename(calendar_, home_ / "calendar-backup");
    std::filesystem::create_directories(calendar_);
    std::ofstream(calendar_ / "new.ics")
        << Event("new", "DTSTART:20240502T100000\r\nSUMMARY:New\r\n");
    EXPECT_TRUE(Notified(window));
    Notified(window, std::chrono::milliseconds(150));  // drops a late second notice
    std::vector<std::u16string> subjects;
    for (const Listed& row : Query(Between(2024, 5, 2, 2024, 5, 2)))
        subjects.push_back(row.subject);
    EXPECT_EQ(subjects, std::vector<std::u16string>{u"New"});
    // And it is watched from then on.
    std::ofstream(calendar_ / "later.ics")
        << Event("later", "DTSTART:20240502T110000\r\nSUMMARY:Later\r\n");
    EXPECT_TRUE(Notified(window));
    EXPECT_EQ(Query(Between(2024, 5, 2, 2024, 5, 2)).size(), 2u);
    LogOff();
    DestroyWindow(window);
}

// The log-on never waits for the files: reading them (which needs the
// libical lock, held here) is the store's own thread's work, and the first
// query waits for it instead.
TEST_F(ThreadTest, LogonReturnsBeforeTheFilesAreRead) {
    std::ofstream(calendar_ / "plain.ics")
        << Event("plain", "DTSTART:20240502T090000\r\nSUMMARY:Plain\r\n");
    std::optional<std::unique_lock<std::mutex>> reading(device::pim::LockLibical());
    LogOn();
    reading.reset();
    EXPECT_EQ(Query(Between(2024, 5, 2, 2024, 5, 2)).size(), 1u);
}

TEST_F(ThreadTest, WalksKeepTheirSnapshotWhileTheOtherThreadWrites) {
    for (int i = 0; i < 40; ++i)
        Write("e" + std::to_string(i) + ".ics",
              Event("e" + std::to_string(i),
                    "DTSTART:20240610T0" + std::to_string(i % 10) +
                        "0000\r\nDURATION:PT30M\r\nRRULE:FREQ=DAILY;COUNT=20\r\n"
                        "SUMMARY:Series\r\n"));
    LogOn();
    std::atomic<bool> done = false;
    std::thread render([&] {
        while (!done) {
            const std::vector<Listed> listed = Query(Between(2024, 6, 1, 2024, 6, 30));
            // Every walk sees one whole state: each series has all its
            // occurrences or, once deleted by the other thread, none.
            EXPECT_EQ(listed.size() % 20, 0u);
            for (const Listed& row : listed) EXPECT_EQ(row.subject, u"Series");
        }
    });
    for (int i = 0; i < 10; ++i) {
        IAppointment* item = ItemFromOid(OidOf(u"Series", Between(2024, 6, 10, 2024, 6, 10)));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Delete(), S_OK);
        item->Release();
    }
    done = true;
    render.join();
    EXPECT_EQ(Query(Between(2024, 6, 1, 2024, 6, 30)).size(), 30u * 20u);
}

}  // namespace

namespace {

// Enough files for several checking threads, which compare the appointments
// of the series cache with their files at once, and for a start that shows
// the cache before that check ends: queries meanwhile see the cache, then
// the files as they are.
TEST_F(ThreadTest, ReadingThreadsShareTheSeriesCache) {
    constexpr int kFiles = 4200;
    const auto write = [&](int i, const std::string& subject) {
        Write("e" + std::to_string(i) + ".ics",
              Event("e" + std::to_string(i),
                    "DTSTART:20240312T090000\r\nDTEND:20240312T100000\r\nSUMMARY:" + subject +
                        "\r\n"));
    };
    for (int i = 0; i < kFiles; ++i) write(i, "Kept");
    LogOn();
    LogOff();
    for (int i = 0; i < kFiles; i += 7) write(i, "Changed");
    LogOn();
    const auto changed = [&] {
        const std::vector<Listed> rows = Query(Between(2024, 3, 12, 2024, 3, 12));
        EXPECT_EQ(rows.size(), static_cast<std::size_t>(kFiles));
        return std::count_if(rows.begin(), rows.end(),
                             [](const Listed& row) { return row.subject == u"Changed"; });
    };
    EXPECT_TRUE(Eventually([&] { return changed() == (kFiles + 6) / 7; }));
}

}  // namespace

namespace {

// A packed appointment changed by another program is replaced in the index,
// however the calendar's folder is spelt (here with a trailing separator),
// also when the change keeps the size and puts the modification time back.
TEST_F(ThreadTest, AnOutsideChangeReplacesItsPackedAppointment) {
    setenv("PELLUCAN_CALENDAR", (calendar_.string() + "/").c_str(), 1);
    Write("plain.ics", Event("plain", "DTSTART:20240501T090000\r\nSUMMARY:Before\r\n"));
    LogOn();
    AwaitReading();
    const auto shows = [&](std::u16string_view subject) {
        return Eventually([&] {
            const std::vector<Listed> rows = Query(Between(2024, 5, 1, 2024, 5, 1));
            return rows.size() == 1 && rows[0].subject == subject;
        });
    };
    Write("plain.ics", Event("plain", "DTSTART:20240501T090000\r\nSUMMARY:After\r\n"));
    EXPECT_TRUE(shows(u"After"));
    const std::filesystem::path plain = calendar_ / "plain.ics";
    struct stat before {};
    ASSERT_EQ(stat(plain.c_str(), &before), 0);
    Write("plain.ics", Event("plain", "DTSTART:20240501T090000\r\nSUMMARY:Again\r\n"));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, plain.c_str(), times, 0), 0);
    EXPECT_TRUE(shows(u"Again"));
    EXPECT_EQ(Query(Between(2024, 5, 1, 2024, 5, 1)).size(), 1u);
}

}  // namespace

namespace {

// libical builds its zone table on first use. Many readers started at once
// on files with UTC times (which the parser resolves) and TZIDs (which the
// zone lookup resolves) all see every zone: none reads a half-built table.
TEST_F(ThreadTest, ReadersStartedAtOnceSeeEveryZone) {
    struct Zone {
        const char* tzid;
        int minutesEast;  // in January 2024
    };
    constexpr Zone kZones[] = {{"America/New_York", -300}, {"Asia/Tokyo", 540},
                               {"Asia/Kolkata", 330},      {"Australia/Brisbane", 600},
                               {"America/Phoenix", -420},  {"Africa/Nairobi", 180},
                               {"Asia/Shanghai", 480},     {"America/Sao_Paulo", -180},
                               {"Pacific/Auckland", 780},  {"Europe/Moscow", 180}};
    constexpr int kFiles = 1200;
    for (int i = 0; i < kFiles; ++i) {
        const Zone& zone = kZones[i % std::size(kZones)];
        Write("e" + std::to_string(i) + ".ics",
              Event("e" + std::to_string(i),
                    std::string("DTSTART;TZID=") + zone.tzid +
                        ":20240115T120000\r\nDURATION:PT1H\r\nSUMMARY:" + zone.tzid + "\r\n"));
    }
    LogOn();
    const std::vector<Listed> rows = Query(Between(2024, 1, 14, 2024, 1, 16));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kFiles));
    for (const Listed& row : rows) {
        const auto zone = std::find_if(std::begin(kZones), std::end(kZones), [&](const Zone& z) {
            return device::FromUtf8(z.tzid) == row.subject;
        });
        ASSERT_NE(zone, std::end(kZones));
        // Berlin is an hour east of UTC in January.
        const int minutes = 12 * 60 - zone->minutesEast + 60;
        EXPECT_NEAR(row.start, Date(2024, 1, 15) + minutes / 1440.0, 1e-6) << zone->tzid;
    }
}

// The render thread walks the day while the user-interface thread hides
// and shows one calendar and moves appointments between two others, and the
// watcher follows another program's colour changes: each walk sees the
// hidden calendar whole or not at all, and a moved appointment once.
TEST_F(ThreadTest, WalksSeeACalendarWholeWhileItIsHiddenShownAndMoved) {
    for (const char* folder : {"home", "team", "work"}) {
        std::filesystem::create_directories(calendar_ / folder);
        for (int i = 0; i < 10; ++i)
            Write(std::string(folder) + "/" + folder + std::to_string(i) + ".ics",
                  Event(std::string(folder) + std::to_string(i),
                        "DTSTART:20240610T090000\r\nDURATION:PT30M\r\nSUMMARY:" +
                            std::string(folder) + "\r\n"));
    }
    LogOn();
    ICalendars* calendars = nullptr;
    ASSERT_EQ(app_->QueryInterface(IID_ICalendars, reinterpret_cast<void**>(&calendars)), S_OK);
    std::atomic<bool> done = false;
    std::thread render([&] {
        while (!done) {
            const std::size_t count = Query(Between(2024, 6, 10, 2024, 6, 10)).size();
            EXPECT_TRUE(count == 20 || count == 30) << count;
        }
    });
    std::thread otherProgram([&] {
        for (int i = 0; i < 20 && !done; ++i) {
            std::ofstream(calendar_ / "work" / "color") << (i % 2 ? "#102030" : "#A0B0C0");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    BSTR work = SysAllocString(u"work");
    BSTR home = SysAllocString(u"home");
    BSTR team = SysAllocString(u"team");
    for (int round = 0; round < 10; ++round) {
        EXPECT_EQ(calendars->SetShown(work, round % 2 ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
        IAppointment* item = ItemFromOid(OidOf(u"home", Between(2024, 6, 10, 2024, 6, 10)));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(calendars->SetItemCalendar(item, team), S_OK);
        EXPECT_EQ(calendars->SetItemCalendar(item, home), S_OK);
        item->Release();
    }
    EXPECT_EQ(calendars->SetShown(work, VARIANT_TRUE), S_OK);
    done = true;
    render.join();
    otherProgram.join();
    SysFreeString(work);
    SysFreeString(home);
    SysFreeString(team);
    calendars->Release();
    EXPECT_EQ(Query(Between(2024, 6, 10, 2024, 6, 10)).size(), 30u);
}

}  // namespace
