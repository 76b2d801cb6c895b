// Little binary records of our own (numbers in the machine's order, texts
// with their lengths): how the index packs appointments and how the series
// cache keeps them between runs.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace device::pim {

class RecordWriter {
public:
    template <class Number>
    void number(Number value) {
        bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void text(std::string_view value) {
        number(static_cast<std::uint32_t>(value.size()));
        bytes_.append(value);
    }
    // A text whose length takes one byte when it is below 255.
    void shortText(std::string_view value) {
        shortCount(static_cast<std::uint32_t>(value.size()));
        bytes_.append(value);
    }
    // A number in as few bytes as it needs, seven bits to a byte.
    void varint(std::uint64_t value) {
        for (; value >= 0x80; value >>= 7) bytes_.push_back(static_cast<char>(value | 0x80));
        bytes_.push_back(static_cast<char>(value));
    }
    // A count that takes one byte when it is below 255.
    void shortCount(std::uint32_t value) {
        if (value < kLongText) {
            number(static_cast<std::uint8_t>(value));
        } else {
            number(kLongText);
            number(value);
        }
    }
    static constexpr std::uint8_t kLongText = 255;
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

// Reads what RecordWriter wrote; every read past the end fails the whole
// reader, which then answers zeros and empty texts.
class RecordReader {
public:
    explicit RecordReader(std::string_view bytes) : bytes_(bytes) {}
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
    std::uint64_t varint() {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 64 && good_; shift += 7) {
            const auto byte = number<std::uint8_t>();
            value |= std::uint64_t{byte & 0x7Fu} << shift;
            if ((byte & 0x80) == 0) return value;
        }
        good_ = false;
        return 0;
    }
    std::uint32_t shortCount() {
        const auto count = number<std::uint8_t>();
        return count < RecordWriter::kLongText ? count : number<std::uint32_t>();
    }
    std::string_view shortTextView() { return bytes(shortCount()); }
    std::string text() { return std::string(textView()); }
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

}  // namespace device::pim
