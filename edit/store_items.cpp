#include "edit/store_items.h"

#include <cmath>
#include <string>

#include "core/store_connection.h"
#include "platform/shell/shell.h"

namespace {

constexpr LONG kMinutesPerDay = 1440;

// The start of a changed occurrence, when the exception is one (a deleted
// occurrence has no appointment).
bool ChangedStart(IException* exception, DATE* start) {
    IAppointment* changed = nullptr;
    if (exception->get_AppointmentItem(&changed) != S_OK || changed == nullptr) return false;
    changed->get_Start(start);
    changed->Release();
    return true;
}

// An occurrence that began on an earlier day counts only while it still runs
// into the day: a timed one ending at that day's midnight does not.
bool ReachesDay(IAppointment* occurrence, DATE day) {
    DATE end = 0;
    occurrence->get_End(&end);
    return end > std::trunc(day);
}

// The series' occurrence among the appointments that touch the day, as the
// daily view lists them: found whatever its time of day, as when the series
// keeps the hours of another zone, whose summer time begins on another date.
HRESULT OccurrenceInDayList(IAppointment* series, DATE day, IAppointment** occurrence) {
    LONG oid = 0;
    series->get_Oid(&oid);
    SYSTEMTIME time{};
    StoreConnection.application->VariantTimeToSystemTime(day, &time);
    WCHAR date[kShortDateLength] = {};
    FormatRestrictionDate(time, date);
    const std::u16string restriction =
        std::u16string(u"[End] >= ") + date + u" AND [Start] <= " + date;
    IPOutlookItemCollection* items = nullptr;
    if (StoreConnection.calendarFolder->get_Items(&items) != S_OK || items == nullptr)
        return E_FAIL;
    items->put_IncludeRecurrences(VARIANT_TRUE);
    BSTR text = SysAllocString(restriction.c_str());
    IDispatch* item = nullptr;
    items->Find(text, &item);
    while (item != nullptr) {
        auto* candidate = static_cast<IAppointment*>(item);
        LONG candidateOid = 0;
        candidate->get_Oid(&candidateOid);
        if (candidateOid == oid) {
            *occurrence = candidate;
            break;
        }
        candidate->Release();
        items->FindNext(&item);
    }
    SysFreeString(text);
    items->Release();
    return *occurrence != nullptr ? S_OK : E_INVALIDARG;
}

}  // namespace

IAppointment* AppointmentFromOid(LONG oid) {
    if (!StoreConnection.isOpen) return nullptr;
    IDispatch* item = nullptr;
    if (StoreConnection.application->GetItemFromOid(oid, &item) != S_OK) return nullptr;
    return static_cast<IAppointment*>(item);
}

DATE SeriesTimeOnDay(IAppointment* series, WORD year, WORD month, WORD day) {
    DATE start = 0;
    series->get_Start(&start);
    SYSTEMTIME time{};
    StoreConnection.application->VariantTimeToSystemTime(start, &time);
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    DATE lookup = 0;
    StoreConnection.application->SystemTimeToVariantTime(&time, &lookup);
    return lookup;
}

void ApplyExceptionStart(IRecurrencePattern* pattern, DATE* date) {
    IExceptions* exceptions = nullptr;
    if (pattern->get_Exceptions(&exceptions) != S_OK || exceptions == nullptr) return;
    int count = 0;
    exceptions->get_Count(&count);
    for (int index = 1; index <= count; ++index) {
        IException* exception = nullptr;
        if (exceptions->Item(index, &exception) != S_OK) {
            MessageBoxW(nullptr, u"error in pExceptions->Item() call", u"Error", MB_OK);
            break;
        }
        DATE start = 0;
        const bool onDay =
            ChangedStart(exception, &start) && std::trunc(start) == std::trunc(*date);
        exception->Release();
        if (onDay) {
            *date = start;
            break;
        }
    }
    exceptions->Release();
}

HRESULT FindOccurrenceOnDay(IAppointment* series, IRecurrencePattern* pattern, DATE lookupDate,
                            IAppointment** occurrence) {
    *occurrence = nullptr;
    DATE date = lookupDate;
    ApplyExceptionStart(pattern, &date);
    HRESULT result = pattern->GetOccurrence(date, occurrence);
    if (result == S_OK) return S_OK;
    LONG duration = 0;
    series->get_Duration(&duration);
    for (LONG earlier = 0; duration > 0 && earlier < duration / kMinutesPerDay + 1; ++earlier) {
        date -= 1.0;
        result = pattern->GetOccurrence(date, occurrence);
        if (result != S_OK) continue;
        if (ReachesDay(*occurrence, lookupDate)) return S_OK;
        (*occurrence)->Release();
        *occurrence = nullptr;
        result = E_INVALIDARG;
    }
    return OccurrenceInDayList(series, lookupDate, occurrence) == S_OK ? S_OK : result;
}
