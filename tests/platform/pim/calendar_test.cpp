// The collections of the calendar folder as the user's calendars: their
// names and colours, the user's choices kept in the registry, read-only
// calendars that nothing is written into, new appointments in the default
// calendar, and appointments moved between calendars unchanged.
#include <sys/stat.h>

#include "platform/pim/calendar_list.h"
#include "platform/pim/calendars.h"
#include "platform/registry/registry.h"
#include "tests/platform/pim/pim_fixture.h"

namespace {

namespace fs = std::filesystem;

// Holds its own copies of the strings in a CALENDARINFO, so Listed can free the originals. The
// defaulted comparison lets a test check a whole row at once.
struct Shown {
    std::string folder;
    std::u16string name;
    COLORREF colour;
    bool readOnly, shown, isDefault;
    bool operator==(const Shown&) const = default;
};

// Lets a failed expectation print the row. The colour appears as the raw COLORREF, with red in the
// lowest byte: RGB(0x33, 0x66, 0xCC) prints as cc6633. The stream is set back to decimal
// afterwards.
std::ostream& operator<<(std::ostream& out, const Shown& c) {
    return out << c.folder << " \"" << device::ToUtf8(c.name) << "\" " << std::hex << c.colour
               << std::dec << (c.readOnly ? " read-only" : "") << (c.shown ? "" : " hidden")
               << (c.isDefault ? " default" : "");
}

// An appointment from 9:00 to 10:00 on the given day of March 2024. The day is padded to two
// digits, so 4 gives 20240304; it must be from 1 to 31.
std::string Uid(const std::string& uid, int day, const std::string& subject) {
    const std::string date = "202403" + std::string(day < 10 ? "0" : "") + std::to_string(day);
    return Event(uid, "DTSTART:" + date + "T090000\r\nDTEND:" + date +
                          "T100000\r\nSUMMARY:" + subject + "\r\n");
}

class CalendarTest : public PimTest {
protected:
    // The registry is reloaded after the base has set up, so that a test starts from its own
    // stored choices and not from those of the test before it.
    void SetUp() override {
        PimTest::SetUp();
        device::ReloadRegistry();
    }
    void TearDown() override {
        // The folders made read-only are the temporary folder's to remove.
        for (const auto& entry : fs::recursive_directory_iterator(calendar_))
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
        // The iterator visits what lies below calendar_ but not calendar_ itself. Entries can only
        // be removed from a folder that is writable, so all this has to come before the base's
        // TearDown.
        fs::permissions(calendar_, fs::perms::owner_write, fs::perm_options::add);
        PimTest::TearDown();
    }

    // Makes a collection as a folder with optional metadata files. An empty name or colour writes
    // no file at all, which is how a test asks for the fallback to the folder's name or a palette
    // colour.
    void Collection(const std::string& folder, const std::string& name = {},
                    const std::string& colour = {}) {
        fs::create_directories(calendar_ / folder);
        if (!name.empty()) std::ofstream(calendar_ / folder / "displayname") << name;
        if (!colour.empty()) std::ofstream(calendar_ / folder / "color") << colour;
    }

    // The caller owns the returned reference and has to release it.
    ICalendars* Calendars() {
        ICalendars* calendars = nullptr;
        EXPECT_EQ(app_->QueryInterface(IID_ICalendars, reinterpret_cast<void**>(&calendars)), S_OK);
        return calendars;
    }
    // Reads the calendars through the interface in the order it gives them; the tests rely on that
    // order when they index the result. Every call also checks that the item after the last is
    // refused.
    std::vector<Shown> Listed() {
        ICalendars* calendars = Calendars();
        int count = 0;
        calendars->get_Count(&count);
        std::vector<Shown> listed;
        // Items count from 1, so the last valid index is count itself.
        for (int index = 1; index <= count; ++index) {
            CALENDARINFO info{};
            EXPECT_EQ(calendars->Item(index, &info), S_OK);
            listed.push_back({device::ToUtf8(info.folder), info.name, info.color,
                              info.readOnly != 0, info.shown != 0, info.isDefault != 0});
            // The strings of each item belong to the caller. They are freed only once the row
            // above holds its copies.
            SysFreeString(info.folder);
            SysFreeString(info.name);
        }
        CALENDARINFO past{};
        EXPECT_EQ(calendars->Item(count + 1, &past), E_INVALIDARG);
        calendars->Release();
        return listed;
    }
    // Calls one of ICalendars' setters with a folder name.
    template <class... Rest>
    HRESULT Choose(HRESULT (ICalendars::*setter)(BSTR, Rest...), const std::string& folder,
                   Rest... rest) {
        ICalendars* calendars = Calendars();
        BSTR name = SysAllocString(device::FromUtf8(folder).c_str());
        // Rest is deduced from the setter and from the arguments alike, so the two must agree
        // exactly: SetDefault goes with no further argument, SetShown and SetReadOnly with one
        // flag.
        const HRESULT result = (calendars->*setter)(name, rest...);
        SysFreeString(name);
        calendars->Release();
        return result;
    }
    // Returns the result unchecked, because several tests expect a refusal. For a saved item the
    // file moves at once, without a Save; for a new one the call only chooses the folder that Save
    // will write into.
    HRESULT MoveTo(IDispatch* item, const std::string& folder) {
        ICalendars* calendars = Calendars();
        BSTR name = SysAllocString(device::FromUtf8(folder).c_str());
        const HRESULT result = calendars->SetItemCalendar(item, name);
        SysFreeString(name);
        calendars->Release();
        return result;
    }
    std::string CalendarOf(IDispatch* item) {
        ICalendars* calendars = Calendars();
        BSTR folder = nullptr;
        EXPECT_EQ(calendars->GetItemCalendar(item, &folder), S_OK);
        // A null folder becomes "?" to keep it apart from the empty name, which stands for the
        // loose files.
        std::string name = folder ? device::ToUtf8(folder) : "?";
        SysFreeString(folder);
        calendars->Release();
        return name;
    }
    // Makes an unsaved appointment on 12 March 2024 from 9:00 for 60 minutes. The caller saves it
    // if it wants a file, and releases it in either case.
    IAppointment* New(const std::u16string& subject) {
        IDispatch* created = nullptr;
        EXPECT_EQ(app_->CreateItem(olAppointmentItem, &created), S_OK);
        auto* item = static_cast<IAppointment*>(created);
        BSTR text = SysAllocString(subject.c_str());
        item->put_Subject(text);
        SysFreeString(text);
        item->put_Start(Date(2024, 3, 12, 9));
        item->put_Duration(60);
        return item;
    }
    // One entry for each occurrence, in the order the query returns them. Nothing is sorted here,
    // so expected lists have to follow that order.
    std::vector<std::u16string> SubjectsOfMarch() {
        std::vector<std::u16string> subjects;
        // The qualified name is needed: inside this class plain Listed is the method above and
        // hides the row type.
        for (const ::Listed& row : Query(Between(2024, 3, 1, 2024, 3, 31)))
            subjects.push_back(row.subject);
        return subjects;
    }
    // Reads the stored file rather than asking the registry, so a test sees what would survive a
    // restart.
    std::string Registry() const { return Read(home_ / "registry.reg"); }
};

TEST_F(CalendarTest, CollectionsAreCalendarsWithTheirNamesAndColours) {
    Collection("work", "Work", "#3366CC\n");
    Collection("home");  // no metadata: its folder's name, a palette colour
    Collection("radicale", "Radicale", "#FF8000FF");  // a colour with alpha, as servers send it
    Collection("odd", "", "red");                     // a colour that is none
    // Opening a pipe for reading blocks until someone opens it for writing, which nobody does
    // here. A plain read of the name would hang, so the folder's name is expected instead.
    mkfifo((calendar_ / "odd" / "displayname").c_str(), 0600);  // a name never waited on
    Write("loose.ics", Uid("loose", 4, "Loose"));
    LogOn();
    const std::vector<Shown> listed = Listed();
    ASSERT_EQ(listed.size(), 5u);
    EXPECT_EQ(listed[0], (Shown{"home", u"home", RGB(0x1F, 0x6F, 0xD0), false, true, true}));
    EXPECT_EQ(listed[1], (Shown{"odd", u"odd", RGB(0xD0, 0x3A, 0x2F), false, true, false}));
    // The last two digits are the alpha and are dropped. Taken as alpha first, #FF8000FF would
    // give RGB(0x80, 0, 0xFF) instead.
    EXPECT_EQ(listed[2], (Shown{"radicale", u"Radicale", RGB(0xFF, 0x80, 0), false, true, false}));
    EXPECT_EQ(listed[3], (Shown{"work", u"Work", RGB(0x33, 0x66, 0xCC), false, true, false}));
    // The loose files are Other, which never takes new appointments.
    EXPECT_EQ(listed[4].folder, "");
    EXPECT_EQ(listed[4].name, u"Other");
    EXPECT_FALSE(listed[4].isDefault);
    EXPECT_EQ(Choose(&ICalendars::SetDefault, ""), E_INVALIDARG);
    EXPECT_EQ(Choose(&ICalendars::SetDefault, "nowhere"), E_INVALIDARG);
}

TEST_F(CalendarTest, AFirstStartMakesPersonalOnlyForTheFirstNewAppointment) {
    Write("loose.ics", Uid("loose", 4, "Loose"));
    LogOn();
    const std::vector<Shown> listed = Listed();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].folder, "personal");
    EXPECT_EQ(listed[0].name, u"Personal");
    EXPECT_TRUE(listed[0].isDefault);
    EXPECT_EQ(listed[1].name, u"Other");
    // The default calendar is listed before its folder exists; only the Save below creates it,
    // together with its displayname.
    EXPECT_FALSE(fs::exists(calendar_ / "personal")) << "looking wrote";
    IAppointment* item = New(u"First");
    EXPECT_EQ(CalendarOf(item), "personal");
    ASSERT_EQ(item->Save(), S_OK);
    item->Release();
    EXPECT_EQ(Read(calendar_ / "personal" / "displayname"), "Personal");
    ASSERT_EQ(Files().size(), 2u);
    // The loose file's parent is the calendar folder itself, whose own name is "calendar".
    for (const fs::path& file : Files())
        EXPECT_EQ(file.parent_path().filename(), file.stem() == "loose" ? "calendar" : "personal");
    // The colour is compared with the one listed earlier: it must not change when the folder comes
    // into being.
    EXPECT_EQ(Listed()[0], (Shown{"personal", u"Personal", listed[0].colour, false, true, true}));
}

TEST_F(CalendarTest, NewAppointmentsGoIntoTheDefaultOrTheChosenCalendar) {
    Collection("a-first");
    Collection("b-second");
    LogOn();
    ASSERT_EQ(Choose(&ICalendars::SetDefault, "b-second"), S_OK);
    // The key and its value are matched as one piece of text, so the value has to stand directly
    // below its key.
    EXPECT_NE(Registry().find("[HKEY_CURRENT_USER\\Software\\Pellucan\\Calendars]\n"
                              "\"default\"=\"b-second\""),
              std::string::npos)
        << Registry();
    IAppointment* byDefault = New(u"By default");
    IAppointment* chosen = New(u"Chosen");
    ASSERT_EQ(MoveTo(chosen, "a-first"), S_OK);
    // The refused move must leave the earlier choice in force: the item is still saved into
    // a-first, as the folder check below shows.
    EXPECT_EQ(MoveTo(chosen, ""), E_INVALIDARG);  // there is no Other here
    for (IAppointment* item : {byDefault, chosen}) {
        ASSERT_EQ(item->Save(), S_OK);
        item->Release();
    }
    std::vector<std::string> folders;
    for (const fs::path& file : Files()) folders.push_back(file.parent_path().filename());
    // Sorted so that the check does not depend on the order in which Files returns them.
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{"a-first", "b-second"}));
    EXPECT_FALSE(fs::exists(calendar_ / "personal"));
}

TEST_F(CalendarTest, AMovedSeriesKeepsItsFileAndItsIdentity) {
    Collection("home");
    Collection("work");
    const std::string weekly =
        Event("weekly-1",
              "DTSTART:20240305T090000\r\nDTEND:20240305T100000\r\n"
              "RRULE:FREQ=WEEKLY;COUNT=4\r\nSUMMARY:Weekly\r\nX-OTHER:kept\r\n") +
        "";
    // The text is written byte for byte, so the comparison after the move also shows that the
    // unknown X-OTHER line survives and nothing is reformatted.
    std::ofstream(calendar_ / "home" / "weekly.ics", std::ios::binary) << weekly;
    fs::permissions(calendar_ / "home" / "weekly.ics", fs::perms(0600));
    LogOn();
    const LONG oid = OidOf(u"Weekly", Between(2024, 3, 12, 2024, 3, 12));
    IAppointment* series = ItemFromOid(oid);
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(MoveTo(series, "work"), S_OK);
    EXPECT_FALSE(fs::exists(calendar_ / "home" / "weekly.ics"));
    EXPECT_EQ(Read(calendar_ / "work" / "weekly.ics"), weekly);
    EXPECT_EQ(fs::status(calendar_ / "work" / "weekly.ics").permissions(), fs::perms(0600));
    // The OID was taken from the occurrence of 12 March. Finding the same one on 19 March shows
    // that it belongs to the series and outlasts the move.
    EXPECT_EQ(OidOf(u"Weekly", Between(2024, 3, 19, 2024, 3, 19)), oid);
    // Weekly from 5 March with COUNT=4 gives the 5th, 12th, 19th and 26th. A copy still indexed
    // under home would raise the number.
    EXPECT_EQ(SubjectsOfMarch().size(), 4u);
    IAppointment* moved = ItemFromOid(oid);
    EXPECT_EQ(CalendarOf(moved), "work");
    moved->Release();
    series->Release();
}

TEST_F(CalendarTest, ReadOnlyCalendarsAndFilesAreNeverWritten) {
    Collection("holidays", "Holidays");  // read-only by the user's choice
    Collection("locked");                // read-only by its folder
    Collection("home");
    std::ofstream(calendar_ / "holidays" / "h.ics", std::ios::binary) << Uid("h", 5, "Holiday");
    std::ofstream(calendar_ / "locked" / "l.ics", std::ios::binary) << Uid("l", 6, "Locked");
    std::ofstream(calendar_ / "home" / "f.ics", std::ios::binary) << Uid("f", 7, "Frozen");
    // Reading and searching stay allowed, so the appointments are still found; only creating and
    // removing entries is barred.
    fs::permissions(calendar_ / "locked", fs::perms(0555));
    // The folder around this file stays writable, and that alone would let the file be replaced or
    // removed. The refusals below must therefore come from the file's own mode.
    fs::permissions(calendar_ / "home" / "f.ics", fs::perms(0444));
    LogOn();
    ASSERT_EQ(Choose(&ICalendars::SetReadOnly, "holidays", VARIANT_TRUE), S_OK);
    EXPECT_NE(Registry().find("[HKEY_CURRENT_USER\\Software\\Pellucan\\Calendars\\holidays]\n"
                              "\"readonly\"=dword:00000001"),
              std::string::npos)
        << Registry();
    const std::vector<Shown> listed = Listed();
    ASSERT_EQ(listed.size(), 3u);
    // The rows are holidays, home and locked. One frozen file does not make the whole of home
    // read-only.
    EXPECT_TRUE(listed[0].readOnly && !listed[1].readOnly && listed[2].readOnly)
        << testing::PrintToString(listed);
    EXPECT_EQ(Choose(&ICalendars::SetDefault, "holidays"), E_INVALIDARG);
    const std::vector<fs::path> before = Files();
    std::vector<std::string> texts;
    for (const fs::path& file : before) texts.push_back(Read(file));
    for (const std::u16string subject : {u"Holiday", u"Locked", u"Frozen"}) {
        const LONG oid = OidOf(subject, Between(2024, 3, 1, 2024, 3, 31));
        IAppointment* item = ItemFromOid(oid);
        ASSERT_NE(item, nullptr) << device::ToUtf8(subject);
        BSTR text = SysAllocString(u"Changed");
        item->put_Subject(text);
        SysFreeString(text);
        EXPECT_EQ(item->Save(), E_FAIL) << device::ToUtf8(subject);
        EXPECT_EQ(item->Delete(), E_FAIL) << device::ToUtf8(subject);
        // Frozen already lies in home, so it needs another target. For the other two the target is
        // writable, and the refusal has to come from where they are.
        EXPECT_NE(MoveTo(item, subject == u"Frozen" ? "holidays" : "home"), S_OK);
        item->Release();
    }
    IAppointment* fresh = New(u"Fresh");
    EXPECT_EQ(MoveTo(fresh, "holidays"), E_ACCESSDENIED);
    fresh->Release();
    ASSERT_EQ(Files(), before);
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(Read(before[i]), texts[i]);
}

TEST_F(CalendarTest, AHiddenCalendarIsLeftOutUntilShownAgain) {
    Collection("home");
    Collection("work");
    std::ofstream(calendar_ / "home" / "h.ics", std::ios::binary) << Uid("h", 5, "Home");
    std::ofstream(calendar_ / "work" / "w.ics", std::ios::binary) << Uid("w", 6, "Work");
    Write("loose.ics", Uid("loose", 7, "Loose"));
    LogOn();
    // Taken while the calendar is still shown, since the query no longer finds the appointment
    // once it is hidden.
    const LONG workOid = OidOf(u"Work", Between(2024, 3, 6, 2024, 3, 6));
    ASSERT_EQ(Choose(&ICalendars::SetShown, "work", VARIANT_FALSE), S_OK);
    ASSERT_EQ(Choose(&ICalendars::SetShown, "", VARIANT_FALSE), S_OK);
    EXPECT_NE(Registry().find("[HKEY_CURRENT_USER\\Software\\Pellucan\\Calendars\\work]\n"
                              "\"show\"=dword:00000000"),
              std::string::npos)
        << Registry();
    EXPECT_EQ(SubjectsOfMarch(), std::vector<std::u16string>{u"Home"});
    IPOutlookItemCollection* items = nullptr;
    folder_->get_Items(&items);
    int count = 0;
    items->get_Count(&count);
    EXPECT_EQ(count, 1);
    // The year's busy days too, as the year view reads them (day 64: 5 March).
    BYTE days[366] = {};
    ASSERT_EQ(GetBusyDays(items, 2024, days), S_OK);
    // Days count from 0 and 2024 is a leap year: 31 + 29 + 4 = 64 is 5 March. The two zeros are
    // the hidden appointments of 6 and 7 March.
    EXPECT_EQ(std::vector<BYTE>(days + 64, days + 67), (std::vector<BYTE>{1, 0, 0}));
    items->Release();
    // Still there for whoever holds its OID (a reminder's bubble).
    IAppointment* hidden = ItemFromOid(workOid);
    ASSERT_NE(hidden, nullptr);
    hidden->Release();
    // The choice holds for the next start.
    LogOff();
    // Reloading makes the next start depend on the stored choice and not on what is still in
    // memory.
    device::ReloadRegistry();
    LogOn();
    EXPECT_EQ(SubjectsOfMarch(), std::vector<std::u16string>{u"Home"});
    EXPECT_FALSE(Listed()[1].shown);
    ASSERT_EQ(Choose(&ICalendars::SetShown, "work", VARIANT_TRUE), S_OK);
    ASSERT_EQ(Choose(&ICalendars::SetShown, "", VARIANT_TRUE), S_OK);
    EXPECT_EQ(SubjectsOfMarch(), (std::vector<std::u16string>{u"Home", u"Work", u"Loose"}));
}

TEST_F(CalendarTest, NewCollectionsAndChangedMetadataAreFollowed) {
    Collection("home", "Home", "#102030");
    LogOn();
    ASSERT_EQ(Listed().size(), 1u);
    // As vdirsyncer discover makes a collection, and metasync gives it its name afterwards.
    fs::create_directory(calendar_ / "team");
    // The new folder is noticed in the background while the session runs, so the test waits for it
    // instead of asking once.
    EXPECT_TRUE(Eventually([&] { return Listed().size() == 2; }));
    std::ofstream(calendar_ / "team" / "displayname") << "Team";
    std::ofstream(calendar_ / "home" / "color") << "#A0B0C0";
    // Both changes are awaited together, on one listing, because the two files need not be noticed
    // at the same moment.
    EXPECT_TRUE(Eventually([&] {
        const std::vector<Shown> now = Listed();
        return now.size() == 2 && now[1].name == u"Team" && now[0].colour == RGB(0xA0, 0xB0, 0xC0);
    })) << testing::PrintToString(Listed());
    fs::remove_all(calendar_ / "team");
    EXPECT_TRUE(Eventually([&] { return Listed().size() == 1; }));
}

TEST(CalendarColour, ReadsTheVdirColourFile) {
    struct Case {
        const char* text;
        std::optional<COLORREF> colour;
    };
    // Accepted are a # and exactly six or eight hex digits, with blanks around them allowed. The
    // alpha digits do not affect the colour but must still be valid: #3366CCFF passes, #3366CCGG
    // does not.
    const Case cases[] = {
        {"#3366cc", RGB(0x33, 0x66, 0xCC)},
        {" #3366CC\n", RGB(0x33, 0x66, 0xCC)},
        {"#3366CCFF", RGB(0x33, 0x66, 0xCC)},
        {"3366CC", std::nullopt},
        {"#3366C", std::nullopt},
        {"#3366CG", std::nullopt},
        {"#3366CCF", std::nullopt},
        {"#3366CCGG", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(device::pim::ParseColour(c.text), c.colour) << c.text;
}

}  // namespace
