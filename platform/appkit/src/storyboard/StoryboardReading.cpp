#include "storyboard/StoryboardReading.h"

namespace detail::StoryboardReading {

std::string quoted(const std::string& text)
{
    return "'" + text + "'";
}

void allowOnly(const Json& object, const std::string& path, std::initializer_list<std::string_view> keys)
{
    if (const auto key = JsonReading::unknownKey(object, keys))
        JsonReading::refuse(path, "unknown key " + quoted(*key));
}

const Json& required(const Json& object, const std::string& path, const char* key)
{
    const Json* value = JsonReading::find(object, key);
    if (!value)
        JsonReading::refuse(path, std::string("missing key ") + quoted(key));
    return *value;
}

String requireName(const Json& value, const std::string& path)
{
    String text = JsonReading::expectString(value, path);
    if (text.empty())
        JsonReading::refuse(path, "expected a non-empty string");
    return text;
}

bool isKind(const ClassDescriptor* cls, const ClassDescriptor& of)
{
    return cls && cls->isSubclassOf(of);
}

bool hasSetter(const ClassDescriptor& cls, const String& key)
{
    const Property* property = cls.findProperty(key);
    return property && property->setter;
}

}  // namespace detail::StoryboardReading
