// Edits of a file's text: the lines of the properties an edit changes are
// replaced, new changed occurrences are added beside their series, deleted
// occurrences become EXDATEs; every other line stays as it was.
#pragma once

#include <memory>
#include <optional>
#include <string>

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
std::optional<std::string> PatchedText(const std::string& text, const Series& base,
                                       const Edit& edit);
std::optional<std::string> WithoutOccurrence(const std::string& text, const Series& base,
                                             LocalSeconds originalStart);

}  // namespace device::pim
