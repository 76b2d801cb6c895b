/*
 * Packs a plain series into one compact byte record and reads it back. The constructor from a
 * Series writes the fields in a fixed order, and unpack, stamp, ReadTexts and ReadAlarms must read
 * them in exactly that order, since the record carries no field names. Start, end, OID and
 * collection stay outside the record as members. Records that come from elsewhere enter through
 * FromRecord, which has decode read them whole first; the accessors afterwards parse the record
 * anew on each call and keep no decoded copy.
 */
#include "platform/pim/packed_series.h"

#include <algorithm>

#include "platform/base/text.h"
#include "platform/pim/record_io.h"

namespace device::pim {
namespace {

// The record: the small numbers and the file's modification and change
// times at fixed places, its inode and size in as few bytes as they need,
// then the texts (UTF-8) and the alarms. The times are the item's, beside it.
constexpr std::size_t kTimeOffset = 1 + 4 + 1 + 1;
// Bits of the record's first byte; an all-day item with notes whose UID names its file has 1 + 4 +
// 8 = 13.
constexpr std::uint8_t kAllDay = 1, kReminderSet = 2, kHasNotes = 4;
// The UID is the file's name without its ".ics", as most programs name
// their files; it is not written again.
constexpr std::uint8_t kUidNamesFile = 8;
constexpr std::string_view kFileSuffix = ".ics";

// A new member of Fields or Series must be packed too (or make the series
// not Packs), with the series cache's version raised: older caches lack it.
static_assert(sizeof(Fields) == 160 && sizeof(Series) == 408,
              "a packed series keeps every member of a plain series but its notes' text");

// Views into the record's own bytes, valid only while that buffer lives.
struct Texts {
    std::string_view name, uid, subject, location, categories;
};

std::uint8_t FlagsOf(std::string_view record) {
    return RecordReader(record).number<std::uint8_t>();
}

// Reads the texts of a record read from its start; `in` is left at the alarms.
Texts ReadTexts(RecordReader& in) {
    const std::uint8_t flags = in.number<std::uint8_t>();
    // Skips the rest of the fixed part: 6 bytes after the flags, then two 8-byte times, so the
    // inode starts at byte 23.
    in.bytes(kTimeOffset - 1 + 8 + 8);
    in.varint();
    in.varint();
    Texts texts;
    for (std::string_view* text :
         {&texts.name, &texts.uid, &texts.subject, &texts.location, &texts.categories})
        *text = in.shortTextView();
    // The stored UID is empty in this case and is cut from the name. A name shorter than the
    // suffix makes the length wrap, and substr then gives the whole name; decode refuses such a
    // record.
    if (flags & kUidNamesFile)
        texts.uid = texts.name.substr(0, texts.name.size() - kFileSuffix.size());
    return texts;
}

Texts TextsOf(std::string_view record) {
    RecordReader in(record);
    return ReadTexts(in);
}

// The alarms after the texts; nullopt when they are not well formed.
std::optional<std::vector<AlarmTrigger>> ReadAlarms(RecordReader& in) {
    std::vector<AlarmTrigger> alarms;
    const std::uint32_t count = in.shortCount();
    // Testing the reader in the loop keeps a damaged count from running on past the end of the
    // record.
    for (std::uint32_t i = 0; i < count && in.good(); ++i) {
        const auto anchor = in.number<std::uint8_t>();
        // Checked before the cast, so that no alarm gets an anchor outside the enumeration.
        if (anchor > static_cast<std::uint8_t>(AlarmTrigger::Anchor::kAbsolute))
            return std::nullopt;
        alarms.push_back({static_cast<AlarmTrigger::Anchor>(anchor), in.number<LocalSeconds>()});
    }
    if (!in.good()) return std::nullopt;
    return alarms;
}

}  // namespace

// Whatever is tested here has no place in the record and would come back from unpack as its
// default.
bool PackedSeries::Packs(const Series& series) {
    return !series.recurring && !series.recurrence && series.overrides.empty() &&
           series.deleted.empty() && !series.readOnly && !series.master.cancelled &&
           !series.sharesFile;
}

PackedSeries::PackedSeries(std::string_view record, std::uint16_t collection, std::uint32_t oid)
    : record_(std::make_unique_for_overwrite<char[]>(record.size())),
      size_(static_cast<std::uint32_t>(record.size())),
      oid_(oid),
      collection_(collection) {
    std::copy(record.begin(), record.end(), record_.get());
}

// An empty item must be copied as empty: allocating even zero bytes gives a non-null record_, and
// empty() would then be false.
PackedSeries::PackedSeries(const PackedSeries& other)
    : PackedSeries(other.empty() ? PackedSeries()
                                 : PackedSeries(other.record(), other.collection_, other.oid_)) {
    start_ = other.start_;
    end_ = other.end_;
    hasAlarms_ = other.hasAlarms_;
}

PackedSeries::PackedSeries(const Series& series, std::uint16_t collection)
    : oid_(series.oid), collection_(collection) {
    const Fields& fields = series.master;
    const std::string_view path = series.path;
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name. For "work/abc.ics" and
    // the UID "abc" the flag is set and an empty UID is written.
    const std::string_view name = path.substr(path.find_last_of('/') + 1);
    const bool uidNamesFile = name.ends_with(kFileSuffix) &&
                              name.substr(0, name.size() - kFileSuffix.size()) == series.uid;
    RecordWriter out;
    // notesInFile counts as well as the body, because an unpacked series has no body text and
    // would lose the flag when packed again.
    out.number(static_cast<std::uint8_t>(
        (fields.allDay ? kAllDay : 0) | (fields.reminderSet ? kReminderSet : 0) |
        (!fields.body.empty() || series.notesInFile ? kHasNotes : 0) |
        (uidNamesFile ? kUidNamesFile : 0)));
    out.number(static_cast<std::int32_t>(fields.reminderMinutes));
    out.number(static_cast<std::uint8_t>(fields.busyStatus));
    out.number(static_cast<std::uint8_t>(fields.sensitivity));
    out.number(series.stamp.modifiedNanoseconds);
    out.number(series.stamp.changedNanoseconds);
    out.varint(series.stamp.inode);
    out.varint(series.stamp.size);
    out.shortText(name);
    out.shortText(uidNamesFile ? std::string_view() : std::string_view(series.uid));
    for (const std::u16string* text : {&fields.subject, &fields.location, &fields.categories})
        out.shortText(ToUtf8(*text));
    out.shortCount(static_cast<std::uint32_t>(series.alarms.size()));
    for (const AlarmTrigger& alarm : series.alarms) {
        out.number(static_cast<std::uint8_t>(alarm.anchor));
        out.number(alarm.offset);
    }
    *this = PackedSeries(out.bytes(), collection, series.oid);
    start_ = fields.start;
    end_ = fields.end;
    hasAlarms_ = !series.alarms.empty();
}

std::optional<PackedSeries> PackedSeries::FromRecord(std::uint16_t collection, std::uint32_t oid,
                                                     LocalSeconds start, LocalSeconds end,
                                                     std::string_view record) {
    PackedSeries packed(record, collection, oid);
    packed.start_ = start;
    packed.end_ = end;
    if (!packed.decode()) return std::nullopt;
    return packed;
}

// Also sets hasAlarms_, which FromRecord is not given. Bytes left over after the alarms make the
// record invalid, just as missing ones do.
bool PackedSeries::decode() {
    RecordReader in(record());
    const Texts texts = ReadTexts(in);
    const std::optional<std::vector<AlarmTrigger>> alarms = ReadAlarms(in);
    hasAlarms_ = alarms && !alarms->empty();
    const bool uidNamesFile = (FlagsOf(record()) & kUidNamesFile) != 0;
    // A UID that names the file needs a name that ends as a file's does.
    return in.good() && alarms && in.atEnd() &&
           (!uidNamesFile || texts.name.ends_with(kFileSuffix));
}

Series PackedSeries::unpack(std::string_view collectionPath) const {
    RecordReader in(record());
    Series series;
    series.stamp = stamp();
    Fields& fields = series.master;
    fields.start = start_;
    fields.end = end_;
    const auto flags = in.number<std::uint8_t>();
    fields.allDay = (flags & kAllDay) != 0;
    fields.reminderSet = (flags & kReminderSet) != 0;
    series.notesInFile = (flags & kHasNotes) != 0;
    fields.reminderMinutes = in.number<std::int32_t>();
    fields.busyStatus = in.number<std::uint8_t>();
    fields.sensitivity = in.number<std::uint8_t>();
    // A second reader starts again at the first byte, because ReadTexts expects to skip the fixed
    // part itself.
    RecordReader rest(record());
    const Texts texts = ReadTexts(rest);
    series.path.reserve(collectionPath.size() + 1 + texts.name.size());
    series.path.append(collectionPath).append(1, '/').append(texts.name);
    series.uid = texts.uid;
    fields.subject = FromUtf8(texts.subject);
    fields.location = FromUtf8(texts.location);
    fields.categories = FromUtf8(texts.categories);
    series.alarms = ReadAlarms(rest).value_or(std::vector<AlarmTrigger>{});
    series.oid = oid_;
    return series;
}

// Jumps over the 1 + 4 + 1 + 1 = 7 bytes before the times, and so reads no text.
FileStamp PackedSeries::stamp() const {
    RecordReader in(record());
    in.bytes(kTimeOffset);
    FileStamp stamp;
    stamp.modifiedNanoseconds = in.number<std::int64_t>();
    stamp.changedNanoseconds = in.number<std::int64_t>();
    stamp.inode = in.varint();
    stamp.size = in.varint();
    return stamp;
}

bool PackedSeries::allDay() const { return (FlagsOf(record()) & kAllDay) != 0; }

// The view points into record_, so it must not outlive this item or an assignment to it.
std::string_view PackedSeries::name() const { return TextsOf(record()).name; }

std::string_view PackedSeries::uid() const { return TextsOf(record()).uid; }

std::string_view PackedSeries::categories() const { return TextsOf(record()).categories; }

std::vector<AlarmTrigger> PackedSeries::alarms() const {
    RecordReader in(record());
    // Called only to move the reader past the texts, whose lengths vary, to where the alarms
    // begin.
    ReadTexts(in);
    return ReadAlarms(in).value_or(std::vector<AlarmTrigger>{});
}

}  // namespace device::pim
