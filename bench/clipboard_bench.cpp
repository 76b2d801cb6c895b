// Paste and delete of an occurrence on the generated calendar, as the daily
// view's menu runs them: from the command to the refreshed store. Each
// iteration takes the next occurrence of a twice-weekly series, so every
// one finds a fresh occurrence, as a user going through the weeks would.
#include <benchmark/benchmark.h>

#include "app/app_state.h"
#include "bench/generated_calendar.h"
#include "platform/base/text.h"
#include "platform/display/display.h"
#include "platform/locale/locale.h"
#include "resources/program_resources.h"
#include "store/clipboard.h"
#include "store/store_connection.h"

namespace {

// "Event 50": Mondays and Thursdays 8:00 to 9:00 from Monday 1 June 2020.
constexpr int kSeriesNumber = 50;
constexpr int kIterations = 200;

struct Clipboard {
    LONG series = 0;
    DATE nextDay = 0;  // the next Monday or Thursday to take an occurrence from
};

LONG OidOfSeries() {
    IPOutlookItemCollection* items = nullptr;
    StoreConnection.calendarFolder->get_Items(&items);
    int count = 0;
    items->get_Count(&count);
    LONG oid = 0;
    const std::u16string wanted = u"Event " + device::FromUtf8(std::to_string(kSeriesNumber));
    for (int index = 1; index <= count && oid == 0; ++index) {
        IDispatch* item = nullptr;
        items->Item(index, &item);
        auto* appointment = static_cast<IAppointment*>(item);
        BSTR subject = nullptr;
        appointment->get_Subject(&subject);
        if (wanted == subject) appointment->get_Oid(&oid);
        SysFreeString(subject);
        appointment->Release();
    }
    items->Release();
    return oid;
}

Clipboard& Setup() {
    static Clipboard clipboard = [] {
        bench::GeneratedCalendar();
        device::StartDisplay(true);
        RegisterProgramResources();
        OpenStoreConnection(nullptr);
        Clipboard made;
        made.series = OidOfSeries();
        SYSTEMTIME thursday = {2021, 6, 4, 3, 0, 0, 0, 0};
        SystemTimeToVariantTime(&thursday, &made.nextDay);
        return made;
    }();
    return clipboard;
}

// The day after `day` on which the series occurs again: Thursday to Monday
// is four days, Monday to Thursday three.
SYSTEMTIME TakeDay(DATE& day) {
    SYSTEMTIME time{};
    VariantTimeToSystemTime(day, &time);
    day += time.wDayOfWeek == 4 ? 4 : 3;
    return time;
}

void BM_PasteCutOccurrence(benchmark::State& state) {
    Clipboard& clipboard = Setup();
    const int beeps = device::BeepCount();
    for (auto _ : state) {
        const SYSTEMTIME source = TakeDay(clipboard.nextDay);
        PasteAppointment(clipboard.series, 1, source.wMonth, source.wDay + 1, source.wYear,
                         source.wMonth, source.wDay, source.wYear);
    }
    state.counters["missed"] = device::BeepCount() - beeps;  // occurrences not found
}
BENCHMARK(BM_PasteCutOccurrence)->Unit(benchmark::kMillisecond)->Iterations(kIterations);

void BM_DeleteOccurrence(benchmark::State& state) {
    Clipboard& clipboard = Setup();
    const int beeps = device::BeepCount();
    for (auto _ : state) {
        const SYSTEMTIME shown = TakeDay(clipboard.nextDay);
        AppState.selectedYear = shown.wYear;
        AppState.selectedMonth = shown.wMonth;
        AppState.selectedDay = shown.wDay;
        DeleteAppointment(clipboard.series, DeleteOccurrence);
    }
    state.counters["missed"] = device::BeepCount() - beeps;
}
BENCHMARK(BM_DeleteOccurrence)->Unit(benchmark::kMillisecond)->Iterations(kIterations);

}  // namespace
