#pragma once

#include <optional>
#include <string>
#include <string_view>

// libplist reads some input as values other than the ones written: an
// integer beyond 64 bits as the nearest 64-bit one (or its low 64 bits), a
// date or an integer whose text is none as 1970 or 0, a leading zero as
// octal, a string up to its first U+0000, a UTF-16 string without its lone
// surrogates; and text that is not UTF-8 (or a character reference to a
// surrogate) would read here with U+FFFD in its place, so that two keys could
// become one. These checks look at the source of a document libplist has read
// and name the first such place, so that the document counts as unreadable
// instead of being read wrong.
namespace PropertyList::detail {

std::optional<std::string> misreadInXML(std::string_view text);
std::optional<std::string> misreadInBinary(std::string_view bytes);
// The OpenStep reader takes malformed UTF-8 as U+FFFD, which is kind to key
// bindings and strings tables; a file that is written back (settings) must be
// well-formed UTF-8 (or UTF-16 with a byte-order mark) instead.
std::optional<std::string> misreadInOpenStep(std::string_view text);

}  // namespace PropertyList::detail
