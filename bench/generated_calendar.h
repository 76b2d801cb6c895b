// The benchmarks' calendar: 10 000 events over the ten years 2020..2029, 200
// of them recurring series (every third day, Mondays and Thursdays, the 12th
// of each month), every second series with its first occurrence deleted and
// every fourth with it moved an hour later; all in the category "Work".
// Written once into a fresh temporary device folder (removed at the end), which becomes
// PELLUCAN_HOME with the calendar as PELLUCAN_CALENDAR.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temporary_folder.h"

namespace bench {

inline std::string Stamp(int year, int month, int day, int hour) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d0000", year, month, day, hour);
    return text;
}

inline std::string Vevent(const std::string& uid, const std::string& body) {
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20200101T000000Z\r\n" + body +
           "END:VEVENT\r\n";
}

inline void WriteEvent(const std::filesystem::path& calendar, int i) {
    static const char* kRules[] = {"FREQ=DAILY;INTERVAL=3", "FREQ=WEEKLY;BYDAY=MO,TH",
                                   "FREQ=MONTHLY;BYMONTHDAY=12"};
    const int year = 2020 + i % 10, month = 1 + i / 10 % 12, day = 1 + i / 120 % 28;
    const int hour = 8 + i % 10;
    const std::string zone = "TZID=Europe/Berlin:";
    std::string body = "DTSTART;" + zone + Stamp(year, month, day, hour) + "\r\nDTEND;" + zone +
                       Stamp(year, month, day, hour + 1) + "\r\nSUMMARY:Event " +
                       std::to_string(i) + "\r\nCATEGORIES:Work\r\n";
    if (i % 50 == 0) {
        body += std::string("RRULE:") + kRules[i / 50 % 3] + "\r\n";
        if (i % 100 == 0) body += "EXDATE;" + zone + Stamp(year, month, day, hour) + "\r\n";
    }
    const std::string uid = "e" + std::to_string(i);
    std::string text =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n" + Vevent(uid, body);
    if (i % 200 == 50)
        text +=
            Vevent(uid, "RECURRENCE-ID;" + zone + Stamp(year, month, day, hour) + "\r\nDTSTART;" +
                            zone + Stamp(year, month, day, hour + 1) + "\r\nDTEND;" + zone +
                            Stamp(year, month, day, hour + 2) + "\r\nSUMMARY:Moved\r\n");
    std::ofstream(calendar / (uid + ".ics")) << text << "END:VCALENDAR\r\n";
}

inline const std::filesystem::path& GeneratedCalendar() {
    static const std::filesystem::path folder = [] {
        // Removed when the benchmark program ends.
        static const testdevice::TemporaryFolder device("pellucan-bench");
        const std::filesystem::path& home = device.path();
        const std::filesystem::path calendar = home / "calendar";
        std::filesystem::create_directories(calendar);
        setenv("PELLUCAN_HOME", home.c_str(), 1);
        setenv("PELLUCAN_CALENDAR", calendar.c_str(), 1);
        for (int i = 0; i < 10000; ++i) WriteEvent(calendar, i);
        return calendar;
    }();
    return folder;
}

}  // namespace bench
