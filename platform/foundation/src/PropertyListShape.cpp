#include "PropertyListShape.h"

#include "BinaryPropertyListLayout.h"
#include "foundation/PropertyList.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace PropertyList::detail {

namespace {

// Containers in a row that the reader takes: the innermost one sits at
// maximumDepth and holds nothing.
constexpr std::size_t maximumContainers = static_cast<std::size_t>(maximumDepth) + 1;

const std::string tooDeep = "nested too deeply";

bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where the markup that starts at `at` ends (one past it), or npos when it
// doesn't: comments, character data, processing instructions and the
// document type (with its internal subset) are skipped whole, a tag up to
// its ">" outside double-quoted text. Single quotes quote nothing: the
// library reads what stands between them as markup.
std::size_t markupEnd(std::string_view text, std::size_t at)
{
    auto past = [&](std::string_view close, std::size_t from) {
        std::size_t end = text.find(close, from);
        return end == std::string_view::npos ? end : end + close.size();
    };
    std::string_view rest = text.substr(at);
    if (rest.starts_with("<!--"))
        return past("-->", at + 4);
    if (rest.starts_with("<![CDATA["))
        return past("]]>", at + 9);
    if (rest.starts_with("<?"))
        return past("?>", at + 2);
    bool quoted = false;
    bool subset = false;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && rest.starts_with("<!") && (c == '[' || c == ']'))
            subset = c == '[';
        else if (!quoted && !subset && c == '>')
            return i + 1;
    }
    return std::string_view::npos;
}

bool opensContainer(std::string_view tag)
{
    for (std::string_view name : {std::string_view("<array"), std::string_view("<dict")}) {
        if (tag.starts_with(name) && (tag.size() == name.size() || !isNameCharacter(tag[name.size()])))
            return !tag.ends_with("/>");
    }
    return false;
}

bool closesContainer(std::string_view tag)
{
    for (std::string_view name : {std::string_view("</array"), std::string_view("</dict")}) {
        if (!tag.starts_with(name))
            continue;
        std::size_t i = name.size();
        while (i < tag.size() && isBlank(tag[i]))
            ++i;
        return i + 1 == tag.size() && tag[i] == '>';
    }
    return false;
}

// The objects of a binary document as far as nesting goes: which objects
// each container refers to.
class BinaryObjects {
public:
    explicit BinaryObjects(std::string_view bytes)
        : layout_(bytes)
    {
    }

    bool valid() const
    {
        return layout_.valid() && layout_.referenceSize() >= 1 && layout_.count() > 0 &&
               layout_.top() < layout_.count();
    }
    std::uint64_t count() const { return layout_.count(); }
    std::uint64_t top() const { return layout_.top(); }

    // The references of a container object; empty for anything else.
    struct References {
        const unsigned char* first = nullptr;
        std::uint64_t count = 0;
    };
    References references(std::uint64_t object) const
    {
        auto at = layout_.offset(object);
        if (!at)
            return {};
        unsigned kind = layout_.data()[*at] >> 4;
        if (kind != 0xA && kind != 0xC && kind != 0xD)
            return {};
        auto counted = layout_.counted(*at);
        if (!counted)
            return {};
        std::uint64_t count = counted->count;
        if (kind == 0xD)
            count *= 2;  // keys, then values
        if (count > (layout_.table() - counted->from) / layout_.referenceSize())
            return {};
        return {layout_.data() + counted->from, count};
    }

    std::uint64_t reference(const References& references, std::uint64_t index) const
    {
        return bigEndian(references.first + index * layout_.referenceSize(), layout_.referenceSize());
    }

private:
    BinaryPropertyListLayout layout_;
};

}  // namespace

std::optional<std::string> shapeProblemInXML(std::string_view text)
{
    // Closes are counted only where the library reads them, opens wherever
    // they may be read: what this counts is never less than the depth the
    // library builds.
    std::size_t depth = 0;
    std::size_t at = 0;
    while ((at = text.find('<', at)) != std::string_view::npos) {
        std::size_t end = markupEnd(text, at);
        if (end == std::string_view::npos) {
            std::string_view tag = text.substr(at);
            if (opensContainer(tag) && ++depth > maximumContainers)
                return tooDeep;
            ++at;
            continue;
        }
        std::string_view tag = text.substr(at, end - at);
        if (opensContainer(tag)) {
            if (++depth > maximumContainers)
                return tooDeep;
        } else if (closesContainer(tag) && depth > 0) {
            --depth;
        }
        at = end;
    }
    return std::nullopt;
}

std::optional<std::string> shapeProblemInBinary(std::string_view bytes)
{
    BinaryObjects objects(bytes);
    if (!objects.valid())
        return std::nullopt;
    const std::string tooMany = "holds more than " + std::to_string(maximumValues) + " values";
    if (objects.count() > maximumValues)
        return tooMany;
    // Depth-first from the top object with a stack of our own. Every object
    // is walked once: how deep its containers go and how many values it
    // stands for are kept for the next reference to it.
    enum : std::uint8_t { Unseen, Open, Done };
    std::vector<std::uint8_t> state(objects.count(), Unseen);
    std::vector<std::uint32_t> depth(objects.count(), 0);
    std::vector<std::uint32_t> values(objects.count(), 0);
    struct Frame {
        std::uint64_t object;
        BinaryObjects::References references;
        std::uint64_t next;
    };
    std::vector<Frame> stack;
    auto enter = [&](std::uint64_t object) -> std::optional<std::string> {
        state[object] = Open;
        values[object] = 1;
        stack.push_back({object, objects.references(object), 0});
        if (stack.size() > maximumContainers && stack.back().references.first)
            return tooDeep;
        return std::nullopt;
    };
    if (auto problem = enter(objects.top()))
        return problem;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.references.count) {
            std::uint64_t object = frame.object;
            state[object] = Done;
            depth[object] += frame.references.first ? 1 : 0;
            stack.pop_back();
            if (!stack.empty()) {
                std::uint64_t parent = stack.back().object;
                depth[parent] = std::max(depth[parent], depth[object]);
                values[parent] += values[object];
                if (values[parent] > maximumValues)
                    return tooMany;
            }
            continue;
        }
        std::uint64_t child = objects.reference(frame.references, frame.next++);
        if (child >= objects.count())
            continue;  // libplist refuses it
        if (state[child] == Open)
            return std::string("an array or dictionary contains itself");
        if (state[child] == Done) {
            std::uint64_t parent = frame.object;
            if (stack.size() + depth[child] > maximumContainers)
                return tooDeep;
            depth[parent] = std::max(depth[parent], depth[child]);
            values[parent] += values[child];
            if (values[parent] > maximumValues)
                return tooMany;
            continue;
        }
        if (auto problem = enter(child))
            return problem;
    }
    return std::nullopt;
}

}  // namespace PropertyList::detail
