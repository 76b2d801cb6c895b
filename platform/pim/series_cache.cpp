#include "platform/pim/series_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <unordered_set>

#include "platform/base/paths.h"
#include "platform/pim/ical.h"
#include "platform/pim/record_io.h"
#include "platform/pim/vdir.h"

namespace device::pim {
namespace {

namespace fs = std::filesystem;

constexpr char kMagic[8] = {'P', 'L', 'C', 'N', 'S', 'E', 'R', 'S'};
constexpr std::uint32_t kVersion = 7;
// A cache larger than this is no cache of a person's calendar.
constexpr std::uint64_t kMaxCacheBytes = std::uint64_t{1} << 30;
// Nor is a longer text, or more collections.
constexpr std::uint32_t kMaxTextBytes = 1 << 20;
constexpr std::uint32_t kMaxCollections = 1 << 16;
// A packed item's collection, OID, times and record length at least.
constexpr std::uint64_t kLeastItemBytes = 2 + 4 + 8 + 8 + 4;

// A sum of the payload against damage, over 64-bit words (with the last
// few bytes as one word more), so that a large cache is summed fast.
class Checksum {
public:
    // An unfinished word is carried over to the next call, so only the bytes count, not how they
    // were split: 4 bytes and then 8 make one full word and leave 4 waiting. The writer adds field
    // by field and the reader in large blocks, yet both get the same sum.
    void add(std::string_view bytes) {
        while (!bytes.empty()) {
            const std::size_t take = std::min(bytes.size(), sizeof word_ - filled_);
            std::memcpy(word_ + filled_, bytes.data(), take);
            filled_ += take;
            bytes.remove_prefix(take);
            if (filled_ == sizeof word_) mix();
        }
    }
    std::uint64_t value() const {
        // The tail is padded and mixed in a copy, so that asking for the value does not disturb a
        // sum still being added to.
        Checksum last = *this;
        if (last.filled_ > 0) {
            std::memset(last.word_ + last.filled_, 0, sizeof word_ - last.filled_);
            last.mix();
        }
        return last.hash_ ^ length_;
    }

private:
    void mix() {
        std::uint64_t value = 0;
        std::memcpy(&value, word_, sizeof value);
        // The multiplication carries changes only towards the higher bits; the shift after it
        // brings them back down to the lower ones.
        hash_ = (hash_ ^ value) * 0x9E3779B97F4A7C15ull;
        hash_ ^= hash_ >> 29;
        length_ += filled_;
        filled_ = 0;
    }
    char word_[8] = {};
    // Bytes waiting in word_; below 8 between calls, as a full word is mixed at once.
    std::size_t filled_ = 0;
    std::uint64_t hash_ = 14695981039346656037ull, length_ = 0;
};

std::uint64_t InodeOf(const fs::path& file) {
    struct stat status {};
    return stat(file.c_str(), &status) == 0 ? static_cast<std::uint64_t>(status.st_ino) : 0;
}

// The owner as the cache writes it: two texts, then four numbers.
void WriteOwner(RecordWriter& out, const CacheOwner& owner) {
    out.text(owner.root.string());
    out.text(SystemZoneName());
    out.number(InodeOf(owner.oidFile));
    // A missing rules file is written as an all-zero stamp, so it still matches as long as it
    // stays missing.
    const FileStamp rules = StampOf(owner.zoneRules).value_or(FileStamp{});
    out.number(static_cast<std::uint64_t>(rules.modifiedNanoseconds));
    out.number(rules.inode);
    out.number(rules.size);
}

// Reads a cache file front to back through a buffer, never holding it
// whole, and sums the payload; a read past the payload's end, a too long
// text or a short file fails it.
class CacheStream {
public:
    explicit CacheStream(const fs::path& file)
        : fd_(open(file.c_str(), O_RDONLY | O_CLOEXEC)), buffer_(kBufferBytes) {}
    ~CacheStream() {
        if (fd_ >= 0) close(fd_);
    }
    CacheStream(const CacheStream&) = delete;
    CacheStream& operator=(const CacheStream&) = delete;

    // The header; false when it is not ours.
    bool header() {
        char magic[sizeof kMagic] = {};
        std::uint32_t version = 0;
        const bool read = fd_ >= 0 && whole(magic, sizeof magic) &&
                          whole(&version, sizeof version) && whole(&unread_, sizeof unread_) &&
                          whole(&sum_, sizeof sum_);
        good_ = read && std::equal(magic, magic + sizeof magic, kMagic) && version == kVersion &&
                unread_ <= kMaxCacheBytes;
        return good_;
    }
    template <class Number>
    Number number() {
        Number value{};
        take(&value, sizeof value);
        return value;
    }
    std::string text() {
        const auto length = number<std::uint32_t>();
        if (length > kMaxTextBytes) good_ = false;
        std::string value(good_ ? length : 0, '\0');
        take(value.data(), value.size());
        return value;
    }
    bool good() const { return good_; }
    // How many bytes of the payload are still to be read.
    std::uint64_t unread() const { return unread_ + (end_ - at_); }
    // The payload read to its last byte, nothing after it, and its sum holds.
    bool finished() {
        char after = 0;
        return good_ && at_ == end_ && unread_ == 0 && ::read(fd_, &after, 1) == 0 &&
               sum_ == checksum_.value();
    }

private:
    static constexpr std::size_t kBufferBytes = 1 << 20;

    bool whole(void* into, std::size_t count) {
        return ::read(fd_, into, count) == static_cast<ssize_t>(count);
    }
    void take(void* into, std::size_t count) {
        auto* out = static_cast<char*>(into);
        while (good_ && count > 0) {
            // A value may straddle two blocks, hence the loop. When refill() fails, at_ still
            // equals end_, so the part copied is 0 bytes and the loop ends on good_.
            if (at_ == end_) refill();
            const std::size_t part = std::min(count, end_ - at_);
            std::memcpy(out, buffer_.data() + at_, part);
            at_ += part;
            out += part;
            count -= part;
        }
    }
    void refill() {
        // Never asks for more than the payload has left, so bytes behind it stay in the file for
        // finished() to notice. A spent payload, the file's end and a read error all give 0 or
        // less and fail the stream; a short read is fine.
        const ssize_t read = unread_ == 0 ? 0
                                          : ::read(fd_, buffer_.data(),
                                                   std::min<std::uint64_t>(kBufferBytes, unread_));
        good_ = good_ && read > 0;
        if (!good_) return;
        at_ = 0;
        end_ = static_cast<std::size_t>(read);
        unread_ -= end_;
        checksum_.add({buffer_.data(), end_});
    }

    int fd_;
    std::vector<char> buffer_;
    std::size_t at_ = 0, end_ = 0;
    // unread_ counts the payload bytes not yet loaded into the buffer, and sum_ is the sum the
    // header promises.
    std::uint64_t unread_ = 0, sum_ = 0;
    Checksum checksum_;
    bool good_ = false;
};

// Writes a cache file: the header, then the payload as it comes, summed;
// finish() puts the payload's length and sum into the header.
class CacheSink {
public:
    explicit CacheSink(const fs::path& file) : stream_(file, std::ios::binary | std::ios::trunc) {
        stream_.write(kMagic, sizeof kMagic);
        number(kVersion);
        // Placeholders for the length and the sum. They and the version pass through bytes() and
        // are counted there as 20 bytes of payload, so both tallies are set back below.
        number(std::uint64_t{0});
        number(std::uint64_t{0});
        length_ = 0;
        checksum_ = Checksum();
    }
    // The argument's type decides how many bytes are written, in the machine's own byte order; it
    // must be the type that the reader names in number<>().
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
        checksum_.add(value);
    }
    // False when the file could not be written whole.
    bool finish() {
        // Byte 12, behind the magic (8) and the version (4): the length goes to bytes 12 to 19 and
        // the sum to 20 to 27, as header() reads them.
        stream_.seekp(sizeof kMagic + sizeof kVersion);
        stream_.write(reinterpret_cast<const char*>(&length_), sizeof length_);
        const std::uint64_t sum = checksum_.value();
        stream_.write(reinterpret_cast<const char*>(&sum), sizeof sum);
        // Closing writes out what is still buffered, so a full disk may show only here; the state
        // is asked for afterwards.
        stream_.close();
        return !stream_.fail();
    }

private:
    std::ofstream stream_;
    std::uint64_t length_ = 0;
    Checksum checksum_;
};

}  // namespace

std::optional<KeptIndex> ReadSeriesCache(const fs::path& file, const CacheOwner& owner) {
    CacheStream in(file);
    if (!in.header()) return std::nullopt;
    RecordWriter written;
    WriteOwner(written, owner);
    RecordReader expected(written.bytes());
    bool same = in.text() == expected.textView() && in.text() == expected.textView();
    for (int number = 0; number < 4; ++number)
        same = same && in.number<std::uint64_t>() == expected.number<std::uint64_t>();
    if (!same || !in.good()) return std::nullopt;
    const auto collectionCount = in.number<std::uint32_t>();
    if (collectionCount > kMaxCollections) return std::nullopt;
    std::vector<std::string> collections;
    for (std::uint32_t i = 0; i < collectionCount && in.good(); ++i)
        collections.push_back(in.text());
    const auto packedCount = in.number<std::uint64_t>();
    std::vector<PackedSeries> items;
    // Reserved whole (a growing list would hold one and a half times as
    // much at its last step), but never beyond what the file can hold.
    items.reserve(std::min<std::uint64_t>(packedCount, in.unread() / kLeastItemBytes));
    for (std::uint64_t i = 0; i < packedCount && in.good(); ++i) {
        const auto collection = in.number<std::uint16_t>();
        const auto oid = in.number<std::uint32_t>();
        const auto start = in.number<LocalSeconds>();
        const auto end = in.number<LocalSeconds>();
        std::optional<PackedSeries> item =
            PackedSeries::FromRecord(collection, oid, start, end, in.text());
        if (!item || collection >= collections.size()) return std::nullopt;
        items.push_back(std::move(*item));
    }
    std::vector<std::uint32_t> byStart;
    if (in.number<std::uint8_t>() != 0) {
        byStart.resize(items.size());
        for (std::uint32_t& index : byStart) index = in.number<std::uint32_t>();
    }
    KeptIndex kept;
    const auto otherCount = in.number<std::uint64_t>();
    for (std::uint64_t i = 0; i < otherCount && in.good(); ++i) kept.others.push_back(in.text());
    if (!in.finished()) return std::nullopt;
    kept.packed = std::make_shared<const PackedList>(std::move(collections), std::move(items),
                                                     std::move(byStart));
    return kept;
}

void WriteSeriesCache(const fs::path& file, const CacheOwner& owner, const Snapshot& snapshot) {
    std::vector<std::string> collections;
    if (snapshot.packed()) collections = snapshot.packed()->collections();
    // The whole series that are plain are packed here, in the collection
    // of their directory.
    std::vector<PackedSeries> packedWhole;
    std::vector<std::string_view> others;
    std::unordered_set<std::string_view> otherPaths;  // a file of several series is named once
    for (const auto& series : snapshot.wholeSeries()) {
        if (!PackedSeries::Packs(*series)) {
            if (otherPaths.insert(series->path).second) others.push_back(series->path);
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
    std::error_code error;
    fs::remove(scratch, error);
    CreatePrivateFile(scratch);  // it holds subjects and places
    CacheSink out(scratch);
    RecordWriter written;
    WriteOwner(written, owner);
    out.bytes(written.bytes());
    out.number(static_cast<std::uint32_t>(collections.size()));
    for (const std::string& collection : collections) out.text(collection);
    std::uint64_t count = packedWhole.size();
    snapshot.forEachPacked([&](std::uint32_t, const PackedSeries&) { ++count; });
    out.number(count);
    const auto writeItem = [&](const PackedSeries& item) {
        out.number(item.collection());
        out.number(item.oid());
        out.number(item.start());
        out.number(item.end());
        out.text(item.record());
    };
    snapshot.forEachPacked([&](std::uint32_t, const PackedSeries& item) { writeItem(item); });
    for (const PackedSeries& item : packedWhole) writeItem(item);
    // The start order, unless the snapshot's packed list is all there is.
    const bool keptOrder = snapshot.packed() && packedWhole.empty() &&
                           std::none_of(snapshot.gone().begin(), snapshot.gone().end(),
                                        [](bool gone) { return gone; });
    out.number(static_cast<std::uint8_t>(keptOrder));
    if (keptOrder)
        for (std::uint32_t index : snapshot.packed()->byStart()) out.number(index);
    out.number(static_cast<std::uint64_t>(others.size()));
    for (std::string_view path : others) out.text(path);
    if (out.finish())
        fs::rename(scratch, file, error);
    else
        fs::remove(scratch, error);
}

}  // namespace device::pim
