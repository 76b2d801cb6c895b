// The appointment store on a generated calendar: 10 000 events over ten
// years, 200 of them recurring series (daily, weekly, monthly, some with
// deleted occurrences), written once into a temporary directory.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/locale/locale.h"
#include "platform/pim/pim.h"

namespace {

std::string Stamp(int year, int month, int day, int hour) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d0000", year, month, day, hour);
    return text;
}

const std::filesystem::path& Calendar() {
    static const std::filesystem::path folder = [] {
        char pattern[] = "/tmp/pimbenchXXXXXX";
        const std::filesystem::path home = mkdtemp(pattern);
        const std::filesystem::path calendar = home / "calendar";
        std::filesystem::create_directories(calendar);
        setenv("PELLUCAN_HOME", home.c_str(), 1);
        setenv("PELLUCAN_CALENDAR", calendar.c_str(), 1);
        static const char* kRules[] = {"FREQ=DAILY;INTERVAL=3", "FREQ=WEEKLY;BYDAY=MO,TH",
                                       "FREQ=MONTHLY;BYMONTHDAY=12"};
        for (int i = 0; i < 10000; ++i) {
            const int year = 2020 + i % 10, month = 1 + i / 10 % 12, day = 1 + i / 120 % 28;
            const int hour = 8 + i % 10;
            std::string body = "DTSTART;TZID=Europe/Berlin:" + Stamp(year, month, day, hour) +
                               "\r\nDTEND;TZID=Europe/Berlin:" + Stamp(year, month, day, hour + 1) +
                               "\r\nSUMMARY:Event " + std::to_string(i) + "\r\nCATEGORIES:Work\r\n";
            if (i % 50 == 0) {
                body += std::string("RRULE:") + kRules[i / 50 % 3] + "\r\n";
                if (i % 100 == 0)
                    body += "EXDATE;TZID=Europe/Berlin:" + Stamp(year, month, day, hour) + "\r\n";
            }
            std::ofstream(calendar / ("e" + std::to_string(i) + ".ics"))
                << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VEVENT\r\nUID:e"
                << i << "\r\nDTSTAMP:20200101T000000Z\r\n"
                << body << "END:VEVENT\r\nEND:VCALENDAR\r\n";
        }
        return calendar;
    }();
    return folder;
}

struct Session {
    IPOutlookApp* app = nullptr;
    IFolder* folder = nullptr;
    Session() {
        Calendar();
        CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                         reinterpret_cast<void**>(&app));
        app->Logon(nullptr);
        app->GetDefaultFolder(olFolderCalendar, &folder);
    }
    ~Session() {
        folder->Release();
        app->Logoff();
        app->Release();
    }
};

std::u16string Restriction(const char16_t* format, SYSTEMTIME a, SYSTEMTIME b) {
    std::u16string text = format;
    text.replace(text.find(u"%1"), 2, device::FormatShortDate(a));
    text.replace(text.find(u"%2"), 2, device::FormatShortDate(b));
    return text;
}

int Walk(IFolder* folder, const std::u16string& restriction) {
    IPOutlookItemCollection* items = nullptr;
    folder->get_Items(&items);
    BSTR sort = SysAllocString(u"[Start]");
    items->Sort(sort, VARIANT_FALSE);
    items->put_IncludeRecurrences(VARIANT_TRUE);
    BSTR text = SysAllocString(restriction.c_str());
    int count = 0;
    IDispatch* item = nullptr;
    for (items->Find(text, &item); item; items->FindNext(&item)) {
        DATE start = 0;
        static_cast<IAppointment*>(item)->get_Start(&start);
        item->Release();
        ++count;
    }
    SysFreeString(text);
    SysFreeString(sort);
    items->Release();
    return count;
}

SYSTEMTIME Day(int year, int month, int day) {
    return {
        static_cast<WORD>(year), static_cast<WORD>(month), 0, static_cast<WORD>(day), 0, 0, 0, 0};
}

void BM_Logon(benchmark::State& state) {
    for (auto _ : state) {
        Session session;
        benchmark::DoNotOptimize(
            Walk(session.folder,
                 Restriction(u"[End] >= %1 AND [Start] <= %2", Day(2024, 3, 1), Day(2024, 3, 1))));
    }
}
BENCHMARK(BM_Logon)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MonthView(benchmark::State& state) {
    Session session;
    for (auto _ : state) {
        Walk(session.folder,
             Restriction(u"[End] >= %1 AND [Start] <  %2", Day(2024, 2, 26), Day(2024, 3, 1)));
        Walk(session.folder,
             Restriction(u"[End] >= %1 AND [Start] <= %2", Day(2024, 3, 1), Day(2024, 3, 31)));
        Walk(session.folder,
             Restriction(u"[End] >  %1 AND [Start] <= %2", Day(2024, 3, 31), Day(2024, 4, 7)));
    }
}
BENCHMARK(BM_MonthView)->Unit(benchmark::kMicrosecond);

void BM_DayList(benchmark::State& state) {
    Session session;
    for (auto _ : state)
        Walk(session.folder,
             Restriction(u"[End] >= %1 AND [Start] <= %2", Day(2024, 3, 12), Day(2024, 3, 12)));
}
BENCHMARK(BM_DayList)->Unit(benchmark::kMicrosecond);

void BM_YearView(benchmark::State& state) {
    Session session;
    const std::u16string text =
        Restriction(u"[End] >= %1 AND [Start] <= %2", Day(2024, 1, 1), Day(2024, 12, 31));
    for (auto _ : state) {
        IPOutlookItemCollection* items = nullptr;
        session.folder->get_Items(&items);
        items->put_IncludeRecurrences(VARIANT_TRUE);
        BSTR restriction = SysAllocString(text.c_str());
        IPOutlookItemCollection* year = nullptr;
        items->Restrict(restriction, &year);
        IDispatch* item = nullptr;
        for (int i = 1; year->Item(i, &item) == S_OK; ++i) {
            DATE start = 0;
            static_cast<IAppointment*>(item)->get_Start(&start);
            item->Release();
        }
        year->Release();
        items->Release();
        SysFreeString(restriction);
    }
}
BENCHMARK(BM_YearView)->Unit(benchmark::kMillisecond);

}  // namespace
