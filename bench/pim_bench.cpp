// The appointment store on the generated calendar (generated_calendar.h),
// written once before any timing starts. Every benchmark reports the
// process's peak memory (VmHWM) as the counter peak_MB.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/generated_calendar.h"
#include "bench/run_size.h"
#include "platform/locale/locale.h"
#include "platform/pim/oid_store.h"
#include "platform/pim/pim.h"
#include "tests/support/temporary_folder.h"

namespace {

// The process's peak resident memory so far, in megabytes.
double PeakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (!line.starts_with("VmHWM:")) continue;
        // Skips the six characters of "VmHWM:"; the extraction then passes over the blanks and
        // stops at the unit, so "VmHWM:   20480 kB" gives 20480 and the function returns 20.
        std::istringstream fields(line.substr(6));
        double kilobytes = 0;
        fields >> kilobytes;
        return kilobytes / 1024;
    }
    // Reached when the status file can't be read or has no such line.
    return 0;
}

// The peak belongs to the process and never falls, so a benchmark's figure includes whatever ran
// before it in the same process.
void ReportPeak(benchmark::State& state) { state.counters["peak_MB"] = PeakMegabytes(); }

// A log-on held for the object's lifetime, with the calendar folder ready for queries. The
// calendar is generated before the log-on, and the folder is released before the log-off.
struct Session {
    IPOutlookApp* app = nullptr;
    IFolder* folder = nullptr;
    explicit Session(int events = bench::GeneratedEvents()) {
        bench::GeneratedCalendar(events);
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

// Replaces the first %1 and the first %2 with dates in the locale's short form. The format must
// contain both: a missing one makes find return npos, and replace throws.
std::u16string Restriction(const char16_t* format, SYSTEMTIME a, SYSTEMTIME b) {
    std::u16string text = format;
    text.replace(text.find(u"%1"), 2, device::FormatShortDate(a));
    text.replace(text.find(u"%2"), 2, device::FormatShortDate(b));
    return text;
}

// Reads the start of each matching appointment, as a view listing them would, and returns their
// count. The collection is sorted by start before recurrences are included, the order Outlook's
// object model expects.
int Walk(IFolder* folder, const std::u16string& restriction) {
    IPOutlookItemCollection* items = nullptr;
    folder->get_Items(&items);
    BSTR sort = SysAllocString(u"[Start]");
    items->Sort(sort, VARIANT_FALSE);
    items->put_IncludeRecurrences(VARIANT_TRUE);
    BSTR text = SysAllocString(restriction.c_str());
    int count = 0;
    IDispatch* item = nullptr;
    // The loop ends when a search leaves item null. The body has already released the old item, so
    // FindNext must overwrite the pointer.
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

// The third field of SYSTEMTIME is the day of the week, left 0 here: Day(2024, 3, 12) becomes
// {2024, 3, 0, 12, 0, 0, 0, 0}.
SYSTEMTIME Day(int year, int month, int day) {
    return {
        static_cast<WORD>(year), static_cast<WORD>(month), 0, static_cast<WORD>(day), 0, 0, 0, 0};
}

// A log-on and the first day's appointments, on 10 000 and 100 000 events.
void BM_Logon(benchmark::State& state) {
    const int events = static_cast<int>(state.range(0));
    // Generated ahead of the loop, to keep the writing of the files out of the timed log-ons.
    bench::GeneratedCalendar(events);
    for (auto _ : state) {
        // Destroyed at the end of each iteration, so the log-off is timed as well.
        Session session(events);
        benchmark::DoNotOptimize(
            Walk(session.folder,
                 Restriction(u"[End] >= %1 AND [Start] <= %2", Day(2024, 3, 1), Day(2024, 3, 1))));
    }
    ReportPeak(state);
}
BENCHMARK(BM_Logon)
    ->Apply(bench::CalendarSizes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::Sized(3, 1));

void BM_MonthView(benchmark::State& state) {
    Session session;
    for (auto _ : state) {
        // Three queries cover the six weeks around March 2024: 4 days of February, 31 of March and
        // 7 of April, 42 in all. The strict < and > keep the outer queries off the month's own
        // first and last dates, but an appointment that spans a border can still turn up in two of
        // them.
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
    // Built once outside the loop, so formatting the dates isn't timed.
    const std::u16string text =
        Restriction(u"[End] >= %1 AND [Start] <= %2", Day(2024, 1, 1), Day(2024, 12, 31));
    for (auto _ : state) {
        IPOutlookItemCollection* items = nullptr;
        session.folder->get_Items(&items);
        items->put_IncludeRecurrences(VARIANT_TRUE);
        BSTR restriction = SysAllocString(text.c_str());
        IPOutlookItemCollection* year = nullptr;
        // Unlike Walk, this takes the whole year as a second collection and reads it by index,
        // without sorting. Both collections are released in each iteration.
        items->Restrict(restriction, &year);
        IDispatch* item = nullptr;
        // Items count from 1, and the first index past the end ends the loop by returning
        // something other than S_OK.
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

// 100 000 UIDs in the form most calendar programs give them.
const std::vector<std::string>& ManyUids() {
    // Built on the first call and shared by every later one.
    static const std::vector<std::string> uids = [] {
        std::vector<std::string> made;
        const auto count = static_cast<unsigned>(bench::Sized(100000, 2000));
        for (unsigned i = 0; i < count; ++i) {
            char uid[64];
            std::snprintf(uid, sizeof uid, "%08x-%04x-4%03x-8%03x-%012x@example.org",
                          i * 2654435761u, i % 0xFFFF, i % 0xFFF, (i * 7) % 0xFFF, i);
            made.push_back(uid);
        }
        return made;
    }();
    return uids;
}

// The identifiers file opened at a log-on, and the OIDs of a whole calendar
// asked of it: from a file that has them all (arg 1) or a fresh one (arg 0).
void BM_OidsFor(benchmark::State& state) {
    const bool existing = state.range(0) != 0;
    const testdevice::TemporaryFolder folder("pellucan-oids-bench");
    const std::filesystem::path file = folder.path() / "oids.db";
    // The temporary store is destroyed at the end of this statement, before the timed loop opens
    // the same file.
    if (existing) device::pim::OidStore(file).oidsFor(ManyUids());
    for (auto _ : state) {
        state.PauseTiming();
        // The previous iteration's store is already destroyed here, so the file is removed while
        // no store of this loop has it open.
        if (!existing) std::filesystem::remove(file);
        state.ResumeTiming();
        device::pim::OidStore store(file);
        benchmark::DoNotOptimize(store.oidsFor(ManyUids()));
    }
    ReportPeak(state);
}
BENCHMARK(BM_OidsFor)->ArgName("existing")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Opening the file of 100 000 UIDs alone, as the user interface waits for it.
void BM_OidStoreOpen(benchmark::State& state) {
    const testdevice::TemporaryFolder folder("pellucan-oids-bench");
    const std::filesystem::path file = folder.path() / "oids.db";
    device::pim::OidStore(file).oidsFor(ManyUids());
    // The store is the whole loop body, so each iteration times its destruction along with the
    // opening.
    for (auto _ : state) device::pim::OidStore store(file);
    ReportPeak(state);
}
BENCHMARK(BM_OidStoreOpen)->Unit(benchmark::kMillisecond);

}  // namespace
