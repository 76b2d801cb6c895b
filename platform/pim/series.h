// What the store knows of one series of the calendar (or single
// appointment) with its changed occurrences, as a file holds it (mostly
// one series a file, but a file may hold several UIDs), as plain values that every
// thread may read. Built by ReadSeries (calendar_file.h); expanded into
// occurrences by Recurrence (recurrence.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pim/local_time.h"

namespace device::pim {

class Recurrence;

// The content of an appointment that the interfaces read and write.
struct Fields {
    std::u16string subject, location, body, categories;  // categories as "A, B"
    LocalSeconds start = kNoDate;
    LocalSeconds end = kNoDate;  // an all-day item's end is the midnight after its last day
    bool allDay = false;
    bool reminderSet = false;
    // STATUS:CANCELLED: shown, but never busy, and its reminders never ring
    // (never packed, see PackedSeries::Packs).
    bool cancelled = false;
    int reminderMinutes = 15;
    int busyStatus = 2;   // OlBusyStatus
    int sensitivity = 0;  // OlSensitivity
    bool operator==(const Fields&) const = default;
};

// The repeat rule as a form offers it (OlRecurrenceType and friends).
struct Pattern {
    int type = 1;  // olRecursWeekly
    int interval = 1;
    int dayOfWeekMask = 0;  // OlDaysOfWeek bits
    int dayOfMonth = 0;
    int monthOfYear = 0;
    int instance = 0;          // 1..4, 5 = last
    int occurrences = 0;       // 0: not by count
    LocalSeconds endDate = 0;  // 0: not by date (a local midnight otherwise)
    bool operator==(const Pattern&) const = default;
};

// When a displayed or audible VALARM of an event rings: seconds from the
// event's start or end, or an absolute local time.
struct AlarmTrigger {
    enum class Anchor : std::uint8_t { kStart, kEnd, kAbsolute };
    Anchor anchor = Anchor::kStart;
    LocalSeconds offset = 0;  // the local time itself for kAbsolute
    bool operator==(const AlarmTrigger&) const = default;
};

// A changed occurrence (RECURRENCE-ID) of a series.
struct Override {
    LocalSeconds originalStart;  // the occurrence it replaces
    Fields fields;
    std::vector<AlarmTrigger> alarms;  // its own: a changed occurrence replaces the event's
    // RANGE=THISANDFUTURE: the change holds for every later occurrence too.
    bool thisAndFuture = false;
};

// Identity of a file's version on disk.
struct FileStamp {
    std::int64_t modifiedNanoseconds = 0;
    // A tool may put the modification time back after an edit (touch -r);
    // the change time it cannot.
    std::int64_t changedNanoseconds = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    bool operator==(const FileStamp&) const = default;
};

struct Series {
    // The file's path, as text: a path object keeps each of its parts as
    // well, several times the memory of the text for every series.
    std::string path;
    std::string uid;
    FileStamp stamp;
    std::uint32_t oid = 0;
    Fields master;
    std::vector<AlarmTrigger> alarms;  // of the master event
    bool recurring = false;
    Pattern pattern;
    std::vector<LocalSeconds> deleted;       // EXDATEs, as local starts
    std::vector<Override> overrides;         // by originalStart
    std::shared_ptr<Recurrence> recurrence;  // null for a single appointment
    // A file libical could not read cleanly is shown but never rewritten.
    bool readOnly = false;
    // The index keeps a plain appointment's notes in its file only
    // (packed_series.h): master.body is empty, and they are read when asked for.
    bool notesInFile = false;
    // The file holds other series (other UIDs) too: a write of this one
    // keeps their lines, and it is never packed.
    bool sharesFile = false;

    const Override* overrideAt(LocalSeconds originalStart) const;
};

}  // namespace device::pim
