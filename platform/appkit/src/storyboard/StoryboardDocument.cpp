#include "storyboard/StoryboardDocument.h"

#include "appkit/NSViewController.h"
#include "appkit/NSWindowController.h"
#include "foundation/JsonReading.h"
#include "storyboard/StoryboardReading.h"
#include "storyboard/StoryboardSceneReader.h"

#include <functional>
#include <set>
#include <unordered_map>

namespace detail {

namespace {

using namespace StoryboardReading;

// A scene that embeds itself, directly or through others, could never be
// made.
void checkEmbeddingCycles(const StoryboardDocument& document,
                          const std::unordered_map<String, std::vector<std::pair<std::string, String>>>& embeds)
{
    enum class Mark { None, Visiting, Done };
    std::unordered_map<String, Mark> marks;
    std::function<void(const String&)> visit = [&](const String& scene) {
        marks[scene] = Mark::Visiting;
        auto found = embeds.find(scene);
        if (found != embeds.end()) {
            for (const auto& [path, next] : found->second) {
                Mark mark = marks[next];
                if (mark == Mark::Visiting)
                    refuse(path, "the scene " + quoted(next.utf8()) + " would contain itself");
                if (mark == Mark::None)
                    visit(next);
            }
        }
        marks[scene] = Mark::Done;
    };
    for (const auto& scene : document.scenes)
        if (marks[scene.identifier] == Mark::None)
            visit(scene.identifier);
}

using SceneReferences = std::vector<std::pair<std::string, String>>;

// The scenes a scene's reader saw named, to be checked once all are read.
void noteSceneReferences(const StoryboardSceneReader& reader, SceneReferences& into)
{
    into.insert(into.end(), reader.embeddedScenes().begin(), reader.embeddedScenes().end());
    into.insert(into.end(), reader.segueDestinations().begin(), reader.segueDestinations().end());
}

// The application scene: its objects, and the application's connections to
// its top-level ones.
void readApplicationScene(const Json& value, StoryboardDocument& document, SceneReferences& sceneReferences)
{
    const std::string path = "application";
    const Json& application = expectObject(value, path);
    allowOnly(application, path, {"outlets", "objects", "comment"});
    StoryboardScene& scene = document.application.emplace();
    StoryboardSceneReader reader;
    reader.readObjects(application, path, scene);
    if (const Json* outlets = find(application, "outlets")) {
        std::string at = path + ".outlets";
        for (const auto& [key, target] : expectObject(*outlets, at).items()) {
            if (key != "delegate" && key != "mainMenu")
                refuse(at + "." + key, "the application has no outlet " + quoted(key));
            scene.applicationOutlets.emplace_back(String(key), requireName(target, at + "." + key));
        }
    }
    reader.checkReferences();
    for (const auto& [outlet, target] : scene.applicationOutlets) {
        bool found = false;
        for (const auto& object : scene.objects)
            found = found || object->id == target;
        if (!found)
            refuse(path + ".outlets." + outlet.utf8(),
                   "no top-level object " + quoted(target.utf8()) + " in the scene");
    }
    noteSceneReferences(reader, sceneReferences);
}

// One scene with its controller; `embeds` gets the scenes it embeds.
StoryboardScene readScene(const Json& item, const std::string& path, std::set<String>& identifiers,
                          SceneReferences& embeds, SceneReferences& sceneReferences)
{
    expectObject(item, path);
    allowOnly(item, path, {"identifier", "controller", "objects", "comment"});
    const Json& identifier = required(item, path, "identifier");
    const Json& controller = required(item, path, "controller");
    StoryboardScene scene;
    scene.identifier = requireName(identifier, path + ".identifier");
    if (!identifiers.insert(scene.identifier).second)
        refuse(path + ".identifier", "the scene " + quoted(scene.identifier.utf8()) + " is given twice");
    StoryboardSceneReader reader;
    scene.controller = reader.object(controller, path + ".controller", 0);
    if (!isKind(scene.controller->cls, NSViewController::descriptor()) &&
        !isKind(scene.controller->cls, NSWindowController::descriptor()))
        refuse(path + ".controller.class", scene.controller->className.utf8() + " is not a controller");
    reader.readObjects(item, path, scene);
    reader.checkReferences();
    embeds = reader.embeddedScenes();
    noteSceneReferences(reader, sceneReferences);
    return scene;
}

std::shared_ptr<const StoryboardDocument> readDocument(const Json& json)
{
    expectObject(json, "storyboard");
    allowOnly(json, "storyboard", {"initialController", "application", "scenes", "comment"});
    if (const Json* comment = find(json, "comment"))
        expectString(*comment, "comment");

    auto document = std::make_shared<StoryboardDocument>();
    std::unordered_map<String, SceneReferences> embeds;
    SceneReferences sceneReferences;
    if (const Json* application = find(json, "application"))
        readApplicationScene(*application, *document, sceneReferences);
    if (const Json* scenes = find(json, "scenes")) {
        std::set<String> identifiers;
        std::size_t index = 0;
        for (const auto& item : expectArray(*scenes, "scenes")) {
            SceneReferences embedded;
            auto scene = readScene(item, element("scenes", index++), identifiers, embedded, sceneReferences);
            embeds[scene.identifier] = std::move(embedded);
            document->scenes.push_back(std::move(scene));
        }
    }

    for (const auto& [path, scene] : sceneReferences)
        if (!document->scene(scene))
            refuse(path, "no scene " + quoted(scene.utf8()));
    checkEmbeddingCycles(*document, embeds);

    if (const Json* initial = find(json, "initialController")) {
        document->initialController = requireName(*initial, "initialController");
        if (!document->scene(document->initialController))
            refuse("initialController", "no scene " + quoted(document->initialController.utf8()));
    }
    return document;
}

}  // namespace

const StoryboardScene* StoryboardDocument::scene(const String& identifier) const
{
    for (const auto& scene : scenes)
        if (scene.identifier == identifier)
            return &scene;
    return nullptr;
}

ParseResult<std::shared_ptr<const StoryboardDocument>> StoryboardDocument::parse(std::string_view json)
{
    return StoryboardReading::readDescription(json, readDocument);
}

}  // namespace detail
