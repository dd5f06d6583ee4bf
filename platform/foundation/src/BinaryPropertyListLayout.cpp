#include "BinaryPropertyListLayout.h"

namespace PropertyList::detail {

std::uint64_t bigEndian(const unsigned char* bytes, std::size_t length)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < length; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

BinaryPropertyListLayout::BinaryPropertyListLayout(std::string_view bytes)
    : data_(reinterpret_cast<const unsigned char*>(bytes.data()))
{
    if (bytes.size() < headerLength + trailerLength)
        return;
    const unsigned char* tail = data_ + bytes.size() - trailerLength;
    offsetSize_ = tail[6];
    referenceSize_ = tail[7];
    count_ = bigEndian(tail + 8, 8);
    top_ = bigEndian(tail + 16, 8);
    table_ = bigEndian(tail + 24, 8);
    std::uint64_t end = bytes.size() - trailerLength;
    valid_ = offsetSize_ >= 1 && table_ >= headerLength && table_ <= end && count_ <= (end - table_) / offsetSize_;
}

std::optional<std::uint64_t> BinaryPropertyListLayout::offset(std::uint64_t object) const
{
    std::uint64_t at = bigEndian(data_ + table_ + object * offsetSize_, offsetSize_);
    if (at < headerLength || at >= table_)
        return std::nullopt;
    return at;
}

std::optional<BinaryPropertyListLayout::Counted> BinaryPropertyListLayout::counted(std::uint64_t at) const
{
    std::uint64_t count = data_[at] & 0x0F;
    std::uint64_t from = at + 1;
    if (count == 0x0F) {
        // The count follows as an integer object.
        if (from >= table_ || (data_[from] >> 4) != 0x1)
            return std::nullopt;
        std::size_t width = std::size_t{1} << (data_[from] & 0x0F);
        if (table_ - from - 1 < width)
            return std::nullopt;
        count = bigEndian(data_ + from + 1, width);
        from += 1 + width;
    }
    return Counted{.from = from, .count = count};
}

}  // namespace PropertyList::detail
