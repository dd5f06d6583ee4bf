#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace PropertyList::detail {

// A number stored big-endian in `length` bytes. Of more than eight bytes the
// last eight count, as libplist reads them.
std::uint64_t bigEndian(const unsigned char* bytes, std::size_t length);

// How a binary document is laid out, read as libplist reads it: the trailer,
// where each object starts and how many items or units an object holds.
// Offsets, references and counts of any width are read by their last eight
// bytes. Anything malformed is left for libplist to refuse; it is only made
// sure that nothing here reads out of bounds.
class BinaryPropertyListLayout {
public:
    static constexpr std::size_t headerLength = 8;
    static constexpr std::size_t trailerLength = 32;

    explicit BinaryPropertyListLayout(std::string_view bytes);

    // The offset table lies within the document and holds `count()` offsets.
    bool valid() const { return valid_; }

    const unsigned char* data() const { return data_; }
    std::size_t referenceSize() const { return referenceSize_; }
    std::uint64_t count() const { return count_; }
    std::uint64_t top() const { return top_; }
    // Where the offset table starts, which is where the objects end.
    std::uint64_t table() const { return table_; }

    // Where object `object` (less than count()) starts; nullopt when that is
    // not among the objects.
    std::optional<std::uint64_t> offset(std::uint64_t object) const;

    // The count an object's marker byte at `at` gives (in its low four bits,
    // or as the integer object after it) and where what it counts begins;
    // nullopt when that integer is not one or runs past the objects.
    struct Counted {
        std::uint64_t from = 0;
        std::uint64_t count = 0;
    };
    std::optional<Counted> counted(std::uint64_t at) const;

private:
    const unsigned char* data_ = nullptr;
    std::size_t offsetSize_ = 0;
    std::size_t referenceSize_ = 0;
    std::uint64_t count_ = 0;
    std::uint64_t top_ = 0;
    std::uint64_t table_ = 0;
    bool valid_ = false;
};

}  // namespace PropertyList::detail
