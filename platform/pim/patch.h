// Edits of a file's text: the lines of the properties an edit changes are
// replaced, new changed occurrences are added beside their series, deleted
// occurrences become EXDATEs; every other line stays as it was.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pim/series.h"

namespace device::pim {

// The fields an edit changes.
enum FieldMask : std::uint32_t {
    kSubjectField = 1,
    kLocationField = 2,
    kBodyField = 4,
    kCategoriesField = 8,
    kTimesField = 16,  // start, end and all-day
    kReminderField = 32,
    kBusyField = 64,
    kSensitivityField = 128,
    kAllFields = 255,
    kRepetitionField = 256,  // the pattern, in conflicts only
};

// The fields (FieldMask bits) that differ.
std::uint32_t ChangedFields(const Fields& before, const Fields& after);

// What a save does with fields that another program changed too, since
// the file held what the edit began from.
enum class OnConflict {
    kAsk,         // writes nothing and names those fields
    kKeepMine,    // the edit's values win
    kKeepTheirs,  // the other program's values stay; the edit's other fields are written
};

struct Edit {
    bool occurrence = false;  // a single occurrence of the series
    LocalSeconds originalStart = 0;
    Fields fields;
    std::uint32_t changed = 0;  // FieldMask bits
    std::optional<Pattern> pattern;
    // Removes the repetition with its changed and deleted occurrences; with
    // a pattern, that pattern then replaces it.
    bool clearPattern = false;
    // The series as the user began the edit from it (null: as the file is now).
    std::shared_ptr<const Series> since;
    OnConflict onConflict = OnConflict::kAsk;
};

// The fields of the edit that another program changed in the file too (from
// `since` to `now`), each side to another value; 0 when there are none.
std::uint32_t ConflictingFields(const Series& since, const Series& now, const Edit& edit);

// The file's text after the edit; nullopt when the file lacks the event.
// `ownAddresses` are the user's: an event someone else organises keeps its
// SEQUENCE, which is the organiser's to raise.
std::optional<std::string> PatchedText(const std::string& text, const Series& base,
                                       const Edit& edit,
                                       const std::vector<std::string>& ownAddresses);
std::optional<std::string> WithoutOccurrence(const std::string& text, const Series& base,
                                             LocalSeconds originalStart,
                                             const std::vector<std::string>& ownAddresses);

// A new appointment of its own named `uid`, copied from the file: its
// one-off appointment, or one occurrence of its series (that occurrence's
// changed event when it has one, else the series' event without its
// repetition), with the edit's fields written as PatchedText writes them.
// Every other line (attendees, attachments, alarms, other programs'
// properties, the form of its times) stays as the file has it; it is dated
// now and its SEQUENCE starts afresh. Nullopt when the file lacks the event.
std::optional<std::string> CopiedText(const std::string& text, const Series& base,
                                      std::optional<LocalSeconds> occurrence,
                                      const std::string& uid, const Edit& edit);

}  // namespace device::pim
