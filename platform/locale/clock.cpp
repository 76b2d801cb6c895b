// The local clock, and the test clock that replaces it.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/locale/civil.h"
#include "platform/locale/locale.h"

namespace device {
namespace {

// Answers the local time either from the system or from a test clock that, once set, takes
// precedence. Times are handled as one count of local milliseconds, so adding elapsed time carries
// into days, months and years through the civil day functions. One process-wide TestClock holds
// the setting; GetLocalTime and SetTestLocalTime both take its lock before they touch it.
constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

// A local time as milliseconds from 1 January 1970 00:00 local time.
std::int64_t LocalMilliseconds(const SYSTEMTIME& time) {
    // The weekday field is not read, so callers may leave it unset.
    return civil::DaysFromCivil(time.wYear, time.wMonth, time.wDay) * kMillisecondsPerDay +
           ((time.wHour * 60 + time.wMinute) * 60 + time.wSecond) * 1000LL + time.wMilliseconds;
}

SYSTEMTIME FromLocalMilliseconds(std::int64_t milliseconds) {
    std::int64_t days = milliseconds / kMillisecondsPerDay;
    std::int64_t ofDay = milliseconds % kMillisecondsPerDay;
    // Division truncates towards zero, so times before 1970 need a step down to keep the time of
    // day positive: -1 ms gives day 0 and -1, corrected to day -1 and 86,399,999, which is 31
    // December 1969 23:59:59.999.
    if (ofDay < 0) {
        ofDay += kMillisecondsPerDay;
        --days;
    }
    const civil::Date date = civil::CivilFromDays(days);
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(date.year);
    time.wMonth = static_cast<WORD>(date.month);
    time.wDay = static_cast<WORD>(date.day);
    time.wDayOfWeek = static_cast<WORD>(civil::WeekdayOf(days));
    time.wHour = static_cast<WORD>(ofDay / 3'600'000);
    time.wMinute = static_cast<WORD>(ofDay / 60'000 % 60);
    time.wSecond = static_cast<WORD>(ofDay / 1000 % 60);
    time.wMilliseconds = static_cast<WORD>(ofDay % 1000);
    return time;
}

// PELLUCAN_TEST_TIME=YYYY-MM-DDTHH:MM:SS
std::optional<SYSTEMTIME> TimeFromEnvironment() {
    const char* value = std::getenv("PELLUCAN_TEST_TIME");
    if (!value) return std::nullopt;
    int year, month, day, hour, minute, second;
    char end;
    // The final %c catches trailing text: a value that ends after the seconds converts 6 items,
    // and one more character makes it 7 and is refused. The checks below for negative values are
    // needed because %2d also accepts a sign.
    if (std::sscanf(value, "%4d-%2d-%2dT%2d:%2d:%2d%c", &year, &month, &day, &hour, &minute,
                    &second, &end) != 6 ||
        year < 1601 || year > 9999 || !civil::IsValid(year, month, day) || hour > 23 ||
        minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    return time;
}

// The test clock: a local time and the moment it was set.
struct TestClock {
    std::mutex lock;  // guards the two fields below
    std::optional<std::int64_t> setTo;
    std::chrono::steady_clock::time_point setAt;

    // Runs without the lock, since it is called only while the static in Clock() is initialised,
    // which the language lets one thread do while others wait.
    TestClock() {
        if (auto time = TimeFromEnvironment()) set(&*time);
    }
    // Once the clock is shared, the caller must hold the lock, as for now().
    void set(const SYSTEMTIME* time) {
        if (time)
            setTo = LocalMilliseconds(*time);
        else
            setTo.reset();
        setAt = std::chrono::steady_clock::now();
    }
    std::optional<SYSTEMTIME> now() {
        if (!setTo) return std::nullopt;
        // The steady clock measures the elapsed time, so changes to the system time do not move
        // the test clock. Set to 23:59:59, it answers 00:00:01 of the next day two seconds later,
        // with that day's weekday.
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - setAt);
        return FromLocalMilliseconds(*setTo + elapsed.count());
    }
};

TestClock& Clock() {
    // Built on first use, so the environment variable is read once and later changes to it have no
    // effect.
    static TestClock clock;
    return clock;
}

SYSTEMTIME SystemLocalTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(local.tm_year + 1900);
    time.wMonth = static_cast<WORD>(local.tm_mon + 1);
    time.wDay = static_cast<WORD>(local.tm_mday);
    time.wDayOfWeek = static_cast<WORD>(local.tm_wday);
    time.wHour = static_cast<WORD>(local.tm_hour);
    time.wMinute = static_cast<WORD>(local.tm_min);
    time.wSecond = static_cast<WORD>(std::min(local.tm_sec, 59));  // a leap second
    time.wMilliseconds = static_cast<WORD>(now.tv_nsec / 1'000'000);
    return time;
}

}  // namespace

void SetTestLocalTime(const SYSTEMTIME* time) {
    TestClock& clock = Clock();
    std::lock_guard guard(clock.lock);
    clock.set(time);
}

}  // namespace device

void GetLocalTime(SYSTEMTIME* time) {
    if (!time) return;
    device::TestClock& clock = device::Clock();
    std::optional<SYSTEMTIME> test;
    {
        // The lock covers only the test clock; the system time is read after it is released.
        std::lock_guard guard(clock.lock);
        test = clock.now();
    }
    *time = test ? *test : device::SystemLocalTime();
}
