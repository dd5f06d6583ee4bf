#pragma once

#include "foundation/ClassDescriptor.h"
#include "foundation/JsonReading.h"
#include "foundation/String.h"
#include "storyboard/StoryboardObject.h"
#include "storyboard/StoryboardScene.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace detail {

// Reads one scene: the objects, then the checks that need all of them (the
// references between objects of the scene).
class StoryboardSceneReader {
public:
    using Json = JsonReading::Json;

    std::unique_ptr<StoryboardObject> object(const Json& json, const std::string& path, int depth);
    // The objects listed beside a scene's controller (or in the application
    // scene, or a nib, alone).
    void readObjects(const Json& scene, const std::string& path, StoryboardScene& into);

    // Every reference names an object of this scene or one of the
    // framework's shared objects.
    void checkReferences() const;

    // A reference from outside the objects (a nib owner's outlet), checked
    // with the others.
    void refer(const std::string& path, const String& target) { references_.push_back({path, target}); }

    // Scenes this one names: (path, scene) for embedded controllers, and
    // separately the destinations of segues.
    const std::vector<std::pair<std::string, String>>& embeddedScenes() const { return embedded_; }
    const std::vector<std::pair<std::string, String>>& segueDestinations() const { return sceneReferences_; }

private:
    using Kind = const ClassDescriptor& (*)();

    // One key of an object being read.
    struct Site {
        const Json& value;
        std::string at;
        StoryboardObject& object;
        int depth;
    };

    // A key that only objects of some classes take (any class when the
    // kinds are empty), refused for others with `refusal`, and read by
    // `read` once the object's class is known. The table's order is the
    // order of reading, so that of several faults the same one is named.
    struct KeyStep {
        std::string_view key;
        std::array<Kind, 2> kinds;
        const char* refusal;
        void (StoryboardSceneReader::*read)(const Site&);
    };
    static const KeyStep kKeySteps[];

    // The keys of every object, read before the others.
    static constexpr std::string_view kIdentityKeys[] = {"id", "class", "comment", "separator"};

    static bool isObjectKey(std::string_view key);
    static bool takes(const ClassDescriptor& cls, const std::array<Kind, 2>& kinds);

    // The object's class (a separator is a menu item unless it says
    // otherwise) and its identifier in the scene.
    void readIdentity(const Json& json, StoryboardObject& object);
    // Names another object of the scene (or a shared one), checked once the
    // whole scene is read.
    String reference(const Json& value, const std::string& at);
    // Every key of the object at the site must be one its class can set;
    // `what` names the kind of key in the refusal.
    template <typename Read> void readSettableKeys(const Site& site, const char* what, Read read);

    void readProperties(const Site& site);
    void readOutlets(const Site& site);
    void readAction(const Site& site);
    void readBindings(const Site& site);
    void readFrame(const Site& site);
    void readAutoresizingMask(const Site& site);
    void readStyleMask(const Site& site);
    void readDelegate(const Site& site);
    void readKeyEquivalent(const Site& site);
    void readKeyEquivalentModifierMask(const Site& site);
    void readSubviews(const Site& site);
    void readDocumentView(const Site& site);
    // "id.attribute", the item checked once the scene is read.
    std::pair<String, NSInteger> constraintItem(const Json& value, const std::string& at);
    void readConstraints(const Site& site);
    void readItems(const Site& site);
    void readSubmenu(const Site& site);
    void readView(const Site& site);
    void readWindow(const Site& site);
    void readChildren(const Site& site);
    void readContentViewController(const Site& site);
    void readSegues(const Site& site);

    std::unique_ptr<StoryboardObject> child(const Json& json, const std::string& path, int depth,
                                            const ClassDescriptor& kind, const char* kindName);
    void children(const Site& site, const ClassDescriptor& kind, const char* kindName,
                  std::vector<std::unique_ptr<StoryboardObject>>& into);
    // A controller given in place, or by the identifier of its scene.
    StoryboardReference controllerReference(const Json& json, const std::string& path, int depth);

    std::unordered_set<String> ids_;
    std::vector<std::pair<std::string, String>> references_;
    std::vector<std::pair<std::string, String>> embedded_;
    std::vector<std::pair<std::string, String>> sceneReferences_;
};

}  // namespace detail
