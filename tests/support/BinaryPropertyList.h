#pragma once

// Pieces of binary property lists written byte by byte, for input no writer
// of ours makes and for finding a value's exact bytes in a written file.

#include <cstdint>
#include <cstring>
#include <string>

// `value` big-endian in `bytes` bytes, any number of them: those beyond
// eight are zero.
inline std::string binaryBigEndian(std::uint64_t value, std::size_t bytes)
{
    std::string out;
    for (std::size_t i = bytes; i-- > 0;)
        out += static_cast<char>(i < 8 ? (value >> (8 * i)) & 0xFF : 0);
    return out;
}

// A binary property list of one object: its marker byte and payload; its
// offset takes `offsetSize` bytes.
inline std::string binaryDocument(const std::string& object, std::size_t offsetSize = 1)
{
    std::string bytes = "bplist00" + object;
    std::size_t table = bytes.size();
    bytes += binaryBigEndian(8, offsetSize);
    bytes += std::string(6, '\0') + static_cast<char>(offsetSize) + "\x01";
    bytes += binaryBigEndian(1, 8) + binaryBigEndian(0, 8) + binaryBigEndian(table, 8);
    return bytes;
}

// A date object: its marker and the bits of its seconds since the reference
// date, big-endian.
inline std::string binaryDate(double seconds)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &seconds, sizeof bits);
    std::string object = "\x33";
    for (int i = 7; i >= 0; --i)
        object += static_cast<char>((bits >> (8 * i)) & 0xFF);
    return object;
}

// How many bytes the numbers of a binary property list take.
struct BinaryWidths {
    std::size_t offset = 4;
    // 0: as few as the objects need.
    std::size_t reference = 0;
    // 0: an array's count is in its marker; else the count follows it as an
    // integer of this many bytes (1, 2, 4, ... 32768).
    std::size_t count = 0;
};

// `depth` arrays, each holding `references` references to the next and the
// last of them an empty string: one chain when `references` is 1, and twice
// as many values at every level when it is 2, all from a few bytes a level.
inline std::string binaryNestedArrays(std::size_t depth, unsigned references, BinaryWidths widths = {})
{
    const std::size_t objects = depth + 1;
    const std::size_t referenceSize = widths.reference   ? widths.reference
                                      : objects > 0xFFFF ? 4
                                      : objects > 0xFF   ? 2
                                                         : 1;
    std::size_t countPower = 0;
    while (widths.count && (std::size_t{1} << countPower) < widths.count)
        ++countPower;
    std::string bytes = "bplist00";
    std::string table;
    for (std::size_t i = 0; i < depth; ++i) {
        table += binaryBigEndian(bytes.size(), widths.offset);
        if (widths.count) {
            bytes += '\xAF';
            bytes += static_cast<char>(0x10 | countPower);
            bytes += binaryBigEndian(references, widths.count);
        } else {
            bytes += static_cast<char>(0xA0 | references);
        }
        for (unsigned r = 0; r < references; ++r)
            bytes += binaryBigEndian(i + 1, referenceSize);
    }
    table += binaryBigEndian(bytes.size(), widths.offset);
    bytes += '\x50';  // the empty string
    std::size_t tableOffset = bytes.size();
    bytes += table;
    bytes += std::string(6, '\0');
    bytes += static_cast<char>(widths.offset);
    bytes += static_cast<char>(referenceSize);
    bytes += binaryBigEndian(objects, 8) + binaryBigEndian(0, 8) + binaryBigEndian(tableOffset, 8);
    return bytes;
}
