// The benchmarks' calendar: events over the ten years 2020..2029, 200 of
// them recurring series, the rest one-off, all in the category "Work".
// The series repeat by ten rules in turn: every third day, Mondays and
// Thursdays, the 12th of each month, a counted daily run, a yearly all-day
// day, a daily series running for ever, every other Tuesday until an end,
// the first Monday of the month counted, the last weekday of the month, and
// the last Sunday of March. Every second timed series has its first
// occurrence deleted, every fourth its first occurrence moved an hour later.
// That is the calendar of mostly one-off events (CalendarShape::OneOffs);
// the other shape, of many short series (CalendarShape::ShortSeries), makes
// one of the one-off events in four a short counted series instead (three
// to six occurrences: a course, a week of visits), as a calendar fed by
// invitations has them.
// Written once per size into a fresh temporary device folder (removed at
// the end), which becomes PELLUCAN_HOME with the calendar as
// PELLUCAN_CALENDAR. A smoke run's calendar is the first 1 000 of the
// 10 000 events, with the 20 series among them: one event in 50 is a series
// in both, so that every event a benchmark names is the same.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "bench/run_size.h"
#include "tests/support/temporary_folder.h"

namespace bench {

enum class CalendarShape { OneOffs, ShortSeries };

inline const char* ShapeName(CalendarShape shape) {
    return shape == CalendarShape::OneOffs ? "one-offs" : "short-series";
}

inline int GeneratedEvents() { return Sized(10000, 1000); }
inline int GeneratedSeries() { return Sized(200, 20); }

inline std::string Stamp(int year, int month, int day, int hour) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d0000", year, month, day, hour);
    return text;
}

inline std::string DateStamp(int year, int month, int day) {
    return Stamp(year, month, day, 0).substr(0, 8);
}

inline std::string Vevent(const std::string& uid, const std::string& body) {
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20200101T000000Z\r\n" + body +
           "END:VEVENT\r\n";
}

// Which of the series rules event `i` follows, or -1 for a one-off event.
inline int SeriesRule(int i, int events) {
    const int every = events / GeneratedSeries();
    return i % every == 0 ? i / every % 10 : -1;
}

// The rule of a short series, or null for a one-off event.
inline const char* ShortRule(int i, CalendarShape shape) {
    static const char* kShortRules[] = {"FREQ=WEEKLY;COUNT=4", "FREQ=DAILY;COUNT=5",
                                        "FREQ=WEEKLY;BYDAY=MO,WE,FR;COUNT=6",
                                        "FREQ=MONTHLY;COUNT=3"};
    if (shape != CalendarShape::ShortSeries || i % 4 != 1) return nullptr;
    return kShortRules[i / 4 % 4];
}

inline void WriteEvent(const std::filesystem::path& calendar, int i, int events,
                       CalendarShape shape = CalendarShape::OneOffs) {
    static const char* kRules[] = {"FREQ=DAILY;INTERVAL=3",
                                   "FREQ=WEEKLY;BYDAY=MO,TH",
                                   "FREQ=MONTHLY;BYMONTHDAY=12",
                                   "FREQ=DAILY;COUNT=30",
                                   "FREQ=YEARLY",
                                   "FREQ=DAILY",
                                   "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU;UNTIL=20281231T230000Z",
                                   "FREQ=MONTHLY;BYDAY=1MO;COUNT=24",
                                   "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1",
                                   "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU"};
    const int year = 2020 + i % 10, month = 1 + i / 10 % 12, day = 1 + i / 120 % 28;
    const int hour = 8 + i % 10;
    const int rule = SeriesRule(i, events);
    const bool allDay = rule == 4;
    const std::string zone = "TZID=Europe/Berlin:";
    const auto time = [&](int d, int h) {
        return allDay ? "VALUE=DATE:" + DateStamp(year, month, d) : zone + Stamp(year, month, d, h);
    };
    std::string body = "DTSTART;" + time(day, hour) + "\r\nDTEND;" +
                       (allDay ? time(day + 1, 0) : time(day, hour + 1)) + "\r\nSUMMARY:Event " +
                       std::to_string(i) + "\r\nLOCATION:Room " + std::to_string(i % 40) +
                       "\r\nDESCRIPTION:Agenda of event " + std::to_string(i) +
                       "\r\nCATEGORIES:Work\r\n";
    const int series = rule >= 0 ? i / (events / GeneratedSeries()) : 0;
    if (rule >= 0) {
        body += std::string("RRULE:") + kRules[rule] + "\r\n";
        if (series % 2 == 0 && !allDay) body += "EXDATE;" + time(day, hour) + "\r\n";
    } else if (const char* shortRule = ShortRule(i, shape)) {
        body += std::string("RRULE:") + shortRule + "\r\n";
    }
    const std::string uid = "e" + std::to_string(i);
    std::string text =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n" + Vevent(uid, body);
    if (rule >= 0 && !allDay && series % 4 == 1)
        text +=
            Vevent(uid, "RECURRENCE-ID;" + time(day, hour) + "\r\nDTSTART;" + time(day, hour + 1) +
                            "\r\nDTEND;" + time(day, hour + 2) + "\r\nSUMMARY:Moved\r\n");
    std::ofstream(calendar / (uid + ".ics")) << text << "END:VCALENDAR\r\n";
}

inline void WriteCalendar(const std::filesystem::path& calendar, int events,
                          CalendarShape shape = CalendarShape::OneOffs) {
    std::filesystem::create_directories(calendar);
    for (int i = 0; i < events; ++i) WriteEvent(calendar, i, events, shape);
}

// The benchmark's device folder, removed when the benchmark program ends:
// whatever runs on it must be made after it, so that it goes first.
inline const std::filesystem::path& BenchDeviceFolder() {
    static const testdevice::TemporaryFolder device("pellucan-bench");
    return device.path();
}

// The calendar of that many events and that shape, made the store's calendar.
inline const std::filesystem::path& GeneratedCalendar(
    int events = GeneratedEvents(), CalendarShape shape = CalendarShape::OneOffs) {
    static std::map<std::pair<int, CalendarShape>, std::filesystem::path> calendars;
    const std::filesystem::path& home = BenchDeviceFolder();
    auto [slot, added] = calendars.try_emplace({events, shape});
    if (added) {
        std::string name = events == GeneratedEvents() ? std::string("calendar")
                                                       : "calendar-" + std::to_string(events);
        if (shape != CalendarShape::OneOffs) name += std::string("-") + ShapeName(shape);
        slot->second = home / name;
        WriteCalendar(slot->second, events, shape);
    }
    setenv("PELLUCAN_HOME", home.c_str(), 1);
    setenv("PELLUCAN_CALENDAR", slot->second.c_str(), 1);
    return slot->second;
}

}  // namespace bench
