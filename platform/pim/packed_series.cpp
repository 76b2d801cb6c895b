#include "platform/pim/packed_series.h"

#include "platform/base/text.h"
#include "platform/pim/record_io.h"

namespace device::pim {
namespace {

// The record: the stamp, the times and the small numbers at fixed places,
// then the texts (UTF-8) and the alarms.
constexpr std::size_t kStampBytes = 8 + 8 + 8 + 8;
constexpr std::size_t kNameOffset = kStampBytes + 8 + 8 + 1 + 4 + 1 + 1;
constexpr std::uint8_t kAllDay = 1, kReminderSet = 2, kHasNotes = 4;

// A new member of Fields or Series must be packed too (or make the series
// not Packs), with the series cache's version raised: older caches lack it.
static_assert(sizeof(Fields) == 160 && sizeof(Series) == 408,
              "a packed series keeps every member of a plain series but its notes' text");

struct Texts {
    std::string_view name, uid, subject, location, categories;
};

// Reads the texts after the fixed part; `in` is left at the alarms.
Texts ReadTexts(RecordReader& in) {
    in.bytes(kNameOffset);
    Texts texts;
    for (std::string_view* text :
         {&texts.name, &texts.uid, &texts.subject, &texts.location, &texts.categories})
        *text = in.textView();
    return texts;
}

// The alarms after the texts; nullopt when they are not well formed.
std::optional<std::vector<AlarmTrigger>> ReadAlarms(RecordReader& in) {
    std::vector<AlarmTrigger> alarms;
    const auto count = in.number<std::uint32_t>();
    for (std::uint32_t i = 0; i < count && in.good(); ++i) {
        const auto anchor = in.number<std::uint8_t>();
        if (anchor > static_cast<std::uint8_t>(AlarmTrigger::Anchor::kAbsolute))
            return std::nullopt;
        alarms.push_back({static_cast<AlarmTrigger::Anchor>(anchor), in.number<LocalSeconds>()});
    }
    if (!in.good()) return std::nullopt;
    return alarms;
}

}  // namespace

bool PackedSeries::Packs(const Series& series) {
    return !series.recurring && !series.recurrence && series.overrides.empty() &&
           series.deleted.empty() && !series.readOnly && !series.master.cancelled;
}

PackedSeries::PackedSeries(const Series& series, std::uint16_t collection)
    : oid_(series.oid), collection_(collection) {
    const Fields& fields = series.master;
    RecordWriter out;
    out.number(series.stamp.modifiedNanoseconds);
    out.number(series.stamp.changedNanoseconds);
    out.number(series.stamp.inode);
    out.number(series.stamp.size);
    out.number(fields.start);
    out.number(fields.end);
    out.number(static_cast<std::uint8_t>(
        (fields.allDay ? kAllDay : 0) | (fields.reminderSet ? kReminderSet : 0) |
        (!fields.body.empty() || series.notesInFile ? kHasNotes : 0)));
    out.number(static_cast<std::int32_t>(fields.reminderMinutes));
    out.number(static_cast<std::uint8_t>(fields.busyStatus));
    out.number(static_cast<std::uint8_t>(fields.sensitivity));
    const std::string_view path = series.path;
    out.text(path.substr(path.find_last_of('/') + 1));
    out.text(series.uid);
    for (const std::u16string* text : {&fields.subject, &fields.location, &fields.categories})
        out.text(ToUtf8(*text));
    out.number(static_cast<std::uint32_t>(series.alarms.size()));
    for (const AlarmTrigger& alarm : series.alarms) {
        out.number(static_cast<std::uint8_t>(alarm.anchor));
        out.number(alarm.offset);
    }
    record_ = out.take();
    record_.shrink_to_fit();
    start_ = fields.start;
    end_ = fields.end;
    hasAlarms_ = !series.alarms.empty();
}

std::optional<PackedSeries> PackedSeries::FromRecord(std::uint16_t collection, std::uint32_t oid,
                                                     std::string record) {
    PackedSeries packed(std::move(record), collection, oid);
    if (!packed.decode()) return std::nullopt;
    return packed;
}

bool PackedSeries::decode() {
    RecordReader in(record_);
    in.bytes(kStampBytes);
    start_ = in.number<LocalSeconds>();
    end_ = in.number<LocalSeconds>();
    RecordReader rest(record_);
    ReadTexts(rest);
    const std::optional<std::vector<AlarmTrigger>> alarms = ReadAlarms(rest);
    hasAlarms_ = alarms && !alarms->empty();
    return in.good() && alarms && rest.atEnd();
}

Series PackedSeries::unpack(std::string_view collectionPath) const {
    RecordReader in(record_);
    Series series;
    series.stamp = stamp();
    Fields& fields = series.master;
    fields.start = start_;
    fields.end = end_;
    in.bytes(kStampBytes + 16);
    const auto flags = in.number<std::uint8_t>();
    fields.allDay = (flags & kAllDay) != 0;
    fields.reminderSet = (flags & kReminderSet) != 0;
    series.notesInFile = (flags & kHasNotes) != 0;
    fields.reminderMinutes = in.number<std::int32_t>();
    fields.busyStatus = in.number<std::uint8_t>();
    fields.sensitivity = in.number<std::uint8_t>();
    RecordReader rest(record_);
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

FileStamp PackedSeries::stamp() const {
    RecordReader in(record_);
    FileStamp stamp;
    stamp.modifiedNanoseconds = in.number<std::int64_t>();
    stamp.changedNanoseconds = in.number<std::int64_t>();
    stamp.inode = in.number<std::uint64_t>();
    stamp.size = in.number<std::uint64_t>();
    return stamp;
}

std::string_view PackedSeries::name() const {
    RecordReader in(record_);
    in.bytes(kNameOffset);
    return in.textView();
}

std::string_view PackedSeries::uid() const {
    RecordReader in(record_);
    return ReadTexts(in).uid;
}

std::string_view PackedSeries::categories() const {
    RecordReader in(record_);
    return ReadTexts(in).categories;
}

std::vector<AlarmTrigger> PackedSeries::alarms() const {
    RecordReader in(record_);
    ReadTexts(in);
    return ReadAlarms(in).value_or(std::vector<AlarmTrigger>{});
}

}  // namespace device::pim
