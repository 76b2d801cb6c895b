// A real peer reads what the store writes: khal lists the files that the
// store created and changed, and finds the same occurrences, titles and
// categories as the store's own walk.
#include "tests/platform/pim/pim_fixture.h"

namespace {

using PeerTest = PimTest;

// khal shows UTC, so that it must read the files' zones to list the
// store's Berlin times: in March 2024 before the 31st, one hour earlier.
std::string UtcStamp(DATE date, bool allDay) {
    SYSTEMTIME time{};
    VariantTimeToSystemTime(allDay ? date : date - 1.0 / 24, &time);
    char text[32];
    if (allDay)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", time.wYear, time.wMonth, time.wDay);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", time.wYear, time.wMonth,
                      time.wDay, time.wHour, time.wMinute);
    return text;
}

IAppointment* NewItem(IPOutlookApp* app, const char16_t* subject, DATE start, DATE end,
                      const char16_t* categories) {
    IDispatch* created = nullptr;
    app->CreateItem(olAppointmentItem, &created);
    auto* item = static_cast<IAppointment*>(created);
    BSTR text = SysAllocString(subject);
    item->put_Subject(text);
    SysFreeString(text);
    text = SysAllocString(categories);
    item->put_Categories(text);
    SysFreeString(text);
    item->put_Start(start);
    item->put_End(end);
    return item;
}

TEST_F(PeerTest, KhalListsWhatTheStoreWrote) {
    if (std::system("command -v khal > /dev/null 2>&1") != 0) GTEST_SKIP() << "khal is missing";
    std::filesystem::create_directories(calendar_ / "home");
    LogOn();
    IAppointment* dentist =
        NewItem(app_, u"Dentist", Date(2024, 3, 12, 9), Date(2024, 3, 12, 10, 30), u"Health");
    ASSERT_EQ(dentist->Save(), S_OK);
    IAppointment* holiday =
        NewItem(app_, u"Holiday", Date(2024, 3, 14), Date(2024, 3, 15), u"Family, Travel");
    holiday->put_AllDayEvent(VARIANT_TRUE);
    ASSERT_EQ(holiday->Save(), S_OK);
    IAppointment* choir =
        NewItem(app_, u"Choir", Date(2024, 3, 5, 19), Date(2024, 3, 5, 21), u"Music");
    IRecurrencePattern* pattern = nullptr;
    choir->GetRecurrencePattern(&pattern);
    pattern->put_RecurrenceType(olRecursWeekly);
    pattern->put_DayOfWeekMask(olTuesday);
    pattern->put_Occurrences(4);
    pattern->Release();
    ASSERT_EQ(choir->Save(), S_OK);
    // The second rehearsal is cancelled, the third moves to Wednesday.
    choir->GetRecurrencePattern(&pattern);
    IAppointment* occurrence = nullptr;
    ASSERT_EQ(pattern->GetOccurrence(Date(2024, 3, 12, 19), &occurrence), S_OK);
    EXPECT_EQ(occurrence->Delete(), S_OK);
    occurrence->Release();
    ASSERT_EQ(pattern->GetOccurrence(Date(2024, 3, 19, 19), &occurrence), S_OK);
    occurrence->put_Start(Date(2024, 3, 20, 18));
    ASSERT_EQ(occurrence->Save(), S_OK);
    occurrence->Release();
    pattern->Release();
    for (IAppointment* item : {dentist, holiday, choir}) item->Release();

    std::vector<std::string> expected;
    for (const Listed& row : Query(Between(2024, 3, 1, 2024, 3, 31))) {
        const bool allDay = row.subject == u"Holiday";
        IAppointment* item = ItemFromOid(OidOf(row.subject, Between(2024, 3, 1, 2024, 3, 31)));
        BSTR categories = nullptr;
        item->get_Categories(&categories);
        std::string names = device::ToUtf8(categories);  // khal joins them without spaces
        for (std::size_t at; (at = names.find(", ")) != std::string::npos;) names.erase(at + 1, 1);
        expected.push_back(UtcStamp(row.start, allDay) + "|" + UtcStamp(row.end, allDay) + "|" +
                           device::ToUtf8(row.subject) + "|" + names);
        SysFreeString(categories);
        item->Release();
    }
    ASSERT_EQ(expected.size(), 5u);
    EXPECT_EQ(KhalList(home_, calendar_ / "home"), expected);
}

}  // namespace
