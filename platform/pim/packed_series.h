// A plain appointment (one event, no repetition, no changed occurrences,
// read cleanly) as the index keeps it: the times the views walk beside it,
// everything else packed into one record of its own (texts with one-byte
// lengths, a UID that names the file not repeated) that is unpacked into a
// Series when a screen asks for the item. Its notes are not kept, only
// whether it has any: they are read from the file when asked for
// (Store::notesOf).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pim/series.h"

namespace device::pim {

class PackedSeries {
public:
    // Whether a series is plain, and so packed.
    static bool Packs(const Series& series);
    // `series.path` is a file of the collection numbered `collection`.
    PackedSeries(const Series& series, std::uint16_t collection);
    // An item from a record that record() gave with its times; nullopt for
    // bytes that are not one.
    static std::optional<PackedSeries> FromRecord(std::uint16_t collection, std::uint32_t oid,
                                                  LocalSeconds start, LocalSeconds end,
                                                  std::string_view record);

    // An empty item, which stands for none in a list being filled.
    PackedSeries() = default;
    bool empty() const { return !record_; }
    PackedSeries(const PackedSeries& other);
    PackedSeries& operator=(const PackedSeries& other) { return *this = PackedSeries(other); }
    PackedSeries(PackedSeries&&) = default;
    PackedSeries& operator=(PackedSeries&&) = default;

    // The series, its path in `collectionPath`, without its notes.
    Series unpack(std::string_view collectionPath) const;

    LocalSeconds start() const { return start_; }
    LocalSeconds end() const { return end_; }
    std::uint32_t oid() const { return oid_; }
    void setOid(std::uint32_t oid) { oid_ = oid; }
    std::uint16_t collection() const { return collection_; }
    bool hasAlarms() const { return hasAlarms_; }
    bool allDay() const;
    FileStamp stamp() const;
    std::string_view name() const;  // of the file in its collection
    std::string_view uid() const;
    std::string_view categories() const;  // UTF-8, as "A, B"
    std::vector<AlarmTrigger> alarms() const;
    std::string_view record() const { return {record_.get(), size_}; }

private:
    PackedSeries(std::string_view record, std::uint16_t collection, std::uint32_t oid);
    // Reads the record whole; false when it is not one.
    bool decode();

    // Not a string: its size and spare room would be a third of a small record.
    std::unique_ptr<char[]> record_;
    std::uint32_t size_ = 0;
    LocalSeconds start_ = 0, end_ = 0;
    std::uint32_t oid_ = 0;
    std::uint16_t collection_ = 0;
    bool hasAlarms_ = false;
};

}  // namespace device::pim
