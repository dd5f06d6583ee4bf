#pragma once

#include "foundation/ClassDescriptor.h"
#include "foundation/JsonReading.h"
#include "foundation/ParseResult.h"
#include "foundation/String.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

// The checks that the readers of storyboard and nib descriptions share;
// each refuses (JsonReading::refuse) naming the place.
namespace detail::StoryboardReading {

// The JSON reading the storyboard readers share, by its short names.
using JsonReading::element;
using JsonReading::expectArray;
using JsonReading::expectObject;
using JsonReading::expectString;
using JsonReading::find;
using JsonReading::Json;
using JsonReading::member;
using JsonReading::refuse;

// What `read` makes of the text; text that is not JSON, or the first
// refusal, is the error.
template <typename Read>
auto readDescription(std::string_view text, Read read) -> ParseResult<std::invoke_result_t<Read, const Json&>>
{
    auto root = JsonReading::parse(text);
    if (!root)
        return ParseError{"not valid JSON"};
    return JsonReading::refusing([&] { return read(*root); });
}

// 'text', as messages quote names.
std::string quoted(const std::string& text);

// Refuses the object's first key that is not among `keys`.
void allowOnly(const Json& object, const std::string& path, std::initializer_list<std::string_view> keys);

// The member that must be there.
const Json& required(const Json& object, const std::string& path, const char* key);

// A string that is not empty.
String requireName(const Json& value, const std::string& path);

bool isKind(const ClassDescriptor* cls, const ClassDescriptor& of);

// The class has a setter for the key (a settable property or an outlet).
bool hasSetter(const ClassDescriptor& cls, const String& key);

}  // namespace detail::StoryboardReading
