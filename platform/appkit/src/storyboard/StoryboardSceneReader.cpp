#include "storyboard/StoryboardSceneReader.h"

#include "appkit/NSControl.h"
#include "appkit/NSEvent.h"
#include "appkit/NSLayoutConstraint.h"
#include "appkit/NSMenu.h"
#include "appkit/NSMenuItem.h"
#include "appkit/NSPopover.h"
#include "appkit/NSScrollView.h"
#include "appkit/NSView.h"
#include "appkit/NSViewController.h"
#include "appkit/NSWindow.h"
#include "appkit/NSWindowController.h"
#include "storyboard/StoryboardClassRegistry.h"
#include "storyboard/StoryboardReading.h"

#include <algorithm>
#include <initializer_list>
#include <tuple>

namespace detail {

using namespace StoryboardReading;

namespace {

// Descriptions nest views in views; anything deeper than this is a mistake,
// and refusing it keeps the reader's recursion bounded.
constexpr int kMaxDepth = 64;

double requireNumber(const Json& value, const std::string& path)
{
    if (!value.is_number())
        refuse(path, "expected a number");
    return value.get<double>();
}

NSUInteger requireUnsigned(const Json& value, const std::string& path)
{
    if (!value.is_number_unsigned())
        refuse(path, "expected a non-negative whole number");
    return value.get<NSUInteger>();
}

Id toValue(const Json& value, int depth, const std::string& path)
{
    return JsonReading::toId(value, path, depth, {.null = Id(), .maximumDepth = kMaxDepth});
}

using FlagNames = std::initializer_list<std::pair<const char*, NSUInteger>>;

// A mask as a number, or as a list of the flags' names.
NSUInteger flagsFrom(const Json& value, const std::string& path, FlagNames names)
{
    if (value.is_number_unsigned())
        return value.get<NSUInteger>();
    NSUInteger flags = 0;
    std::size_t index = 0;
    for (const auto& item : expectArray(value, path)) {
        std::string at = element(path, index++);
        String name = expectString(item, at);
        bool found = false;
        for (const auto& [known, flag] : names) {
            if (name == String(known)) {
                flags |= flag;
                found = true;
            }
        }
        if (!found)
            refuse(at, "unknown flag " + quoted(name.utf8()));
    }
    return flags;
}

constexpr FlagNames kStyleMaskNames = {{"titled", NSWindowStyleMaskTitled},
                                       {"closable", NSWindowStyleMaskClosable},
                                       {"miniaturizable", NSWindowStyleMaskMiniaturizable},
                                       {"resizable", NSWindowStyleMaskResizable},
                                       {"utilityWindow", NSWindowStyleMaskUtilityWindow},
                                       {"nonactivatingPanel", NSWindowStyleMaskNonactivatingPanel},
                                       {"unifiedTitleAndToolbar", NSWindowStyleMaskUnifiedTitleAndToolbar},
                                       {"fullSizeContentView", NSWindowStyleMaskFullSizeContentView}};

constexpr FlagNames kModifierNames = {{"shift", NSEventModifierFlagShift},
                                      {"control", NSEventModifierFlagControl},
                                      {"option", NSEventModifierFlagOption},
                                      {"command", NSEventModifierFlagCommand}};

}  // namespace

const StoryboardSceneReader::KeyStep StoryboardSceneReader::kKeySteps[] = {
    {"properties", {}, nullptr, &StoryboardSceneReader::readProperties},
    {"outlets", {}, nullptr, &StoryboardSceneReader::readOutlets},
    {"action",
     {NSControl::descriptor, NSMenuItem::descriptor},
     "only controls and menu items send actions",
     &StoryboardSceneReader::readAction},
    {"bindings", {}, nullptr, &StoryboardSceneReader::readBindings},
    {"frame",
     {NSView::descriptor, NSWindow::descriptor},
     "only views and windows have a frame",
     &StoryboardSceneReader::readFrame},
    {"autoresizingMask",
     {NSView::descriptor},
     "only views resize with their superview",
     &StoryboardSceneReader::readAutoresizingMask},
    {"subviews", {NSView::descriptor}, "only views have subviews", &StoryboardSceneReader::readSubviews},
    {"documentView",
     {NSScrollView::descriptor},
     "only scroll views have a document view",
     &StoryboardSceneReader::readDocumentView},
    {"constraints", {NSView::descriptor}, "only views hold constraints", &StoryboardSceneReader::readConstraints},
    {"styleMask", {NSWindow::descriptor}, "only windows have a style mask", &StoryboardSceneReader::readStyleMask},
    {"delegate",
     {NSWindow::descriptor, NSPopover::descriptor},
     "only windows and popovers have a delegate here",
     &StoryboardSceneReader::readDelegate},
    {"items", {NSMenu::descriptor}, "only menus have items", &StoryboardSceneReader::readItems},
    {"keyEquivalent",
     {NSMenuItem::descriptor},
     "only menu items have a key equivalent here",
     &StoryboardSceneReader::readKeyEquivalent},
    {"keyEquivalentModifierMask",
     {NSMenuItem::descriptor},
     "only menu items have a key equivalent here",
     &StoryboardSceneReader::readKeyEquivalentModifierMask},
    {"submenu", {NSMenuItem::descriptor}, "only menu items have a submenu", &StoryboardSceneReader::readSubmenu},
    {"view",
     {NSViewController::descriptor},
     "only view controllers have a view here",
     &StoryboardSceneReader::readView},
    {"children",
     {NSViewController::descriptor},
     "only view controllers have children",
     &StoryboardSceneReader::readChildren},
    {"window",
     {NSWindowController::descriptor},
     "only window controllers have a window",
     &StoryboardSceneReader::readWindow},
    {"contentViewController",
     {NSWindowController::descriptor},
     "only window controllers have a content view controller",
     &StoryboardSceneReader::readContentViewController},
    {"segues",
     {NSViewController::descriptor, NSWindowController::descriptor},
     "only controllers perform segues",
     &StoryboardSceneReader::readSegues},
};

bool StoryboardSceneReader::isObjectKey(std::string_view key)
{
    auto named = [&](std::string_view known) { return key == known; };
    return std::any_of(std::begin(kIdentityKeys), std::end(kIdentityKeys), named) ||
           std::any_of(std::begin(kKeySteps), std::end(kKeySteps),
                       [&](const KeyStep& step) { return named(step.key); });
}

std::unique_ptr<StoryboardObject> StoryboardSceneReader::object(const Json& json, const std::string& path, int depth)
{
    if (depth > kMaxDepth)
        refuse(path, "nested too deeply");
    expectObject(json, path);
    for (const auto& [key, value] : json.items()) {
        if (!isObjectKey(key))
            refuse(path, "unknown key " + quoted(key));
    }
    auto object = std::make_unique<StoryboardObject>();
    object->path = path;
    readIdentity(json, *object);
    for (const auto& step : kKeySteps) {
        const Json* value = find(json, step.key);
        if (!value)
            continue;
        Site site{.value = *value, .at = member(path, step.key), .object = *object, .depth = depth};
        if (!takes(*object->cls, step.kinds))
            refuse(site.at, step.refusal);
        (this->*step.read)(site);
    }
    return object;
}

void StoryboardSceneReader::readObjects(const Json& scene, const std::string& path, StoryboardScene& into)
{
    const Json* objects = find(scene, "objects");
    if (!objects)
        return;
    std::string at = member(path, "objects");
    std::size_t index = 0;
    for (const auto& item : expectArray(*objects, at))
        into.objects.push_back(object(item, element(at, index++), 0));
}

void StoryboardSceneReader::checkReferences() const
{
    for (const auto& [path, target] : references_) {
        if (target == String("@application") || target == String("@sharedUserDefaultsController"))
            continue;
        if (target.hasPrefix("@"))
            refuse(path, "unknown shared object " + quoted(target.utf8()));
        if (!ids_.contains(target))
            refuse(path, "no object " + quoted(target.utf8()) + " in the scene");
    }
}

bool StoryboardSceneReader::takes(const ClassDescriptor& cls, const std::array<Kind, 2>& kinds)
{
    if (!kinds[0])
        return true;
    for (Kind kind : kinds)
        if (kind && isKind(&cls, kind()))
            return true;
    return false;
}

void StoryboardSceneReader::readIdentity(const Json& json, StoryboardObject& object)
{
    const std::string& path = object.path;
    if (const Json* comment = find(json, "comment"))
        expectString(*comment, member(path, "comment"));
    if (const Json* separator = find(json, "separator"))
        object.separator = JsonReading::expectBoolean(*separator, member(path, "separator"));
    if (const Json* name = find(json, "class"))
        object.className = requireName(*name, member(path, "class"));
    else if (object.separator)
        object.className = NSMenuItem::descriptor().name();
    else
        refuse(path, "missing key 'class'");
    auto entry = StoryboardClassRegistry::shared().classNamed(object.className);
    if (!entry)
        refuse(member(path, "class"), "unknown class " + quoted(object.className.utf8()));
    object.cls = entry->cls;
    if (object.separator && !isKind(object.cls, NSMenuItem::descriptor()))
        refuse(member(path, "separator"), "only menu items are separators");

    if (const Json* id = find(json, "id")) {
        std::string at = member(path, "id");
        object.id = requireName(*id, at);
        if (object.id.hasPrefix("@"))
            refuse(at, "identifiers beginning with '@' are reserved");
        if (!ids_.insert(object.id).second)
            refuse(at, "the identifier " + quoted(object.id.utf8()) + " is used twice in the scene");
    }
}

String StoryboardSceneReader::reference(const Json& value, const std::string& at)
{
    String target = requireName(value, at);
    references_.push_back({at, target});
    return target;
}

template <typename Read> void StoryboardSceneReader::readSettableKeys(const Site& site, const char* what, Read read)
{
    const ClassDescriptor& cls = *site.object.cls;
    for (const auto& [key, value] : expectObject(site.value, site.at).items()) {
        std::string at = member(site.at, key);
        if (!hasSetter(cls, String(key)))
            refuse(at, cls.name().utf8() + " has no " + what + " " + quoted(key));
        read(String(key), value, at);
    }
}

void StoryboardSceneReader::readProperties(const Site& site)
{
    readSettableKeys(site, "settable key", [&](String key, const Json& value, const std::string& at) {
        site.object.properties.emplace_back(std::move(key), toValue(value, site.depth + 1, at));
    });
}

void StoryboardSceneReader::readOutlets(const Site& site)
{
    readSettableKeys(site, "outlet", [&](String key, const Json& value, const std::string& at) {
        site.object.outlets.emplace_back(std::move(key), reference(value, at));
    });
}

void StoryboardSceneReader::readAction(const Site& site)
{
    const Json& action = expectObject(site.value, site.at);
    allowOnly(action, site.at, {"selector", "target"});
    StoryboardAction parsed;
    parsed.selector = Selector(requireName(required(action, site.at, "selector"), site.at + ".selector").utf8());
    if (const Json* target = find(action, "target"))
        parsed.target = reference(*target, site.at + ".target");
    site.object.action = std::move(parsed);
}

void StoryboardSceneReader::readBindings(const Site& site)
{
    std::size_t index = 0;
    for (const auto& item : expectArray(site.value, site.at)) {
        std::string at = element(site.at, index++);
        const Json& binding = expectObject(item, at);
        allowOnly(binding, at, {"binding", "to", "keyPath", "options"});
        for (const char* key : {"binding", "to", "keyPath"})
            required(binding, at, key);
        StoryboardBinding parsed;
        parsed.binding = requireName(*find(binding, "binding"), at + ".binding");
        parsed.to = requireName(*find(binding, "to"), at + ".to");
        parsed.keyPath = requireName(*find(binding, "keyPath"), at + ".keyPath");
        if (const Json* options = find(binding, "options")) {
            std::string optionsAt = at + ".options";
            Id value = toValue(expectObject(*options, optionsAt), site.depth + 1, optionsAt);
            parsed.options = *value.dictionary();
        }
        references_.push_back({at + ".to", parsed.to});
        site.object.bindings.push_back(std::move(parsed));
    }
}

void StoryboardSceneReader::readFrame(const Site& site)
{
    const Json& frame = expectArray(site.value, site.at);
    if (frame.size() != 4)
        refuse(site.at, "expected [x, y, width, height]");
    double values[4];
    for (std::size_t i = 0; i < 4; ++i)
        values[i] = requireNumber(frame[i], element(site.at, i));
    if (values[2] < 0 || values[3] < 0)
        refuse(site.at, "a size can't be negative");
    site.object.frame = NSMakeRect(values[0], values[1], values[2], values[3]);
}

void StoryboardSceneReader::readAutoresizingMask(const Site& site)
{
    site.object.autoresizingMask = requireUnsigned(site.value, site.at);
}

void StoryboardSceneReader::readStyleMask(const Site& site)
{
    site.object.styleMask = flagsFrom(site.value, site.at, kStyleMaskNames);
}

void StoryboardSceneReader::readDelegate(const Site& site)
{
    site.object.delegate = reference(site.value, site.at);
}

void StoryboardSceneReader::readKeyEquivalent(const Site& site)
{
    site.object.keyEquivalent = expectString(site.value, site.at);
}

void StoryboardSceneReader::readKeyEquivalentModifierMask(const Site& site)
{
    site.object.keyEquivalentModifierMask = flagsFrom(site.value, site.at, kModifierNames);
}

void StoryboardSceneReader::readSubviews(const Site& site)
{
    children(site, NSView::descriptor(), "a view", site.object.subviews);
}

void StoryboardSceneReader::readDocumentView(const Site& site)
{
    site.object.documentView = child(site.value, site.at, site.depth, NSView::descriptor(), "a view");
}

std::pair<String, NSInteger> StoryboardSceneReader::constraintItem(const Json& value, const std::string& at)
{
    static constexpr std::pair<std::string_view, NSLayoutAttribute> kAttributes[] = {
        {"left", NSLayoutAttributeLeft},
        {"right", NSLayoutAttributeRight},
        {"top", NSLayoutAttributeTop},
        {"bottom", NSLayoutAttributeBottom},
        {"leading", NSLayoutAttributeLeading},
        {"trailing", NSLayoutAttributeTrailing},
        {"width", NSLayoutAttributeWidth},
        {"height", NSLayoutAttributeHeight},
        {"centerX", NSLayoutAttributeCenterX},
        {"centerY", NSLayoutAttributeCenterY},
        {"lastBaseline", NSLayoutAttributeLastBaseline},
        {"baseline", NSLayoutAttributeBaseline},
        {"firstBaseline", NSLayoutAttributeFirstBaseline},
    };
    std::string text = requireName(value, at).utf8();
    auto dot = text.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == text.size())
        refuse(at, "expected an object's identifier and an attribute, such as 'icon.leading'");
    std::string_view attribute = std::string_view(text).substr(dot + 1);
    for (const auto& [name, raw] : kAttributes) {
        if (name == attribute) {
            String item(text.substr(0, dot));
            references_.push_back({at, item});
            return {item, raw};
        }
    }
    refuse(at, "unknown attribute " + quoted(std::string(attribute)));
}

void StoryboardSceneReader::readConstraints(const Site& site)
{
    std::size_t index = 0;
    for (const auto& item : expectArray(site.value, site.at)) {
        std::string at = element(site.at, index++);
        const Json& json = expectObject(item, at);
        allowOnly(json, at,
                  {"first", "relation", "second", "multiplier", "constant", "priority", "identifier", "comment"});
        StoryboardConstraint parsed;
        parsed.path = at;
        std::tie(parsed.firstItem, parsed.firstAttribute) = constraintItem(required(json, at, "first"), at + ".first");
        if (const Json* relation = find(json, "relation")) {
            String text = expectString(*relation, at + ".relation");
            if (text == String("=="))
                parsed.relation = NSLayoutRelationEqual;
            else if (text == String("<="))
                parsed.relation = NSLayoutRelationLessThanOrEqual;
            else if (text == String(">="))
                parsed.relation = NSLayoutRelationGreaterThanOrEqual;
            else
                refuse(at + ".relation", "expected '==', '<=' or '>='");
        }
        if (const Json* second = find(json, "second"))
            std::tie(parsed.secondItem, parsed.secondAttribute) = constraintItem(*second, at + ".second");
        if (const Json* multiplier = find(json, "multiplier")) {
            parsed.multiplier = requireNumber(*multiplier, at + ".multiplier");
            if (parsed.secondItem.empty())
                refuse(at + ".multiplier", "a multiplier needs a second item");
        }
        if (const Json* constant = find(json, "constant"))
            parsed.constant = requireNumber(*constant, at + ".constant");
        if (const Json* priority = find(json, "priority")) {
            parsed.priority = float(requireNumber(*priority, at + ".priority"));
            if (!(parsed.priority >= 1 && parsed.priority <= 1000))
                refuse(at + ".priority", "expected a priority from 1 to 1000");
        }
        if (const Json* identifier = find(json, "identifier"))
            parsed.identifier = expectString(*identifier, at + ".identifier");
        if (const Json* comment = find(json, "comment"))
            expectString(*comment, at + ".comment");
        bool isSize =
            parsed.firstAttribute == NSLayoutAttributeWidth || parsed.firstAttribute == NSLayoutAttributeHeight;
        if (parsed.secondItem.empty() && !isSize)
            refuse(at, "only a width or a height can be held to a constant");
        site.object.constraints.push_back(std::move(parsed));
    }
}

void StoryboardSceneReader::readItems(const Site& site)
{
    children(site, NSMenuItem::descriptor(), "a menu item", site.object.items);
}

void StoryboardSceneReader::readSubmenu(const Site& site)
{
    site.object.submenu = child(site.value, site.at, site.depth, NSMenu::descriptor(), "a menu");
}

void StoryboardSceneReader::readView(const Site& site)
{
    site.object.view = child(site.value, site.at, site.depth, NSView::descriptor(), "a view");
}

void StoryboardSceneReader::readWindow(const Site& site)
{
    site.object.window = child(site.value, site.at, site.depth, NSWindow::descriptor(), "a window");
}

void StoryboardSceneReader::readChildren(const Site& site)
{
    std::size_t index = 0;
    for (const auto& item : expectArray(site.value, site.at))
        site.object.children.push_back(controllerReference(item, element(site.at, index++), site.depth));
}

void StoryboardSceneReader::readContentViewController(const Site& site)
{
    site.object.contentViewController = controllerReference(site.value, site.at, site.depth);
}

void StoryboardSceneReader::readSegues(const Site& site)
{
    std::size_t index = 0;
    for (const auto& item : expectArray(site.value, site.at)) {
        std::string at = element(site.at, index++);
        const Json& segue = expectObject(item, at);
        allowOnly(segue, at, {"identifier", "class", "destination"});
        for (const char* key : {"identifier", "destination"})
            required(segue, at, key);
        StoryboardSegueTemplate parsed;
        parsed.identifier = requireName(*find(segue, "identifier"), at + ".identifier");
        const Json* className = find(segue, "class");
        parsed.className = className ? requireName(*className, at + ".class") : String("NSStoryboardSegue");
        if (!StoryboardClassRegistry::shared().segueClassNamed(parsed.className))
            refuse(at + ".class", "unknown segue class " + quoted(parsed.className.utf8()));
        parsed.destination = requireName(*find(segue, "destination"), at + ".destination");
        for (const auto& earlier : site.object.segues)
            if (earlier.identifier == parsed.identifier)
                refuse(at + ".identifier", "the segue " + quoted(parsed.identifier.utf8()) + " is given twice");
        sceneReferences_.push_back({at + ".destination", parsed.destination});
        site.object.segues.push_back(std::move(parsed));
    }
}

std::unique_ptr<StoryboardObject> StoryboardSceneReader::child(const Json& json, const std::string& path, int depth,
                                                               const ClassDescriptor& kind, const char* kindName)
{
    auto object = this->object(json, path, depth + 1);
    if (!isKind(object->cls, kind))
        refuse(path + ".class", object->className.utf8() + " is not " + kindName);
    return object;
}

void StoryboardSceneReader::children(const Site& site, const ClassDescriptor& kind, const char* kindName,
                                     std::vector<std::unique_ptr<StoryboardObject>>& into)
{
    std::size_t index = 0;
    for (const auto& item : expectArray(site.value, site.at))
        into.push_back(child(item, element(site.at, index++), site.depth, kind, kindName));
}

StoryboardReference StoryboardSceneReader::controllerReference(const Json& json, const std::string& path, int depth)
{
    StoryboardReference reference;
    if (json.is_string()) {
        reference.scene = requireName(json, path);
        embedded_.push_back({path, reference.scene});
    } else {
        reference.object = child(json, path, depth, NSViewController::descriptor(), "a view controller");
    }
    return reference;
}

}  // namespace detail
