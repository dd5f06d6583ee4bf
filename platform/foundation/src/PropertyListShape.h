#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// libplist recurses once per level of nesting while it reads a binary
// document and while it frees any tree, and copies an object once for every
// reference to it: a document nested a hundred thousand deep overflows the
// stack, and a few hundred bytes of shared arrays ask for more memory than
// there is. These checks look at a document before libplist does, without
// recursion and in time and memory that grow with the document's size only,
// and name what it must not be given.
namespace PropertyList::detail {

// The most values a binary document may hold once every shared object is
// counted each time it is referred to.
inline constexpr std::size_t maximumValues = 500000;

// Arrays and dictionaries nested deeper than the reader takes.
std::optional<std::string> shapeProblemInXML(std::string_view text);
// The same, and references that lead back to where they came from or that
// add up to more than maximumValues.
std::optional<std::string> shapeProblemInBinary(std::string_view bytes);

}  // namespace PropertyList::detail
