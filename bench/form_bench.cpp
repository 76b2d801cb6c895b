// The appointment form on the generated calendar (generated_calendar.h) and
// the headless screen: opening it on an appointment until its card is
// painted, and saving a change of a weekly series with 50 changed
// occurrences.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "bench/generated_calendar.h"
#include "platform/display/display.h"
#include "platform/form/form.h"
#include "platform/form/form_save.h"
#include "platform/pim/pim.h"
#include "platform/window/window.h"

namespace {

using namespace device::pim;

struct Session {
    IPOutlookApp* app = nullptr;
    Session() {
        bench::GeneratedCalendar();
        device::StartDisplay(true);
        device::form::InstallAppointmentForm();
        CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                         reinterpret_cast<void**>(&app));
        app->Logon(nullptr);
    }
    ~Session() {
        app->Logoff();
        app->Release();
        device::StopDisplay();
    }
    // The first item (a whole series) with that subject. A large calendar
    // is shown before its files are checked against the series cache: an
    // item written since the last start may come a moment later.
    IAppointment* item(const std::u16string& subject) {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            if (IAppointment* found = firstItem(subject)) return found;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return nullptr;
    }
    IAppointment* firstItem(const std::u16string& subject) {
        IFolder* folder = nullptr;
        app->GetDefaultFolder(olFolderCalendar, &folder);
        IPOutlookItemCollection* items = nullptr;
        folder->get_Items(&items);
        IDispatch* found = nullptr;
        for (int i = 1; !found; ++i) {
            IDispatch* candidate = nullptr;
            if (items->Item(i, &candidate) != S_OK) break;
            BSTR text = nullptr;
            static_cast<IAppointment*>(candidate)->get_Subject(&text);
            if (subject == text)
                found = candidate;
            else
                candidate->Release();
            SysFreeString(text);
        }
        items->Release();
        folder->Release();
        return static_cast<IAppointment*>(found);
    }
};

// WM_TIMER comes only when nothing else, painting included, is pending: the
// card (or the editor) has been painted by then.
void CALLBACK CloseForm(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    PostMessageW(FindWindowW(u"Dialog", u"Calendar"), WM_COMMAND, IDCANCEL, 0);
}

void CALLBACK OpenEditor(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    device::form::OpenShownFormInEditor();
    SetTimer(nullptr, 0, 0, CloseForm);
}

// Argument 0: the card; 1: the editor (what the program's nudge opens).
void OpenFormUntilPainted(benchmark::State& state) {
    Session session;
    IAppointment* item = session.item(u"Event 321");  // a one-off of September 2021
    for (auto _ : state) {
        SetTimer(nullptr, 0, 0, state.range(0) ? OpenEditor : CloseForm);
        item->Display();
    }
    item->Release();
}
BENCHMARK(OpenFormUntilPainted)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A weekly series of a year with 50 changed occurrences; each change of
// every occurrence's location goes through the form's write.
void SaveSeriesWithChangedOccurrences(benchmark::State& state) {
    bench::GeneratedCalendar();
    const auto calendar = std::filesystem::path(getenv("PELLUCAN_CALENDAR"));
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n" +
                       bench::Vevent("weekly",
                                     "DTSTART;TZID=Europe/Berlin:20250106T090000\r\n"
                                     "DTEND;TZID=Europe/Berlin:20250106T100000\r\n"
                                     "RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=52\r\nSUMMARY:Weekly\r\n");
    for (int week = 1; week <= 50; ++week) {
        const LocalSeconds original = FromCivil({2025, 1, 6, 9, 0, 0}) + week * 7 * kSecondsPerDay;
        const CivilTime day = ToCivil(original);
        text += bench::Vevent(
            "weekly",
            "RECURRENCE-ID;TZID=Europe/Berlin:" + bench::Stamp(day.year, day.month, day.day, 9) +
                "\r\nDTSTART;TZID=Europe/Berlin:" + bench::Stamp(day.year, day.month, day.day, 11) +
                "\r\nDTEND;TZID=Europe/Berlin:" + bench::Stamp(day.year, day.month, day.day, 12) +
                "\r\nSUMMARY:Moved\r\n");
    }
    std::ofstream(calendar / "weekly.ics", std::ios::binary) << text << "END:VCALENDAR\r\n";
    Session session;
    IAppointment* series = session.item(u"Weekly");
    int round = 0;
    for (auto _ : state) {
        const FormSource source = ReadFormSource(series);
        FormContent after = source.content;
        after.fields.location =
            u"Room " + std::u16string(1, static_cast<char16_t>(u'A' + round++ % 26));
        if (!SaveForm(source, after, true)) state.SkipWithError("the series was not written");
    }
    series->Release();
}
BENCHMARK(SaveSeriesWithChangedOccurrences)->Unit(benchmark::kMillisecond);

}  // namespace
