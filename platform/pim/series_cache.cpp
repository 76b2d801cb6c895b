#include "platform/pim/series_cache.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/pim/ical.h"
#include "platform/pim/vdir.h"

namespace device::pim {
namespace {

constexpr char kMagic[8] = {'P', 'L', 'C', 'N', 'S', 'E', 'R', 'S'};
constexpr std::uint32_t kVersion = 2;
constexpr std::size_t kHeaderBytes = sizeof kMagic + 4 + 8 + 8;  // magic, version, length, sum
// A cache larger than this is no cache of a person's calendar.
constexpr std::size_t kMaxCacheBytes = std::size_t{1} << 30;
constexpr std::size_t kMinRecordBytes = 4 + 4 + 24 + 4 * 5 + 16 + 2 + 12;

std::uint64_t Checksum(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

class Writer {
public:
    template <class Number>
    void number(Number value) {
        bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void text(std::string_view value) {
        number(static_cast<std::uint32_t>(value.size()));
        bytes_.append(value);
    }
    void text(std::u16string_view value) {
        number(static_cast<std::uint32_t>(value.size()));
        bytes_.append(reinterpret_cast<const char*>(value.data()), value.size() * 2);
    }
    // Overwrites a number written at `offset`.
    template <class Number>
    void patch(std::size_t offset, Number value) {
        std::memcpy(bytes_.data() + offset, &value, sizeof value);
    }
    std::size_t size() const { return bytes_.size(); }
    const std::string& bytes() const { return bytes_; }
    std::string take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

// Reads what Writer wrote; every read past the end fails the whole reader.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    template <class Number>
    Number number() {
        Number value{};
        if (take(sizeof value))
            std::memcpy(&value, bytes_.data() + at_ - sizeof value, sizeof value);
        return value;
    }
    std::string_view bytes(std::size_t count) {
        return take(count) ? bytes_.substr(at_ - count, count) : std::string_view();
    }
    std::string_view textView() { return bytes(number<std::uint32_t>()); }
    std::string text() { return std::string(textView()); }
    std::u16string wideText() {
        const auto length = number<std::uint32_t>();
        std::u16string value(take(std::size_t{length} * 2) ? length : 0, u'\0');
        if (!value.empty()) std::memcpy(value.data(), bytes_.data() + at_ - length * 2, length * 2);
        return value;
    }
    bool good() const { return good_; }
    bool atEnd() const { return at_ == bytes_.size(); }

private:
    bool take(std::size_t count) {
        good_ = good_ && count <= bytes_.size() - at_;
        if (good_) at_ += count;
        return good_;
    }
    std::string_view bytes_;
    std::size_t at_ = 0;
    bool good_ = true;
};

// A new member of Fields or Series must be kept here too (or make the
// series not Keeps), with kVersion raised: older caches lack it.
static_assert(sizeof(Fields) == 160 && sizeof(Series) == 400,
              "the series cache writes and reads every member of a plain series");

void WriteSeries(Writer& out, const Series& series) {
    out.text(series.path);
    out.number(series.stamp.modifiedNanoseconds);
    out.number(series.stamp.inode);
    out.number(series.stamp.size);
    out.text(series.uid);
    const Fields& fields = series.master;
    for (const std::u16string* text :
         {&fields.subject, &fields.location, &fields.body, &fields.categories})
        out.text(*text);
    out.number(fields.start);
    out.number(fields.end);
    out.number(static_cast<std::uint8_t>(fields.allDay));
    out.number(static_cast<std::uint8_t>(fields.reminderSet));
    out.number(static_cast<std::int32_t>(fields.reminderMinutes));
    out.number(static_cast<std::int32_t>(fields.busyStatus));
    out.number(static_cast<std::int32_t>(fields.sensitivity));
    out.number(static_cast<std::uint32_t>(series.alarms.size()));
    for (const AlarmTrigger& alarm : series.alarms) {
        out.number(static_cast<std::uint8_t>(alarm.anchor));
        out.number(alarm.offset);
    }
}

Series ReadOneSeries(Reader& in) {
    Series series;
    series.path = in.text();
    series.stamp.modifiedNanoseconds = in.number<std::int64_t>();
    series.stamp.inode = in.number<std::uint64_t>();
    series.stamp.size = in.number<std::uint64_t>();
    series.uid = in.text();
    Fields& fields = series.master;
    for (std::u16string* text :
         {&fields.subject, &fields.location, &fields.body, &fields.categories})
        *text = in.wideText();
    fields.start = in.number<LocalSeconds>();
    fields.end = in.number<LocalSeconds>();
    fields.allDay = in.number<std::uint8_t>() != 0;
    fields.reminderSet = in.number<std::uint8_t>() != 0;
    fields.reminderMinutes = in.number<std::int32_t>();
    fields.busyStatus = in.number<std::int32_t>();
    fields.sensitivity = in.number<std::int32_t>();
    const auto alarms = in.number<std::uint32_t>();
    for (std::uint32_t i = 0; i < alarms && in.good(); ++i) {
        AlarmTrigger alarm;
        alarm.anchor = static_cast<AlarmTrigger::Anchor>(in.number<std::uint8_t>());
        alarm.offset = in.number<LocalSeconds>();
        series.alarms.push_back(alarm);
    }
    return series;
}

// What makes kept series valid besides their files: the calendar they are
// of and the zone their local times are in.
void WriteOwner(Writer& out, const std::filesystem::path& root) {
    out.text(root.string());
    out.text(SystemZoneName());
}

// The part of a cache file after its header, when the header is ours and
// the checksum holds.
std::optional<std::string_view> Payload(std::string_view bytes) {
    if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    Reader header(bytes.substr(sizeof kMagic, kHeaderBytes - sizeof kMagic));
    const auto version = header.number<std::uint32_t>();
    const auto length = header.number<std::uint64_t>();
    const auto sum = header.number<std::uint64_t>();
    const std::string_view payload = bytes.substr(kHeaderBytes);
    if (version != kVersion || length != payload.size() || sum != Checksum(payload))
        return std::nullopt;
    return payload;
}

}  // namespace

SeriesCache::SeriesCache(const std::filesystem::path& file, const std::filesystem::path& root) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error || size > kMaxCacheBytes) return;
    std::ifstream stream(file, std::ios::binary);
    bytes_.resize(size);
    if (!stream.read(bytes_.data(), static_cast<std::streamsize>(size))) return;
    const std::optional<std::string_view> payload = Payload(bytes_);
    Writer owner;
    WriteOwner(owner, root);
    if (!payload || !payload->starts_with(owner.bytes())) return;
    // Only the records' bounds here: the reading threads decode them.
    Reader in(payload->substr(owner.bytes().size()));
    const auto count = in.number<std::uint64_t>();
    std::unordered_map<std::string_view, std::string_view> kept;
    kept.reserve(std::min<std::size_t>(count, payload->size() / kMinRecordBytes));
    for (std::uint64_t i = 0; i < count && in.good(); ++i) {
        const std::string_view record = in.bytes(in.number<std::uint32_t>());
        kept.emplace(Reader(record).textView(), record);
    }
    if (in.good() && in.atEnd()) kept_ = std::move(kept);
}

void SeriesCache::Write(const std::filesystem::path& file, const std::filesystem::path& root,
                        const Snapshot::SeriesList& series) {
    // One buffer for the whole file, its header and lengths filled in last.
    Writer out;
    for (char ch : kMagic) out.number(ch);
    out.number(kVersion);
    const std::size_t lengthAt = out.size();
    out.number(std::uint64_t{0});
    out.number(std::uint64_t{0});  // the checksum
    WriteOwner(out, root);
    std::uint64_t count = 0;
    for (const auto& item : series) count += Keeps(*item);
    out.number(count);
    for (const auto& item : series) {
        if (!Keeps(*item)) continue;
        const std::size_t recordAt = out.size();
        out.number(std::uint32_t{0});
        WriteSeries(out, *item);
        out.patch(recordAt, static_cast<std::uint32_t>(out.size() - recordAt - 4));
    }
    const std::string_view payload = std::string_view(out.bytes()).substr(kHeaderBytes);
    out.patch(lengthAt, static_cast<std::uint64_t>(payload.size()));
    out.patch(lengthAt + 8, Checksum(payload));
    ReplaceFile(file, out.take());
}

bool SeriesCache::Keeps(const Series& series) {
    return !series.recurring && !series.recurrence && series.overrides.empty() &&
           series.deleted.empty() && !series.readOnly;
}

std::optional<Series> SeriesCache::take(const std::filesystem::path& path) {
    const auto found = kept_.find(path.native());
    if (found == kept_.end()) return std::nullopt;
    Reader in(found->second);
    std::optional<Series> series = ReadOneSeries(in);
    const std::optional<FileStamp> stamp = StampOf(path);
    if (!in.good() || !in.atEnd() || !stamp || *stamp != series->stamp) return std::nullopt;
    ++taken_;
    return series;
}

}  // namespace device::pim
