// The appointment form on the headless device, opened through the store's
// Display and driven as a user drives it: taps on the card, the editor's
// fields, the navigation bar's "ok" and the menu bar, and typing.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/base/text.h"
#include "platform/controls/control_paint.h"
#include "platform/controls/controls.h"
#include "platform/display/display.h"
#include "platform/pim/calendars.h"
#include "platform/pim/categories.h"
#include "platform/pim/pim.h"
#include "platform/shell/input_panel_keys.h"
#include "platform/shell/shell.h"
#include "tests/platform/pim/pim_fixture.h"
#include "tests/support/clipped_texts.h"
#include "tests/support/test_device.h"

namespace {

using testdevice::Tap;
using testdevice::Type;
using testdevice::WaitUntilIdle;

constexpr POINT kOk{225, 13};            // the navigation bar's "ok"
constexpr POINT kMenuButton{20, 307};    // the menu bar's first button: Edit, or Cancel
constexpr POINT kAnswerButton{70, 307};  // an invitation's second button: Answer
constexpr int kTop = 26;                 // the form's client area begins below the navigation bar
constexpr POINT kSubjectField{150, kTop + 10};
constexpr POINT kStartDate{110, kTop + 51};
constexpr POINT kEndDate{110, kTop + 71};
constexpr POINT kStartTime{190, kTop + 51};
constexpr POINT kEndTime{190, kTop + 71};
constexpr POINT kAllDay{70, kTop + 91};
constexpr POINT kOccurs{150, kTop + 111};
constexpr POINT kReminderBox{70, kTop + 131};
constexpr POINT kReminderCount{100, kTop + 131};
constexpr POINT kReminderUnit{170, kTop + 131};
constexpr POINT kCategoriesButton{150, kTop + 151};
// Below the input panel, which a tap on a label that is not a text field's lowers.
constexpr POINT kCalendarList{150, kTop + 211};
constexpr POINT kAllDayLabel{20, kTop + 91};
// The notes while the whole page shows (the input panel down).
constexpr POINT kNotesField{120, kTop + 244};
constexpr int kMessageBoxTextId = 100;
// On the Edit pattern page.
constexpr POINT kInterval{80, kTop + 33};
constexpr POINT kThursday{185, kTop + 52};
constexpr POINT kEnds{150, kTop + 93};
constexpr POINT kEndCount{80, kTop + 113};
// On the categories page: the first name's box, the new name and its Add.
constexpr POINT kFirstCategory{10, kTop + 32};
constexpr POINT kNewCategory{80, kTop + 12};
constexpr POINT kAddCategory{200, kTop + 12};
constexpr POINT kLocationField{150, kTop + 30};
// With the input panel up, the page scrolls: a tap low on its scroll bar
// shows its end, where the notes are.
constexpr POINT kPageDown{233, kTop + 170};
constexpr POINT kScrolledNotesField{120, kTop + 150};

const std::string kChoir =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
    "BEGIN:VEVENT\r\nUID:choir\r\nDTSTAMP:20240101T000000Z\r\n"
    "DTSTART;TZID=Europe/Berlin:20240305T190000\r\nDTEND;TZID=Europe/Berlin:20240305T210000\r\n"
    "RRULE:FREQ=WEEKLY;BYDAY=TU;COUNT=4\r\nSUMMARY:Choir\r\nX-UNKNOWN;X-A=\"b:c\":kept as is\r\n"
    "END:VEVENT\r\nEND:VCALENDAR\r\n";

class FormScreenTest : public testdevice::ScreenTest {
protected:
    void SetUp() override { std::filesystem::create_directories(calendar() / "home"); }
    void TearDown() override {
        if (app_) {
            app_->Logoff();
            app_->Release();
        }
        ScreenTest::TearDown();
    }

    std::filesystem::path calendar() const { return device_.calendar(); }
    std::filesystem::path Put(const std::string& name, const std::string& text) {
        const std::filesystem::path path = calendar() / "home" / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static std::string Read(const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // A plain appointment: 12 March 2024, 9:00-10:00 Berlin time.
    std::filesystem::path PutDentist() {
        return Put("dentist.ics", Event("dentist",
                                        "DTSTART:20240312T080000Z\r\n"
                                        "DTEND:20240312T090000Z\r\nSUMMARY:Dentist\r\n"));
    }
    // The dentist's editor, changed by `change`: ok is refused with that
    // message, the editor stays open, and Cancel leaves the file as it was.
    // The weekly choir, logged on, its occurrence of 12 March changed to
    // the crypt through the form ("This occurrence").
    void PutChoirMovedToTheCrypt() {
        Put("choir.ics", kChoir);
        LogOn();
        Display(Item(PimTest::Date(2024, 3, 12, 19)), [&](HWND form) {
            Edit(form);
            TypeInto(kLocationField, "Crypt");
            TapAt(kOk);
            SendMessageW(GetActiveWindow(), WM_COMMAND, MAKEWPARAM(6, BN_CLICKED), 0);
        });
    }
    void ExpectRefusedUnwritten(const std::function<void()>& change,
                                const std::u16string& message) {
        const auto path = PutDentist();
        const std::string before = Read(path);
        LogOn();
        Display(Item(), [&](HWND form) {
            Edit(form);
            change();
            EXPECT_EQ(MessageOnOk(form), message);
            WaitUntilIdle();
            EXPECT_TRUE(IsWindow(form)) << "the editor stays open";
            Close(kMenuButton);  // Cancel
        });
        EXPECT_EQ(Read(path), before);
    }
    void LogOn() {
        ASSERT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IPOutlookApp, reinterpret_cast<void**>(&app_)),
                  S_OK);
        ASSERT_EQ(app_->Logon(nullptr), S_OK);
    }
    // The calendar's `number`th appointment (from 1).
    IAppointment* ItemNumber(int number) {
        IFolder* folder = nullptr;
        app_->GetDefaultFolder(olFolderCalendar, &folder);
        IPOutlookItemCollection* items = nullptr;
        folder->get_Items(&items);
        IDispatch* item = nullptr;
        items->Item(number, &item);
        items->Release();
        folder->Release();
        return static_cast<IAppointment*>(item);
    }
    // The first item of the calendar, or its occurrence starting then.
    IAppointment* Item(DATE occurrence = 0) {
        IAppointment* appointment = ItemNumber(1);
        if (!occurrence || !appointment) return appointment;
        IRecurrencePattern* pattern = nullptr;
        appointment->GetRecurrencePattern(&pattern);
        IAppointment* found = nullptr;
        EXPECT_EQ(pattern->GetOccurrence(occurrence, &found), S_OK);
        pattern->Release();
        appointment->Release();
        return found;
    }

    // Shows the item's form on this thread while `user` works it from a
    // helper thread, once the form is up; the form must be closed by then.
    void Display(IAppointment* item, const std::function<void(HWND form)>& user) {
        std::atomic<bool> closed{false};
        testdevice::RunWithUser(
            [&] {
                EXPECT_EQ(item->Display(), S_OK);
                closed = true;
                return 0;
            },
            [&] {
                HWND form = nullptr;
                ASSERT_TRUE(testdevice::WaitFor(
                    [&] { return (form = FindWindowW(u"Dialog", u"Calendar")) != nullptr; }));
                ASSERT_TRUE(WaitUntilIdle());
                user(form);
                EXPECT_TRUE(testdevice::WaitFor([&] { return closed.load(); }));
            });
        item->Release();
    }

    static HWND AppointmentChild(HWND form) {
        for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            WCHAR text[80] = {};
            GetWindowTextW(child, text, 80);
            if (std::u16string(text) == u"Appointment") return child;
        }
        return nullptr;
    }
    // Runs `show` logged on in each of the device's locales, then goes back
    // to the tests' own.
    void InEachLocale(const std::function<void(const char* locale)>& show) {
        for (const char* locale : {"en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8"}) {
            setenv("LC_ALL", locale, 1);
            device::ReloadLocale();
            LogOn();
            show(locale);
            app_->Logoff();
            app_->Release();
            app_ = nullptr;
        }
        setenv("LC_ALL", "en_GB.UTF-8", 1);
        device::ReloadLocale();
    }
    // The form's editor page: the one with the Categories button.
    static HWND EditorPage(HWND form) {
        constexpr int kCategoriesId = 1112;
        HWND page = GetWindow(form, GW_CHILD);
        while (page && !GetDlgItem(page, kCategoriesId)) page = GetWindow(page, GW_HWNDNEXT);
        return page;
    }
    static void TapAt(POINT point) {
        Tap(point.x, point.y);
        WaitUntilIdle();
    }
    // The last tap: the form closes, so the device is not waited on.
    static void Close(POINT point) { Tap(point.x, point.y); }
    static void Edit(HWND form) {
        SendMessageW(AppointmentChild(form), WM_COMMAND, 105, 0);
        WaitUntilIdle();
    }
    // Taps ok and answers the message box that it raises with Return; the
    // box's text ("" when none came).
    static std::u16string MessageOnOk(HWND form) {
        TapAt(kOk);
        HWND box = GetActiveWindow();
        EXPECT_NE(box, form) << "no message box";
        if (box == form) return {};
        const std::u16string text = device::WindowText(GetDlgItem(box, kMessageBoxTextId));
        testdevice::PressKey(VK_RETURN);
        return text;
    }
    // The entry a drop-down list shows.
    static std::u16string Shown(HWND list) {
        WCHAR text[80] = {};
        SendMessageW(list, WM_GETTEXT, 80, reinterpret_cast<LPARAM>(text));
        return text;
    }
    // Replaces a text field's text by typing.
    static void TypeInto(POINT field, std::string_view text) {
        TapAt(field);
        for (int i = 0; i < 40; ++i) testdevice::PressKey(VK_BACK);
        for (int i = 0; i < 40; ++i) testdevice::PressKey(VK_DELETE);
        Type(text);
        WaitUntilIdle();
    }
    // Taps the input panel's keys of lower-case letters and spaces.
    static void TypeOnPanel(std::u16string_view text) {
        constexpr int kPanelTop = 214;
        for (char16_t c : text)
            for (const device::PanelKey& key : device::PanelKeys())
                if (key.action == device::KeyAction::Type && key.plain == c) {
                    TapAt({key.left + key.width / 2,
                           kPanelTop + key.top + device::kPanelKeyHeight / 2});
                    break;
                }
    }
    // The date fields open the month calendar, which takes the arrow keys and
    // Return as well as taps.
    static void PickDay(POINT field, int days) {
        TapAt(field);
        for (int i = 0; i < std::abs(days); ++i)
            testdevice::PressKey(days > 0 ? VK_RIGHT : VK_LEFT);
        testdevice::PressKey(VK_RETURN);
        WaitUntilIdle();
    }
    // Opens a drop-down list, moves its highlight `steps` down (up when
    // negative) and chooses the entry.
    static void Choose(POINT list, int steps) {
        TapAt(list);
        for (int i = 0; i < std::abs(steps); ++i) testdevice::PressKey(steps > 0 ? VK_DOWN : VK_UP);
        testdevice::PressKey(VK_RETURN);
        WaitUntilIdle();
    }
    // The new appointment of the New command: saved unnamed, 12:00-12:30 on
    // Tuesday 12 March 2024, then shown.
    IAppointment* NewAppointment() {
        IDispatch* created = nullptr;
        EXPECT_EQ(app_->CreateItem(olAppointmentItem, &created), S_OK);
        auto* item = static_cast<IAppointment*>(created);
        BSTR empty = SysAllocString(u"");
        item->put_Subject(empty);
        SysFreeString(empty);
        item->put_Start(PimTest::Date(2024, 3, 12, 12));
        item->put_End(PimTest::Date(2024, 3, 12, 12, 30));
        EXPECT_EQ(item->Save(), S_OK);
        return item;
    }
    std::vector<std::string> Khal(const std::string& format = "{start}|{title}|{location}") {
        return KhalList(device_.folder(), calendar() / "home", "2024-03-01", "2024-03-31", format);
    }

    IPOutlookApp* app_ = nullptr;
    std::u16string told_;  // the last message box's text
};

TEST_F(FormScreenTest, OpensOnTheSummaryCardAndCommand105OpensTheEditor) {
    Put("choir.ics", kChoir);
    LogOn();
    Display(Item(PimTest::Date(2024, 3, 12, 19)), [&](HWND form) {
        HWND card = AppointmentChild(form);
        ASSERT_TRUE(card);
        EXPECT_TRUE(IsWindowVisible(card));
        // The subject is drawn in bold black near the top of the card.
        bool ink = false;
        for (int x = 4; x < 60 && !ink; ++x)
            for (int y = kTop + 4; y < kTop + 18 && !ink; ++y) ink = testdevice::PixelAt(x, y) == 0;
        EXPECT_TRUE(ink);
        Edit(form);
        EXPECT_FALSE(IsWindowVisible(card));
        EXPECT_EQ(AppointmentChild(form), card) << "the child stays for later commands";
        Close(kMenuButton);  // Cancel
    });
}

// A checksum of the card's part of the screen.
std::uint64_t CardPicture() {
    std::uint64_t sum = 0;
    for (int y = kTop; y < 294; ++y)
        for (int x = 0; x < 240; ++x) sum = sum * 31 + testdevice::PixelAt(x, y);
    return sum;
}

TEST_F(FormScreenTest, ALongCardScrollsUnderTheStylusAndWithTheKeys) {
    std::string notes;
    for (int line = 1; line <= 40; ++line) notes += "Line " + std::to_string(line) + "\\n";
    Put("long.ics", Event("long",
                          "DTSTART:20240312T080000Z\r\nDTEND:20240312T090000Z\r\n"
                          "SUMMARY:Long\r\nDESCRIPTION:" +
                              notes + "\r\n"));
    LogOn();
    Display(Item(), [&](HWND) {
        const std::uint64_t top = CardPicture();
        testdevice::PenDown(120, 250);
        testdevice::PenMove(120, 150);
        testdevice::PenUp(120, 150);
        WaitUntilIdle();
        EXPECT_NE(CardPicture(), top);
        for (int i = 0; i < 10; ++i) testdevice::PressKey(VK_UP);
        WaitUntilIdle();
        EXPECT_EQ(CardPicture(), top) << "back at the top";
        Close(kOk);
    });
}

TEST_F(FormScreenTest, EditOnTheCardsMenuBarOpensTheEditorAndCancelWritesNothing) {
    const auto path = Put("choir.ics", kChoir);
    LogOn();
    Display(Item(PimTest::Date(2024, 3, 12, 19)), [&](HWND) {
        TapAt(kMenuButton);  // Edit
        TypeInto(kSubjectField, "Choir and band");
        TypeInto(kLocationField, "Hall");
        Close(kMenuButton);  // Cancel
    });
    EXPECT_EQ(Read(path), kChoir);
}

TEST_F(FormScreenTest, ThisOccurrenceOnlyChangesOneRehearsal) {
    const auto path = Put("choir.ics", kChoir);
    LogOn();
    Display(Item(PimTest::Date(2024, 3, 12, 19)), [&](HWND form) {
        Edit(form);
        TypeInto(kLocationField, "Crypt");
        TapAt(kOk);
        HWND question = GetActiveWindow();
        ASSERT_NE(question, form);
        SendMessageW(question, WM_COMMAND, MAKEWPARAM(6, BN_CLICKED), 0);  // This occurrence
    });
    EXPECT_EQ(Khal(),
              (std::vector<std::string>{"2024-03-05 18:00|Choir|", "2024-03-12 18:00|Choir|Crypt",
                                        "2024-03-19 18:00|Choir|", "2024-03-26 18:00|Choir|"}));
    EXPECT_NE(Read(path).find("X-UNKNOWN;X-A=\"b:c\":kept as is\r\n"), std::string::npos);
}

TEST_F(FormScreenTest, EveryOccurrenceMovesTheSeriesAndKeepsItsChangedOccurrence) {
    PutChoirMovedToTheCrypt();
    Display(Item(PimTest::Date(2024, 3, 19, 19)), [&](HWND form) {
        Edit(form);
        TypeInto(kSubjectField, "Choir rehearsal");
        Choose(kStartTime, 4);  // 20:00
        TapAt(kOk);
        SendMessageW(GetActiveWindow(), WM_COMMAND, MAKEWPARAM(7, BN_CLICKED), 0);
    });
    EXPECT_EQ(Khal(),
              (std::vector<std::string>{
                  // The changed occurrence keeps its time and place and takes the
                  // new subject, as it still had the series' old one.
                  "2024-03-05 19:00|Choir rehearsal|", "2024-03-12 18:00|Choir rehearsal|Crypt",
                  "2024-03-19 19:00|Choir rehearsal|", "2024-03-26 19:00|Choir rehearsal|"}));
}

// The calendars of the dentist's appointment: home ("Home"), a read-only
// "Holidays" the list leaves out, and "Work".
class CalendarFieldTest : public FormScreenTest {
protected:
    void SetUp() override {
        FormScreenTest::SetUp();
        for (const auto& [folder, name] :
             {std::pair{"home", "Home"}, std::pair{"holidays", "Holidays"},
              std::pair{"work", "Work"}}) {
            std::filesystem::create_directories(calendar() / folder);
            std::ofstream(calendar() / folder / "displayname") << name;
        }
    }
    void SetReadOnly(const char16_t* folder) {
        ICalendars* calendars = nullptr;
        ASSERT_EQ(app_->QueryInterface(IID_ICalendars, reinterpret_cast<void**>(&calendars)), S_OK);
        BSTR name = SysAllocString(folder);
        EXPECT_EQ(calendars->SetReadOnly(name, VARIANT_TRUE), S_OK);
        SysFreeString(name);
        calendars->Release();
    }
    // The editor's Calendar list.
    static HWND CalendarList(HWND form) {
        constexpr int kCalendarListId = 1116;
        for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (HWND list = GetDlgItem(child, kCalendarListId)) return list;
        return nullptr;
    }
    static std::vector<std::u16string> Entries(HWND list) {
        std::vector<std::u16string> entries;
        const int count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            WCHAR text[64] = {};
            SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            entries.emplace_back(text);
        }
        return entries;
    }
};

TEST_F(CalendarFieldTest, ChoosingAnotherCalendarMovesTheAppointmentUnchanged) {
    const auto path = PutDentist();
    const std::string before = Read(path);
    LogOn();
    SetReadOnly(u"holidays");
    Display(Item(), [&](HWND form) {
        Edit(form);
        HWND list = CalendarList(form);
        EXPECT_EQ(Entries(list), (std::vector<std::u16string>{u"Home", u"Work"}));
        EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 0);  // Home
        TapAt(kAllDayLabel);
        Choose(kCalendarList, 1);  // Work
        if (const char* shot = std::getenv("PELLUCAN_FORM_SHOT")) device::SaveScreenPng(shot);
        Close(kOk);
    });
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(Read(calendar() / "work" / "dentist.ics"), before);
}

TEST_F(CalendarFieldTest, ASeriesMovesWholeAndTheUserIsTold) {
    Put("choir.ics", kChoir);
    LogOn();
    Display(Item(PimTest::Date(2024, 3, 12, 19)), [&](HWND form) {
        Edit(form);
        TapAt(kAllDayLabel);
        Choose(kCalendarList, 1);  // Work: no question of this occurrence or every one
        EXPECT_EQ(MessageOnOk(form), u"Every occurrence of this series moves to Work.");
    });
    EXPECT_EQ(Read(calendar() / "work" / "choir.ics"), kChoir);
}

TEST_F(CalendarFieldTest, AReadOnlyCalendarsAppointmentOpensWithoutEdit) {
    const auto path = Put("dentist.ics", "");
    std::filesystem::remove(path);
    std::ofstream(calendar() / "holidays" / "may.ics", std::ios::binary)
        << Event("may", "DTSTART;VALUE=DATE:20240501\r\nSUMMARY:May Day\r\n");
    const std::string before = Read(calendar() / "holidays" / "may.ics");
    LogOn();
    SetReadOnly(u"holidays");
    Display(Item(), [&](HWND form) {
        HWND card = AppointmentChild(form);
        TapAt(kMenuButton);  // where Edit would be
        Edit(form);          // and the command a program sends
        EXPECT_TRUE(IsWindowVisible(card)) << "the editor opened";
        if (const char* shot = std::getenv("PELLUCAN_CARD_SHOT")) device::SaveScreenPng(shot);
        Close(kOk);
    });
    EXPECT_EQ(Read(calendar() / "holidays" / "may.ics"), before);
}

// 4 names of a new device and 30 more: 17 rows, more than the page shows.
TEST_F(FormScreenTest, ALongListOfCategoriesScrollsToItsLastName) {
    const auto path = PutDentist();
    LogOn();
    for (int i = 1; i <= 30; ++i)
        device::pim::AddCategoryName(u"Zz" + device::FromUtf8(std::to_string(100 + i)));
    Display(Item(), [&](HWND form) {
        Edit(form);
        TapAt(kCategoriesButton);
        TapAt({233, 274});  // low on the list's scroll bar: its end shows
        TapAt({125, 279});  // the last name, at the end of the second column
        TapAt(kOk);
        Close(kOk);
    });
    EXPECT_NE(Read(path).find("CATEGORIES:Zz130\r\n"), std::string::npos);
}

TEST_F(FormScreenTest, ANewWeeklyAppointmentWithEveryFieldIsWhatKhalLists) {
    LogOn();
    Display(NewAppointment(), [&](HWND form) {
        Edit(form);
        TypeInto(kSubjectField, "Band practice");
        TypeInto(kLocationField, "Garage");
        Choose(kStartTime, 4);  // 13:00, the end follows to 13:30
        Choose(kEndTime, 2);    // 14:00
        Choose(kOccurs, 1);     // Every Tuesday
        TapAt(kReminderBox);
        TypeInto(kReminderCount, "2");
        Choose(kReminderUnit, 1);  // hours before
        TapAt(kCategoriesButton);
        TapAt(kFirstCategory);  // Business
        TapAt(kNewCategory);
        Type("Band");
        TapAt(kOk);  // the page takes the typed name too
        TapAt(kNotesField);
        Type("Bring the amplifier");
        WaitUntilIdle();
        Close(kOk);
    });
    // khal lists in UTC, an hour behind Berlin in March.
    const std::string line = "|Band practice|Garage|Business,Band| ⏰|Bring the amplifier";
    EXPECT_EQ(Khal("{start}|{end}|{title}|{location}|{categories}|{alarm-symbol}|{description}"),
              (std::vector<std::string>{"2024-03-12 12:00|2024-03-12 13:00" + line,
                                        "2024-03-19 12:00|2024-03-19 13:00" + line,
                                        "2024-03-26 12:00|2024-03-26 13:00" + line}));
    const std::vector<std::u16string> names = device::pim::CategoryDatabaseNames();
    EXPECT_NE(std::find(names.begin(), names.end(), u"Band"), names.end());
    for (const auto& file : std::filesystem::directory_iterator(calendar() / "home"))
        EXPECT_NE(Read(file.path()).find("TRIGGER:-PT120M\r\n"), std::string::npos);
}

TEST_F(FormScreenTest, TheEditPatternPageMakesAFortnightlyRepetitionOfThreeTimes) {
    PutDentist();  // Tuesday 12 March
    LogOn();
    Display(Item(), [&](HWND form) {
        Edit(form);
        Choose(kOccurs, 5);  // Edit pattern...: weekly on Tuesdays to begin with
        TypeInto(kInterval, "2");
        TapAt(kThursday);
        Choose(kEnds, 1);  // After
        TypeInto(kEndCount, "3");
        TapAt(kOk);  // the page
        Close(kOk);
    });
    EXPECT_EQ(Khal("{start}|{title}"),
              (std::vector<std::string>{"2024-03-12 08:00|Dentist", "2024-03-14 08:00|Dentist",
                                        "2024-03-26 08:00|Dentist"}));
}

// Files whose start is not a day their own rule names (Tuesday 19 March
// 2024 is the month's third and not its last): the page shows the rule the
// file holds, and ok on it, even with another change, keeps the rule and
// the start as they are.
TEST_F(FormScreenTest, ThePatternPageShowsTheFilesRuleNotTheStartsDay) {
    constexpr int kOnDayId = 1304;
    constexpr POINT kOnDay{120, kTop + 53};
    struct Case {
        const char* rule;
        const char16_t* shown;
    };
    const Case cases[] = {
        {"FREQ=MONTHLY;BYDAY=2TU;COUNT=4", u"The second Tuesday"},
        {"FREQ=MONTHLY;BYDAY=-1TU;COUNT=4", u"The last Tuesday"},
        {"FREQ=MONTHLY;BYMONTHDAY=15;COUNT=4", u"Day 15"},
        {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1;COUNT=4",
         u"The last Mon, Tue, Wed, Thu or Fri"},
        {"FREQ=YEARLY;BYMONTH=4;BYDAY=1WE;COUNT=4", u"The first Wednesday of April"},
        {"FREQ=YEARLY;BYMONTH=5;BYMONTHDAY=2;COUNT=4", u"On 2 May"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const std::string text = Event("board",
                                       "DTSTART:20240319T090000\r\nDTEND:20240319T100000\r\n"
                                       "RRULE:" +
                                           std::string(c.rule) + "\r\nSUMMARY:Board\r\n");
        const auto path = Put("board.ics", text);
        LogOn();
        for (const bool renamed : {false, true}) {
            Display(Item(), [&](HWND form) {
                Edit(form);
                Choose(kOccurs, 6);  // Edit pattern...
                HWND page = GetActiveWindow();
                ASSERT_NE(page, form);
                EXPECT_EQ(Shown(GetDlgItem(page, kOnDayId)), c.shown);
                TapAt(kOk);  // the page, unchanged
                if (renamed) TypeInto(kSubjectField, "Board meeting");
                Close(kOk);
            });
            // Looked at, it is not written.
            if (!renamed) {
                EXPECT_EQ(Read(path), text);
            }
        }
        const std::string after = Read(path);
        for (const std::string& line :
             {std::string("DTSTART:20240319T090000\r\n"), "RRULE:" + std::string(c.rule) + "\r\n",
              std::string("SUMMARY:Board meeting\r\n")})
            EXPECT_NE(after.find(line), std::string::npos) << line << after;
        app_->Logoff();
        app_->Release();
        app_ = nullptr;
    }
    // The start's own days are offered beside the file's: the third Tuesday.
    Put("board.ics", Event("board",
                           "DTSTART:20240319T090000\r\nDTEND:20240319T100000\r\n"
                           "RRULE:FREQ=MONTHLY;BYDAY=2TU;COUNT=3\r\nSUMMARY:Board\r\n"));
    LogOn();
    Display(Item(), [&](HWND form) {
        Edit(form);
        Choose(kOccurs, 6);
        Choose(kOnDay, 1);  // below the file's second Tuesday
        EXPECT_EQ(Shown(GetDlgItem(GetActiveWindow(), kOnDayId)), u"The third Tuesday");
        TapAt(kOk);
        Close(kOk);
    });
    EXPECT_EQ(KhalList(device_.folder(), calendar() / "home", "2024-03-01", "2024-06-30",
                       "{start}|{title}"),
              (std::vector<std::string>{"2024-03-19 09:00|Board", "2024-04-16 09:00|Board",
                                        "2024-05-21 09:00|Board"}));
}

TEST_F(FormScreenTest, EveryTextOfTheEditorShowsWholeInEachLocale) {
    Put("late.ics", Event("late",
                          "DTSTART:20241218T090000Z\r\nDTEND:20241218T100000Z\r\n"
                          "SUMMARY:Late\r\n"));
    Put("trip.ics", Event("trip",
                          "DTSTART;VALUE=DATE:20241230\r\nDTEND;VALUE=DATE:20241231\r\n"
                          "SUMMARY:Trip\r\n"));
    // Repetitions whose words take more room than the Occurs box has.
    Put("board.ics", Event("board",
                           "DTSTART:20241210T090000Z\r\nDTEND:20241210T100000Z\r\n"
                           "RRULE:FREQ=MONTHLY;BYDAY=2TU;UNTIL=20270430T235959Z\r\n"
                           "SUMMARY:Board\r\n"));
    Put("gym.ics", Event("gym",
                         "DTSTART:20241202T170000Z\r\nDTEND:20241202T180000Z\r\n"
                         "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TU,WE,TH,FR,SA;"
                         "UNTIL=20270930T235959Z\r\nSUMMARY:Gym\r\n"));
    InEachLocale([&](const char* locale) {
        for (int item = 1; item <= 4; ++item)
            Display(ItemNumber(item), [&](HWND form) {
                Edit(form);
                EXPECT_EQ(testdevice::ClippedTexts(form), std::vector<std::string>{})
                    << locale << " " << item;
                Close(kMenuButton);  // Cancel
            });
    });
}

// The card, and the pages the editor opens (the repetition's pattern, the
// categories), show every text whole too: for a weekly and a monthly
// repetition, in each locale.
TEST_F(FormScreenTest, EveryTextOfTheCardAndTheEditorsPagesShowsWholeInEachLocale) {
    constexpr int kCategoriesId = 1112;
    Put("choir.ics", kChoir);
    Put("board.ics", Event("board",
                           "DTSTART:20240312T080000Z\r\nDTEND:20240312T090000Z\r\n"
                           "RRULE:FREQ=MONTHLY;BYDAY=2TU\r\nSUMMARY:Board meeting\r\n"
                           "LOCATION:Room 4\r\nCATEGORIES:Business\r\n"));
    InEachLocale([&](const char* locale) {
        for (int item = 1; item <= 2; ++item)
            Display(ItemNumber(item), [&](HWND form) {
                const std::string what = std::string(locale) + " " + std::to_string(item);
                EXPECT_EQ(testdevice::ClippedTexts(form), std::vector<std::string>{})
                    << what << " card";
                Edit(form);
                // Both are the box's own pattern: Edit pattern... is the last of 7 entries.
                Choose(kOccurs, 6);
                HWND page = GetActiveWindow();
                EXPECT_NE(page, form);
                EXPECT_EQ(testdevice::ClippedTexts(page), std::vector<std::string>{})
                    << what << " pattern";
                TapAt(kMenuButton);  // Cancel
                RECT categories{};
                GetWindowRect(GetDlgItem(EditorPage(form), kCategoriesId), &categories);
                TapAt({(categories.left + categories.right) / 2, categories.top + 5});
                page = GetActiveWindow();
                EXPECT_NE(page, form);
                EXPECT_EQ(testdevice::ClippedTexts(page), std::vector<std::string>{})
                    << what << " categories";
                TapAt(kMenuButton);  // Cancel
                Close(kMenuButton);  // Cancel
            });
    });
}

// A repetition too long for the Occurs box is "Own pattern" there and
// written out whole below it; the fields below make room for it and work
// where they moved to, and come back once a preset replaces it.
TEST_F(FormScreenTest, ALongRepetitionIsWrittenOutWholeBelowTheOccursBox) {
    constexpr int kOccursId = 1108;
    constexpr int kOccursDescriptionId = 1117;
    constexpr int kReminderBoxId = 1109;
    Put("board.ics", Event("board",
                           "DTSTART:20241210T080000Z\r\n"
                           "DTEND:20241210T090000Z\r\n"
                           "RRULE:FREQ=MONTHLY;BYDAY=2TU;UNTIL=20270430T215959Z\r\n"
                           "SUMMARY:Board\r\n"));
    LogOn();
    Display(Item(PimTest::Date(2024, 12, 10, 9)), [&](HWND form) {
        Edit(form);
        const HWND editor = EditorPage(form);
        ASSERT_NE(editor, nullptr);
        const HWND occurs = GetDlgItem(editor, kOccursId);
        const HWND description = GetDlgItem(editor, kOccursDescriptionId);
        WCHAR shown[64] = {};
        SendMessageW(occurs, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(shown));
        EXPECT_EQ(std::u16string(shown), u"Own pattern");
        EXPECT_EQ(device::WindowText(description),
                  u"The second Tuesday of every month until 30 Apr 2027");
        RECT below{}, reminder{};
        GetWindowRect(description, &below);
        GetWindowRect(GetDlgItem(editor, kReminderBoxId), &reminder);
        EXPECT_GE(reminder.top, below.bottom);
        const int moved = reminder.top - (kReminderBox.y - 9);
        EXPECT_GT(moved, 20) << "two lines";
        TapAt({kReminderBox.x, kReminderBox.y + moved});
        EXPECT_EQ(SendMessageW(GetDlgItem(editor, kReminderBoxId), BM_GETCHECK, 0, 0), BST_CHECKED);

        Choose(kOccurs, 2);  // Every Tuesday
        EXPECT_EQ(device::WindowText(description), u"");
        GetWindowRect(GetDlgItem(editor, kReminderBoxId), &reminder);
        EXPECT_EQ(reminder.top, kReminderBox.y - 9) << "the fields are back in their places";
        Close(kMenuButton);  // Cancel
    });
}

TEST_F(FormScreenTest, AllDayMakesTheAppointmentCoverItsDay) {
    PutDentist();
    LogOn();
    Display(Item(), [&](HWND form) {
        Edit(form);
        TapAt(kAllDay);
        Close(kOk);
    });
    EXPECT_EQ(Khal("{start}|{end}|{title}"),
              (std::vector<std::string>{"2024-03-12|2024-03-12|Dentist"}));
}

TEST_F(FormScreenTest, AnEndBeforeTheStartIsRefusedAndWritesNothing) {
    ExpectRefusedUnwritten([this] { Choose(kEndTime, -8); },  // 8:00, an hour before the start
                           u"Ends: the end is before the start.");
}

TEST_F(FormScreenTest, ADayPickedOnTheMonthCalendarMovesTheAppointment) {
    PutDentist();
    LogOn();
    Display(Item(), [&](HWND form) {
        Edit(form);
        PickDay(kStartDate, 2);  // Thursday 14 March; the end follows
        Close(kOk);
    });
    EXPECT_EQ(Khal("{start}|{end}|{title}"),
              (std::vector<std::string>{"2024-03-14 08:00|2024-03-14 09:00|Dentist"}));
}

// The time boxes take any minute typed in the locale's form; the end
// follows a typed start as it follows a chosen one.
TEST_F(FormScreenTest, ATypedStartTimeIsWhatKhalLists) {
    struct TypedCase {
        const char* locale;
        const char* typed;
        const char* listed;  // by khal, in UTC (Berlin is an hour ahead in March)
    };
    const TypedCase cases[] = {
        {"en_GB.UTF-8", "10:10", "2024-03-12 09:10|2024-03-12 10:10|Dentist"},
        {"en_US.UTF-8", "7:05 pm", "2024-03-12 18:05|2024-03-12 19:05|Dentist"},
    };
    for (const TypedCase& c : cases) {
        setenv("LC_ALL", c.locale, 1);
        device::ReloadLocale();
        PutDentist();
        LogOn();
        Display(Item(), [&](HWND form) {
            Edit(form);
            TypeInto(kStartTime, c.typed);
            Close(kOk);
        });
        EXPECT_EQ(Khal("{start}|{end}|{title}"), std::vector<std::string>{c.listed}) << c.typed;
        app_->Logoff();
        app_->Release();
        app_ = nullptr;
    }
    setenv("LC_ALL", "en_GB.UTF-8", 1);
    device::ReloadLocale();
}

TEST_F(FormScreenTest, ATypedTimeThatIsNoTimeIsRefused) {
    ExpectRefusedUnwritten([] { TypeInto(kEndTime, "25:10"); },
                           u"Ends: \"25:10\" is not a time of day.");
}

TEST_F(FormScreenTest, AnAllDayEndDateBeforeItsStartDateIsRefused) {
    ExpectRefusedUnwritten(
        [this] {
            TapAt(kAllDay);
            PickDay(kEndDate, -1);  // 11 March, the day before the start
        },
        u"Ends: the end date is before the start date.");
}

// A preset chosen after a counted pattern repeats without end: the count
// belonged to the pattern it replaces.
// The notice that they go offers Cancel, which writes nothing.
TEST_F(FormScreenTest, ANewRepetitionTellsThatTheChangedOccurrencesGo) {
    PutChoirMovedToTheCrypt();
    const std::string before = Read(calendar() / "home" / "choir.ics");
    constexpr int kNoticeTextId = 1201;
    constexpr int kReplaceThem = 6;
    Display(Item(PimTest::Date(2024, 3, 19, 19)), [&](HWND form) {
        Edit(form);
        // From the choir's own "Every Tuesday, 4 times" to Every weekday.
        Choose(kOccurs, 5);
        for (int answer : {IDCANCEL, kReplaceThem}) {
            TapAt(kOk);
            HWND notice = GetActiveWindow();
            ASSERT_NE(notice, form);
            EXPECT_NE(device::WindowText(GetDlgItem(notice, kNoticeTextId)).find(u"replaced"),
                      std::u16string::npos);
            // The last answer closes the form: the device is not waited on then.
            SendMessageW(notice, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
            if (answer == IDCANCEL) {
                WaitUntilIdle();
                EXPECT_EQ(GetActiveWindow(), form);  // back in the editor
                EXPECT_EQ(Read(calendar() / "home" / "choir.ics"), before);
            }
        }
    });
    const std::vector<std::string> listed = Khal();
    ASSERT_EQ(listed.size(), 19u);  // every weekday of March from the 5th
    EXPECT_EQ(listed.front(), "2024-03-05 18:00|Choir|");
    EXPECT_EQ(listed.back(), "2024-03-29 18:00|Choir|");
}

TEST_F(FormScreenTest, AnAllDayTripGivenTimesKeepsItsDays) {
    Put("trip.ics", Event("trip",
                          "DTSTART;VALUE=DATE:20240312\r\nDTEND;VALUE=DATE:20240315\r\n"
                          "SUMMARY:Trip\r\n"));
    LogOn();
    Display(Item(), [&](HWND form) {
        Edit(form);
        TapAt(kAllDay);
        Close(kOk);
    });
    // From 9:00 on its first day to 10:00 on its last, Berlin time; khal
    // lists it on each of its days.
    const std::string trip = "2024-03-12 08:00|2024-03-14 09:00|Trip";
    EXPECT_EQ(Khal("{start}|{end}|{title}"), (std::vector<std::string>{trip, trip, trip}));
}

// Looking never writes: an appointment without a subject, and a series of
// them, closed unchanged from the card, from the editor or by a close of
// the program, stay exactly as they were.
TEST_F(FormScreenTest, AnUnnamedAppointmentLookedAtIsNotWritten) {
    enum class Closing { CardOk, EditorOk, EditorCancel, ProgramClose };
    const std::string single = Event("blank",
                                     "DTSTART:20240312T080000Z\r\n"
                                     "DTEND:20240312T090000Z\r\n");
    const std::string series = Event("blank",
                                     "DTSTART:20240305T180000Z\r\nDTEND:20240305T190000Z\r\n"
                                     "RRULE:FREQ=WEEKLY;COUNT=2\r\n");
    for (const std::string& text : {single, series}) {
        for (Closing closing :
             {Closing::CardOk, Closing::EditorOk, Closing::EditorCancel, Closing::ProgramClose}) {
            const auto path = Put("blank.ics", text);
            LogOn();
            const bool repeats = text == series;
            Display(Item(repeats ? PimTest::Date(2024, 3, 12, 19) : 0), [&](HWND form) {
                if (closing != Closing::CardOk) Edit(form);
                if (closing == Closing::ProgramClose)
                    device::PostInput({device::InputKind::Close});
                else
                    Close(closing == Closing::EditorCancel ? kMenuButton : kOk);
            });
            EXPECT_EQ(Read(path), text) << repeats << " " << static_cast<int>(closing);
            app_->Logoff();
            app_->Release();
            app_ = nullptr;
            device::StartDisplay(true);  // a device that is not closing
        }
    }
}

// A new appointment the user leaves without a subject is saved as "No
// subject" (the program takes it out again when the user changed nothing).
TEST_F(FormScreenTest, ANewAppointmentWithoutASubjectIsSavedAsNoSubject) {
    LogOn();
    IDispatch* created = nullptr;
    ASSERT_EQ(app_->CreateItem(olAppointmentItem, &created), S_OK);
    auto* item = static_cast<IAppointment*>(created);
    item->put_Start(PimTest::Date(2024, 3, 12, 9));
    item->put_End(PimTest::Date(2024, 3, 12, 10));
    item->AddRef();
    Display(item, [&](HWND form) {
        Edit(form);
        Close(kOk);
    });
    BSTR subject = nullptr;
    item->get_Subject(&subject);
    EXPECT_EQ(std::u16string(subject), u"No subject");
    SysFreeString(subject);
    item->Release();
    EXPECT_EQ(Khal("{start}|{title}"), (std::vector<std::string>{"2024-03-12 08:00|No subject"}));
}

TEST_F(FormScreenTest, TextTypedOnTheKeyboardAndTheInputPanelReachesTheFile) {
    const auto path = PutDentist();
    LogOn();
    Display(Item(), [&](HWND form) {
        Edit(form);
        TypeInto(kSubjectField, "Dentist, check-up");
        EXPECT_TRUE(device::InputPanelShown());
        TypeOnPanel(u" at ten");
        TapAt(kPageDown);
        TypeInto(kScrolledNotesField, "Bring the card");
        Close(kOk);
    });
    EXPECT_EQ(Khal("{title}|{description}"),
              (std::vector<std::string>{"Dentist, check-up at ten|Bring the card"}));
}

TEST_F(FormScreenTest, ChosenCategoriesAndANewOneReachTheFileAndTheDatabase) {
    const auto path = PutDentist();
    LogOn();
    Display(Item(), [&](HWND form) {
        Edit(form);
        TapAt(kCategoriesButton);
        TapAt(kFirstCategory);  // Business, the first of the device's names
        TapAt(kNewCategory);
        Type("Health");
        WaitUntilIdle();
        TapAt(kAddCategory);
        TapAt(kOk);  // the page
        Close(kOk);  // the form
    });
    EXPECT_EQ(Khal("{title}|{categories}"), (std::vector<std::string>{"Dentist|Business,Health"}));
    EXPECT_NE(Read(path).find("CATEGORIES:Business,Health\r\n"), std::string::npos);
    const std::vector<std::u16string> names = device::pim::CategoryDatabaseNames();
    EXPECT_NE(std::find(names.begin(), names.end(), u"Health"), names.end());
}

// Olga's meeting, to which the user (me@example.org) and Ana are invited.
const std::string kInvitation =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Mailer//EN\r\n"
    "BEGIN:VEVENT\r\nUID:team-sync\r\nDTSTAMP:20240301T090000Z\r\nSEQUENCE:1\r\n"
    "DTSTART:20240312T090000Z\r\nDTEND:20240312T100000Z\r\nSUMMARY:Team sync\r\n"
    "ORGANIZER;CN=Olga:mailto:olga@example.org\r\n"
    "ATTENDEE;CN=Ana;PARTSTAT=ACCEPTED:mailto:ana@example.org\r\n"
    "ATTENDEE;PARTSTAT=NEEDS-ACTION;RSVP=TRUE:mailto:me@example.org\r\n"
    "END:VEVENT\r\nEND:VCALENDAR\r\n";

TEST_F(FormScreenTest, AnInvitationIsAnsweredFromTheCardAndADeclinedOneStays) {
    const auto path = Put("team-sync.ics", kInvitation);
    LogOn();
    const auto answer = [&](int steps, bool pickAddress) {
        Display(Item(), [&](HWND form) {
            TapAt(kAnswerButton);
            for (int i = 0; i < steps; ++i) testdevice::PressKey(VK_DOWN);
            testdevice::PressKey(VK_RETURN);
            WaitUntilIdle();
            if (pickAddress) {
                // The first answer asks which attendee the user is: the second.
                testdevice::PressKey(VK_DOWN);
                testdevice::PressKey(VK_DOWN);
                testdevice::PressKey(VK_RETURN);
                WaitUntilIdle();
            }
            HWND box = GetActiveWindow();
            ASSERT_NE(box, form) << "no message box";
            told_ = device::WindowText(GetDlgItem(box, kMessageBoxTextId));
            testdevice::PressKey(VK_RETURN);
            WaitUntilIdle();
            Close(kOk);
        });
    };
    answer(1, true);  // Accept
    const std::filesystem::path reply = device_.folder() / "outbox" / "team-sync.reply.ics";
    EXPECT_EQ(told_, u"You accepted Team sync. Your answer to Olga is in " +
                         device::FromUtf8(reply.string()) + u", for your mail program to send.");
    EXPECT_NE(Read(path).find("PARTSTAT=ACCEPTED:mailto:me@example.org"), std::string::npos)
        << Read(path);
    EXPECT_NE(Read(reply).find("PARTSTAT=ACCEPTED:mailto:me@example.org"), std::string::npos);
    // The address is kept: the next answer asks no more.
    answer(3, false);  // Decline
    EXPECT_NE(Read(path).find("PARTSTAT=DECLINED"), std::string::npos) << Read(path);
    EXPECT_NE(Read(reply).find("PARTSTAT=DECLINED:mailto:me@example.org"), std::string::npos);
    EXPECT_EQ(Khal(), (std::vector<std::string>{"2024-03-12 09:00|Team sync|"}));
}

}  // namespace

// "Once" on one occurrence asks before its whole series becomes one
// appointment; Cancel writes nothing.
TEST_F(FormScreenTest, OnceOnAnOccurrenceAsksBeforeTheSeriesBecomesOneAppointment) {
    const auto path = Put("choir.ics", kChoir);
    LogOn();
    constexpr int kQuestionTextId = 1201;
    constexpr int kOneAppointment = 6;
    Display(Item(PimTest::Date(2024, 3, 12, 19)), [&](HWND form) {
        Edit(form);
        Choose(kOccurs, 1);  // from its own "Every Tuesday, 4 times" to Once
        for (int answer : {IDCANCEL, kOneAppointment}) {
            TapAt(kOk);
            HWND question = GetActiveWindow();
            ASSERT_NE(question, form);
            EXPECT_NE(
                device::WindowText(GetDlgItem(question, kQuestionTextId)).find(u"one appointment"),
                std::u16string::npos);
            // The last answer closes the form: the device is not waited on then.
            SendMessageW(question, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
            if (answer == IDCANCEL) {
                WaitUntilIdle();
                EXPECT_EQ(GetActiveWindow(), form);  // back in the editor
                EXPECT_EQ(Read(path), kChoir);
            }
        }
    });
    EXPECT_EQ(Khal(), (std::vector<std::string>{"2024-03-12 18:00|Choir|"}));
}
