// The texts of the appointment form in the user's locale: times, dates and
// spans, the repetition in words, the reminder, the status and the
// sensitivity.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/form/form_model.h"

namespace device::pim {

std::u16string NumberText(long long value);
SYSTEMTIME SystemTimeOfDay(LocalSeconds time);  // the date with its weekday, no time
std::u16string TimeText(LocalSeconds time);     // "9:30 AM" or "09:30"
// The minutes after midnight of a typed time: "9:30", "09:30", "9:30 pm",
// "9 AM", "21.30"; none for a text that is no time of day.
std::optional<int> ParseTimeOfDay(std::u16string_view text);
std::u16string ShortDateText(LocalSeconds time);            // the locale's short date
std::u16string LongDateText(LocalSeconds time);             // with the weekday
std::u16string WeekdayName(int weekday, bool abbreviated);  // 0 = Sunday; English
std::u16string MonthName(int month);                        // 1 = January; English
std::u16string DayAndMonthText(int day, int month);         // "14 March" or "March 14"
// Two lines: the day or days, then the times or "All day".
std::u16string SpanText(const Fields& fields);
std::u16string RepetitionText(const FormContent& content);
// The place and weekdays of a pattern's n-th weekday: "The second Tuesday",
// "The last Mon, Tue, Wed, Thu or Fri".
std::u16string NthText(const Pattern& pattern);
// The Occurs list's text of a preset at that start.
std::u16string OccursText(Occurs occurs, LocalSeconds start);
std::u16string ReminderText(const Fields& fields);  // "15 minutes before", "None"
std::u16string BusyStatusText(int status);
std::u16string SensitivityText(int sensitivity);
// Reminder lengths as the form offers them: a count of a unit.
struct ReminderLength {
    int count;
    int unit;  // index into ReminderUnits()
};
const std::vector<std::u16string>& ReminderUnits();  // minutes, hours, days, weeks
int ReminderUnitMinutes(int unit);
ReminderLength ReminderLengthOf(int minutes);

}  // namespace device::pim
