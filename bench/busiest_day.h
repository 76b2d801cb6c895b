// The generated calendar's busiest day: the day of the ten years that the
// most appointments touch, found in one pass over their occurrences.
#pragma once

#include <algorithm>
#include <map>
#include <string>

#include "core/store_connection.h"
#include "platform/locale/locale.h"
#include "platform/pim/pim.h"

namespace bench {

struct BusiestDay {
    int year = 0, month = 0, day = 0, count = 0;
};

// With the store open on the generated calendar.
inline BusiestDay FindBusiestDay() {
    IPOutlookItemCollection* items = nullptr;
    StoreConnection.calendarFolder->get_Items(&items);
    items->put_IncludeRecurrences(VARIANT_TRUE);
    // Occurrences are listed one by one only within a restriction: one walk
    // of them (Find and FindNext), counting each day they touch.
    const std::u16string first = device::FormatShortDate({2020, 1, 0, 1, 0, 0, 0, 0});
    const std::u16string last = device::FormatShortDate({2029, 12, 0, 31, 0, 0, 0, 0});
    BSTR years = SysAllocString((u"[End] >= " + first + u" AND [Start] <= " + last).c_str());
    std::map<LONG, int> perDay;
    IDispatch* item = nullptr;
    for (items->Find(years, &item); item; items->FindNext(&item)) {
        auto* appointment = static_cast<IAppointment*>(item);
        DATE start = 0;
        DATE end = 0;
        appointment->get_Start(&start);
        appointment->get_End(&end);
        appointment->Release();
        for (LONG day = static_cast<LONG>(start); day <= static_cast<LONG>(end); ++day)
            ++perDay[day];
    }
    SysFreeString(years);
    items->Release();
    const auto busiest = std::max_element(perDay.begin(), perDay.end(),
                                          [](auto& a, auto& b) { return a.second < b.second; });
    SYSTEMTIME date{};
    VariantTimeToSystemTime(busiest->first, &date);
    return {date.wYear, date.wMonth, date.wDay, busiest->second};
}

}  // namespace bench
