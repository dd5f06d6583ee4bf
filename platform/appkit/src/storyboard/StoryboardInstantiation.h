#pragma once

#include "foundation/Id.h"
#include "foundation/NSObject.h"
#include "foundation/String.h"
#include "storyboard/NibDocument.h"
#include "storyboard/StoryboardBinding.h"
#include "storyboard/StoryboardConstraint.h"
#include "storyboard/StoryboardDocument.h"
#include "storyboard/StoryboardObject.h"
#include "storyboard/StoryboardReference.h"
#include "storyboard/StoryboardScene.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class NSApplication;
class NSMenuItem;
class NSStoryboard;
class NSView;
class NSWindow;

namespace detail {

// Why making a scene failed; the storyboard logs it and answers nothing.
struct StoryboardInstantiationError {
    std::string message;
};

// Makes the objects of one scene and connects them. Each scene has its own
// namespace of identifiers; a scene embedded by name gets an instantiation
// of its own.
class StoryboardInstantiation {
public:
    StoryboardInstantiation(std::shared_ptr<NSStoryboard> storyboard, const StoryboardDocument& document,
                            std::shared_ptr<NSApplication> application);

    // Both raise StoryboardInstantiationError (and let the framework's own
    // exceptions through, for the storyboard to turn into the same).
    std::shared_ptr<NSObject> controller(const StoryboardScene& scene);
    std::vector<std::pair<String, std::shared_ptr<NSObject>>> applicationObjects(const StoryboardScene& scene);
    // A nib's top-level objects, connected to the owner (which may be nil).
    std::vector<std::shared_ptr<NSObject>> nibObjects(const NibDocument& nib, const Id& owner);

private:
    std::shared_ptr<NSObject> make(const StoryboardObject& object);
    void connect(const StoryboardObject& object);
    // The framework objects' own connections.
    void connectView(const StoryboardObject& object, NSView& view);
    void connectWindow(const StoryboardObject& object, NSWindow& window);
    void connectMenuItem(const StoryboardObject& object, NSMenuItem& item);
    // Properties and outlets, by key-value coding.
    void setKeys(const StoryboardObject& object, NSObject& made);
    void connectAction(const StoryboardObject& object, const std::shared_ptr<NSObject>& made);
    void bind(const StoryboardObject& object, const StoryboardBinding& binding, NSObject& made);
    // What was made from `object`, as the class the description checked.
    template <class T> std::shared_ptr<T> madeFrom(const StoryboardObject& object) const;
    // The object's delegate, which must adopt the `kind` of delegate protocol.
    template <class Delegate>
    std::shared_ptr<Delegate> delegateOf(const StoryboardObject& object, const char* kind) const;
    std::shared_ptr<NSObject> resolve(const String& reference, const std::string& path) const;
    std::shared_ptr<NSObject> embedded(const StoryboardReference& reference, const std::string& path);
    void connectViewController(const StoryboardObject& object, const std::shared_ptr<NSObject>& made);
    void connectWindowController(const StoryboardObject& object, const std::shared_ptr<NSObject>& made);
    // Makes and activates the constraints the connected objects listed,
    // once every view is in its place.
    void activateConstraints();

    std::shared_ptr<NSStoryboard> storyboard_;
    const StoryboardDocument& document_;
    std::shared_ptr<NSApplication> application_;
    std::unordered_map<String, std::shared_ptr<NSObject>> byIdentifier_;
    std::unordered_map<const StoryboardObject*, std::shared_ptr<NSObject>> byTemplate_;
    std::vector<const StoryboardConstraint*> constraints_;
};

}  // namespace detail
