#include "platform/pim/series_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "platform/pim/ical.h"
#include "platform/pim/record_io.h"
#include "platform/pim/vdir.h"

namespace device::pim {
namespace {

namespace fs = std::filesystem;

constexpr char kMagic[8] = {'P', 'L', 'C', 'N', 'S', 'E', 'R', 'S'};
constexpr std::uint32_t kVersion = 3;
// A cache larger than this is no cache of a person's calendar.
constexpr std::uint64_t kMaxCacheBytes = std::uint64_t{1} << 30;
// Nor is a longer text, or more collections.
constexpr std::uint32_t kMaxTextBytes = 1 << 20;
constexpr std::uint32_t kMaxCollections = 1 << 16;
constexpr std::uint64_t kFnvStart = 14695981039346656037ull;

std::uint64_t Checksum(std::string_view bytes, std::uint64_t hash = kFnvStart) {
    for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;  // FNV-1a
    return hash;
}

std::uint64_t InodeOf(const fs::path& file) {
    struct stat status {};
    return stat(file.c_str(), &status) == 0 ? static_cast<std::uint64_t>(status.st_ino) : 0;
}

// What makes kept series valid besides their files: the calendar they are
// of, the zone their local times are in and the file their OIDs come from
// (another one may give other OIDs).
void WriteOwner(RecordWriter& out, const fs::path& root, const fs::path& oidFile) {
    out.text(root.string());
    out.text(SystemZoneName());
    out.number(InodeOf(oidFile));
}

// Reads a cache file front to back without holding it in memory, summing
// what it reads; a read past the end or of a too long text fails it.
class CacheStream {
public:
    explicit CacheStream(const fs::path& file) : stream_(file, std::ios::binary) {}
    template <class Number>
    Number number() {
        Number value{};
        read(reinterpret_cast<char*>(&value), sizeof value);
        return value;
    }
    std::string text() {
        const auto length = number<std::uint32_t>();
        if (length > kMaxTextBytes || length > left_) good_ = false;
        std::string value(good_ ? length : 0, '\0');
        read(value.data(), value.size());
        return value;
    }
    // The header; false when it is not ours.
    bool header() {
        char magic[sizeof kMagic] = {};
        stream_.read(magic, sizeof magic);
        std::uint32_t version = 0;
        stream_.read(reinterpret_cast<char*>(&version), sizeof version);
        stream_.read(reinterpret_cast<char*>(&left_), sizeof left_);
        stream_.read(reinterpret_cast<char*>(&sum_), sizeof sum_);
        return stream_ && std::equal(magic, magic + sizeof magic, kMagic) && version == kVersion &&
               left_ <= kMaxCacheBytes;
    }
    bool good() const { return good_; }
    // Everything read, to the last byte of the payload, and the sum holds.
    bool whole() {
        return good_ && left_ == 0 && stream_.peek() == std::char_traits<char>::eof() &&
               hash_ == sum_;
    }

private:
    void read(char* into, std::size_t count) {
        good_ = good_ && count <= left_ && stream_.read(into, static_cast<std::streamsize>(count));
        if (!good_) return;
        left_ -= count;
        hash_ = Checksum({into, count}, hash_);
    }
    std::ifstream stream_;
    std::uint64_t left_ = 0, sum_ = 0, hash_ = kFnvStart;
    bool good_ = true;
};

// Writes a cache file: the header, then the payload as it comes, summed;
// finish() puts the payload's length and sum into the header.
class CacheSink {
public:
    explicit CacheSink(const fs::path& file) : stream_(file, std::ios::binary | std::ios::trunc) {
        stream_.write(kMagic, sizeof kMagic);
        number(kVersion);
        number(std::uint64_t{0});
        number(std::uint64_t{0});
        length_ = 0;
        hash_ = kFnvStart;
    }
    template <class Number>
    void number(Number value) {
        bytes({reinterpret_cast<const char*>(&value), sizeof value});
    }
    void text(std::string_view value) {
        number(static_cast<std::uint32_t>(value.size()));
        bytes(value);
    }
    void bytes(std::string_view value) {
        stream_.write(value.data(), static_cast<std::streamsize>(value.size()));
        length_ += value.size();
        hash_ = Checksum(value, hash_);
    }
    // False when the file could not be written whole.
    bool finish() {
        stream_.seekp(sizeof kMagic + sizeof kVersion);
        stream_.write(reinterpret_cast<const char*>(&length_), sizeof length_);
        stream_.write(reinterpret_cast<const char*>(&hash_), sizeof hash_);
        stream_.close();
        return !stream_.fail();
    }

private:
    std::ofstream stream_;
    std::uint64_t length_ = 0, hash_ = kFnvStart;
};

}  // namespace

std::optional<KeptIndex> ReadSeriesCache(const fs::path& file, const fs::path& root,
                                         const fs::path& oidFile) {
    CacheStream in(file);
    if (!in.header()) return std::nullopt;
    RecordWriter owner;
    WriteOwner(owner, root, oidFile);
    RecordReader expected(owner.bytes());
    if (in.text() != expected.textView() || in.text() != expected.textView() ||
        in.number<std::uint64_t>() != expected.number<std::uint64_t>() || !in.good())
        return std::nullopt;
    const auto collectionCount = in.number<std::uint32_t>();
    if (collectionCount > kMaxCollections) return std::nullopt;
    std::vector<std::string> collections;
    for (std::uint32_t i = 0; i < collectionCount && in.good(); ++i)
        collections.push_back(in.text());
    const auto packedCount = in.number<std::uint64_t>();
    std::vector<PackedSeries> items;
    for (std::uint64_t i = 0; i < packedCount && in.good(); ++i) {
        const auto collection = in.number<std::uint16_t>();
        const auto oid = in.number<std::uint32_t>();
        std::optional<PackedSeries> item = PackedSeries::FromRecord(collection, oid, in.text());
        if (!item || collection >= collections.size()) return std::nullopt;
        items.push_back(std::move(*item));
    }
    KeptIndex kept;
    const auto otherCount = in.number<std::uint64_t>();
    for (std::uint64_t i = 0; i < otherCount && in.good(); ++i) kept.others.push_back(in.text());
    if (!in.whole()) return std::nullopt;
    kept.packed = std::make_shared<const PackedList>(std::move(collections), std::move(items));
    return kept;
}

void WriteSeriesCache(const fs::path& file, const fs::path& root, const fs::path& oidFile,
                      const Snapshot& snapshot) {
    std::vector<std::string> collections;
    if (snapshot.packed()) collections = snapshot.packed()->collections();
    // The whole series that are plain are packed here, in the collection
    // of their directory.
    std::vector<PackedSeries> packedWhole;
    std::vector<std::string_view> others;
    for (const auto& series : snapshot.wholeSeries()) {
        if (!PackedSeries::Packs(*series)) {
            others.push_back(series->path);
            continue;
        }
        const std::string_view directory =
            std::string_view(series->path).substr(0, series->path.find_last_of('/'));
        auto collection = std::find(collections.begin(), collections.end(), directory);
        if (collection == collections.end()) {
            if (collections.size() >= kMaxCollections) continue;
            collection = collections.insert(collections.end(), std::string(directory));
        }
        packedWhole.emplace_back(*series,
                                 static_cast<std::uint16_t>(collection - collections.begin()));
    }
    // Written as it goes, to a file of its own renamed over the old one
    // when whole: a large calendar's cache is never all in memory.
    const fs::path scratch = fs::path(file).concat(".new");
    CacheSink out(scratch);
    RecordWriter owner;
    WriteOwner(owner, root, oidFile);
    out.bytes(owner.bytes());
    out.number(static_cast<std::uint32_t>(collections.size()));
    for (const std::string& collection : collections) out.text(collection);
    std::uint64_t count = packedWhole.size();
    snapshot.forEachPacked([&](std::uint32_t, const PackedSeries&) { ++count; });
    out.number(count);
    const auto writeItem = [&](const PackedSeries& item) {
        out.number(item.collection());
        out.number(item.oid());
        out.text(item.record());
    };
    snapshot.forEachPacked([&](std::uint32_t, const PackedSeries& item) { writeItem(item); });
    for (const PackedSeries& item : packedWhole) writeItem(item);
    out.number(static_cast<std::uint64_t>(others.size()));
    for (std::string_view path : others) out.text(path);
    std::error_code error;
    if (out.finish())
        fs::rename(scratch, file, error);
    else
        fs::remove(scratch, error);
}

}  // namespace device::pim
