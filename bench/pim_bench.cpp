// The appointment store on a generated calendar: 10 000 events over ten
// years, 200 of them recurring series (daily, weekly, monthly, some with
// deleted and moved occurrences), written once into a temporary directory,
// before any timing starts. Every benchmark reports the process's peak
// memory (VmHWM) as the counter peak_MB.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/locale/locale.h"
#include "platform/pim/pim.h"

namespace {

std::string Stamp(int year, int month, int day, int hour) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d0000", year, month, day, hour);
    return text;
}

std::string Vevent(const std::string& uid, const std::string& body) {
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20200101T000000Z\r\n" + body +
           "END:VEVENT\r\n";
}

// The process's peak resident memory so far, in megabytes.
double PeakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (!line.starts_with("VmHWM:")) continue;
        std::istringstream fields(line.substr(6));
        double kilobytes = 0;
        fields >> kilobytes;
        return kilobytes / 1024;
    }
    return 0;
}

void ReportPeak(benchmark::State& state) { state.counters["peak_MB"] = PeakMegabytes(); }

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
            const std::string uid = "e" + std::to_string(i);
            std::string text =
                "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n" + Vevent(uid, body);
            // Every fourth series has its first occurrence moved an hour later.
            if (i % 200 == 50)
                text += Vevent(
                    uid, "RECURRENCE-ID;TZID=Europe/Berlin:" + Stamp(year, month, day, hour) +
                             "\r\nDTSTART;TZID=Europe/Berlin:" + Stamp(year, month, day, hour + 1) +
                             "\r\nDTEND;TZID=Europe/Berlin:" + Stamp(year, month, day, hour + 2) +
                             "\r\nSUMMARY:Moved\r\n");
            std::ofstream(calendar / (uid + ".ics")) << text << "END:VCALENDAR\r\n";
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
    Calendar();
    for (auto _ : state) {
        Session session;
        benchmark::DoNotOptimize(
            Walk(session.folder,
                 Restriction(u"[End] >= %1 AND [Start] <= %2", Day(2024, 3, 1), Day(2024, 3, 1))));
    }
    ReportPeak(state);
}
BENCHMARK(BM_Logon)->Unit(benchmark::kMillisecond)->Iterations(5);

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
    ReportPeak(state);
}
BENCHMARK(BM_MonthView)->Unit(benchmark::kMicrosecond);

void BM_DayList(benchmark::State& state) {
    Session session;
    for (auto _ : state)
        Walk(session.folder,
             Restriction(u"[End] >= %1 AND [Start] <= %2", Day(2024, 3, 12), Day(2024, 3, 12)));
    ReportPeak(state);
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
    ReportPeak(state);
}
BENCHMARK(BM_YearView)->Unit(benchmark::kMillisecond);

}  // namespace
