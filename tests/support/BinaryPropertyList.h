#pragma once

// Pieces of binary property lists written byte by byte, for input no writer
// of ours makes and for finding a value's exact bytes in a written file.

#include <cstdint>
#include <cstring>
#include <string>

// A binary property list of one object: its marker byte and payload.
inline std::string binaryDocument(const std::string& object)
{
    std::string bytes = "bplist00" + object;
    auto table = static_cast<char>(bytes.size());
    bytes += '\x08';
    bytes += std::string(6, '\0') + "\x01\x01";
    bytes += std::string(7, '\0') + "\x01";
    bytes += std::string(8, '\0');
    bytes += std::string(7, '\0') + table;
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

// `depth` arrays, each holding `references` references to the next and the
// last of them an empty string: one chain when `references` is 1, and twice
// as many values at every level when it is 2, all from a few bytes a level.
inline std::string binaryNestedArrays(std::size_t depth, unsigned references)
{
    const std::size_t objects = depth + 1;
    const int referenceSize = objects > 0xFFFF ? 4 : objects > 0xFF ? 2 : 1;
    auto bigEndian = [](std::uint64_t value, int bytes) {
        std::string out;
        for (int i = bytes - 1; i >= 0; --i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
        return out;
    };
    std::string bytes = "bplist00";
    std::string table;
    for (std::size_t i = 0; i < depth; ++i) {
        table += bigEndian(bytes.size(), 4);
        bytes += static_cast<char>(0xA0 | references);
        for (unsigned r = 0; r < references; ++r)
            bytes += bigEndian(i + 1, referenceSize);
    }
    table += bigEndian(bytes.size(), 4);
    bytes += '\x50';  // the empty string
    std::size_t tableOffset = bytes.size();
    bytes += table;
    bytes += std::string(6, '\0');
    bytes += '\x04';
    bytes += static_cast<char>(referenceSize);
    bytes += bigEndian(objects, 8) + bigEndian(0, 8) + bigEndian(tableOffset, 8);
    return bytes;
}
