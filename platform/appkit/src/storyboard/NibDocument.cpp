#include "storyboard/NibDocument.h"

#include "foundation/JsonReading.h"
#include "storyboard/StoryboardClassRegistry.h"
#include "storyboard/StoryboardReading.h"
#include "storyboard/StoryboardSceneReader.h"

namespace detail {

namespace {

using namespace StoryboardReading;

std::shared_ptr<const NibDocument> readNib(const Json& json)
{
    expectObject(json, "nib");
    allowOnly(json, "nib", {"owner", "objects", "comment"});
    if (const Json* comment = find(json, "comment"))
        expectString(*comment, "comment");
    auto nib = std::make_shared<NibDocument>();
    StoryboardSceneReader reader;
    reader.readObjects(json, "", nib->scene);
    if (const Json* owner = find(json, "owner")) {
        const std::string path = "owner";
        expectObject(*owner, path);
        allowOnly(*owner, path, {"class", "outlets", "comment"});
        nib->ownerClass = requireName(required(*owner, path, "class"), path + ".class");
        auto entry = StoryboardClassRegistry::shared().classNamed(nib->ownerClass);
        if (!entry)
            refuse(path + ".class", "unknown class " + quoted(nib->ownerClass.utf8()));
        nib->ownerCls = entry->cls;
        if (const Json* outlets = find(*owner, "outlets")) {
            std::string at = path + ".outlets";
            for (const auto& [key, target] : expectObject(*outlets, at).items()) {
                if (!hasSetter(*nib->ownerCls, String(key)))
                    refuse(at + "." + key, nib->ownerClass.utf8() + " has no outlet " + quoted(key));
                String name = requireName(target, at + "." + key);
                reader.refer(at + "." + key, name);
                nib->ownerOutlets.emplace_back(String(key), name);
            }
        }
    }
    reader.checkReferences();
    if (!reader.embeddedScenes().empty())
        refuse(reader.embeddedScenes().front().first, "a nib names no scenes");
    if (!reader.segueDestinations().empty())
        refuse(reader.segueDestinations().front().first, "a nib names no scenes");
    return nib;
}

}  // namespace

ParseResult<std::shared_ptr<const NibDocument>> NibDocument::parse(std::string_view json)
{
    return StoryboardReading::readDescription(json, readNib);
}

}  // namespace detail
