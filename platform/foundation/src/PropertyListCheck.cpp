#include "PropertyListCheck.h"

#include "BinaryPropertyListLayout.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace PropertyList::detail {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexDigit(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string quoted(std::string_view text)
{
    constexpr std::size_t shown = 40;
    std::string out = "\"" + std::string(text.substr(0, shown));
    return out + (text.size() > shown ? "...\"" : "\"");
}

// Where the first byte that doesn't belong to well-formed UTF-8 is (overlong
// forms and encoded surrogates included), or nullopt.
std::optional<std::size_t> malformedUtf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = bytes[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return i;
        // The second byte's range rules out overlong forms, surrogates and
        // code points beyond U+10FFFF.
        unsigned char low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
        unsigned char high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
        if (bytes[i + 1] < low || bytes[i + 1] > high)
            return i;
        for (std::size_t k = 2; k < length; ++k)
            if ((bytes[i + k] & 0xC0) != 0x80)
                return i;
        i += length;
    }
    return std::nullopt;
}

// A character reference ("&#...;") in the text between tags that names no
// character: U+0000, a surrogate, or beyond U+10FFFF. libplist writes each
// as bytes that read back as something else.
std::optional<std::string> characterReferenceProblem(std::string_view text)
{
    std::size_t at = 0;
    while ((at = text.find("&#", at)) != std::string_view::npos) {
        std::size_t end = text.find(';', at);
        if (end == std::string_view::npos)
            return std::nullopt;
        std::string_view digits = text.substr(at + 2, end - at - 2);
        unsigned base = 10;
        if (!digits.empty() && (digits.front() == 'x' || digits.front() == 'X')) {
            base = 16;
            digits.remove_prefix(1);
        }
        std::uint64_t value = 0;
        for (char c : digits) {
            int digit = base == 16 ? hexDigit(c) : (isDigit(c) ? c - '0' : -1);
            if (digit < 0)
                break;
            value = std::min<std::uint64_t>(value * base + static_cast<unsigned>(digit), 0x110000);
        }
        if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
            return "the character reference " + quoted(text.substr(at, end + 1 - at)) + " names no character";
        at = end + 1;
    }
    return std::nullopt;
}

// Decimal or 0x-hexadecimal, with an optional sign, from -2^63 to 2^64-1.
std::optional<std::string> integerProblem(std::string_view text)
{
    std::string_view number = trimmed(text);
    std::string_view digits = number;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    unsigned base = 10;
    if (digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    if (digits.empty())
        return "integer " + quoted(text) + " is not a number";
    if (base == 10 && digits.size() > 1 && digits.front() == '0')
        return "integer " + quoted(number) + " has a leading zero";
    std::uint64_t magnitude = 0;
    bool overflow = false;
    for (char c : digits) {
        int digit = base == 16 ? hexDigit(c) : (isDigit(c) ? c - '0' : -1);
        if (digit < 0)
            return "integer " + quoted(text) + " is not a number";
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - static_cast<unsigned>(digit)) / base)
            overflow = true;
        else
            magnitude = magnitude * base + static_cast<unsigned>(digit);
    }
    constexpr std::uint64_t mostNegative = std::uint64_t{1} << 63;
    if (overflow || (negative && magnitude > mostNegative))
        return "integer " + quoted(number) + " does not fit in 64 bits";
    return std::nullopt;
}

// YYYY-MM-DDTHH:MM:SS, optionally with a fraction of a second, then Z.
std::optional<std::string> dateProblem(std::string_view text)
{
    auto field = [&](std::size_t at, std::size_t length, int low, int high) {
        if (at + length > text.size())
            return false;
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            if (!isDigit(text[i]))
                return false;
            value = value * 10 + (text[i] - '0');
        }
        return value >= low && value <= high;
    };
    auto at = [&](std::size_t index, char c) { return index < text.size() && text[index] == c; };
    bool shape = field(0, 4, 0, 9999) && at(4, '-') && field(5, 2, 1, 12) && at(7, '-') && field(8, 2, 1, 31) &&
                 at(10, 'T') && field(11, 2, 0, 23) && at(13, ':') && field(14, 2, 0, 59) && at(16, ':') &&
                 field(17, 2, 0, 59);
    std::size_t end = 19;
    if (shape && at(end, '.')) {
        ++end;
        std::size_t digits = end;
        while (end < text.size() && isDigit(text[end]))
            ++end;
        shape = end > digits;
    }
    if (!shape || !at(end, 'Z') || end + 1 != text.size())
        return "date " + quoted(text) + " is not a date";
    // The day must be in its month: libplist would move 30 February to March.
    int year = (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
    int month = (text[5] - '0') * 10 + (text[6] - '0');
    int day = (text[8] - '0') * 10 + (text[9] - '0');
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > lengths[month - 1] + (month == 2 && leap ? 1 : 0))
        return "date " + quoted(text) + " is not a date";
    return std::nullopt;
}

// The text of a tag's element up to the next markup, or nullopt for a tag
// that closes itself.
std::optional<std::string_view> elementText(std::string_view text, std::size_t tagEnd)
{
    if (tagEnd > 0 && text[tagEnd - 1] == '/')
        return std::nullopt;
    std::size_t from = tagEnd + 1;
    std::size_t to = text.find('<', from);
    return text.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from);
}

// A string object's problem, if any: a U+0000 in it, bytes of an 8-bit
// string that are not UTF-8 (libplist hands them on as they are), or half a
// surrogate pair in a UTF-16 one (libplist drops it).
std::optional<std::string> binaryStringProblem(const BinaryPropertyListLayout& layout, std::uint64_t at,
                                               std::size_t unit)
{
    auto counted = layout.counted(at);
    if (!counted || counted->count > (layout.table() - counted->from) / unit)
        return std::nullopt;
    const unsigned char* data = layout.data();
    std::uint64_t from = counted->from;
    std::uint64_t count = counted->count;
    if (unit == 1) {
        std::string_view text(reinterpret_cast<const char*>(data + from), count);
        if (text.find('\0') != std::string_view::npos)
            return "a string holds U+0000";
        if (malformedUtf8(text))
            return "a string is not UTF-8";
        return std::nullopt;
    }
    for (std::size_t i = 0; i < count; ++i) {
        auto code = static_cast<char16_t>((data[from + 2 * i] << 8) | data[from + 2 * i + 1]);
        if (code == 0)
            return "a string holds U+0000";
        bool high = code >= 0xD800 && code <= 0xDBFF;
        if (high && i + 1 < count) {
            auto next = static_cast<char16_t>((data[from + 2 * i + 2] << 8) | data[from + 2 * i + 3]);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                ++i;
                continue;
            }
        }
        if (code >= 0xD800 && code <= 0xDFFF)
            return "a string holds a lone UTF-16 surrogate";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> misreadInXML(std::string_view text)
{
    if (text.find('\0') != std::string_view::npos)
        return "the text holds a NUL character";
    if (auto at = malformedUtf8(text))
        return "the text is not UTF-8 (at byte " + std::to_string(*at) + ")";
    std::size_t i = 0;
    std::size_t textFrom = 0;
    while ((i = text.find('<', i)) != std::string_view::npos) {
        if (auto problem = characterReferenceProblem(text.substr(textFrom, i - textFrom)))
            return problem;
        std::string_view rest = text.substr(i);
        const char* close = ">";
        if (rest.starts_with("<!--"))
            close = "-->";
        else if (rest.starts_with("<![CDATA["))
            close = "]]>";
        else if (rest.starts_with("<?"))
            close = "?>";
        std::size_t end = text.find(close, i + 1);
        if (end == std::string_view::npos)
            return std::nullopt;
        end += std::string_view(close).size() - 1;
        std::string_view tag = text.substr(i + 1, end - i - 1);
        std::size_t nameLength = 0;
        while (nameLength < tag.size() && !isBlank(tag[nameLength]) && tag[nameLength] != '/')
            ++nameLength;
        std::string_view name = tag.substr(0, nameLength);
        if (name == "integer" || name == "date") {
            auto content = elementText(text, end);
            std::string_view value = content.value_or(std::string_view());
            auto problem = name == "integer" ? integerProblem(value) : dateProblem(value);
            if (problem)
                return problem;
        }
        i = end + 1;
        textFrom = i;
    }
    return characterReferenceProblem(text.substr(textFrom));
}

std::optional<std::string> misreadInBinary(std::string_view bytes)
{
    // Anything malformed here is libplist's to refuse; only what it read is
    // looked at.
    BinaryPropertyListLayout layout(bytes);
    if (!layout.valid())
        return std::nullopt;
    const unsigned char* data = layout.data();
    std::uint64_t table = layout.table();
    for (std::uint64_t n = 0; n < layout.count(); ++n) {
        auto offset = layout.offset(n);
        if (!offset)
            continue;
        std::uint64_t at = *offset;
        unsigned char marker = data[at];
        switch (marker >> 4) {
        case 0x1: {
            // 1, 2, 4 and 8 bytes hold a 64-bit integer; 16 bytes one whose
            // upper half must be zero.
            unsigned power = marker & 0x0F;
            if (power > 4)
                return std::string("an integer does not fit in 64 bits");
            if (power == 4) {
                if (table - at < 17)
                    break;
                if (bigEndian(data + at + 1, 8) != 0)
                    return std::string("an integer does not fit in 64 bits");
            }
            break;
        }
        case 0x5:
            if (auto problem = binaryStringProblem(layout, at, 1))
                return problem;
            break;
        case 0x6:
            if (auto problem = binaryStringProblem(layout, at, 2))
                return problem;
            break;
        default:
            break;
        }
    }
    return std::nullopt;
}

std::optional<std::string> misreadInOpenStep(std::string_view text)
{
    bool utf16 =
        text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF'));
    if (utf16)
        return std::nullopt;
    if (auto at = malformedUtf8(text))
        return "the text is not UTF-8 (at byte " + std::to_string(*at) + ")";
    return std::nullopt;
}

}  // namespace PropertyList::detail
