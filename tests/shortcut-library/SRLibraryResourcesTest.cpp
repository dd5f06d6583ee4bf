#include "shortcut-library/SRCommon.h"

#include "TemporaryFolder.h"
#include "appkit/NSBitmapImageRep.h"
#include "appkit/NSImage.h"
#include "foundation/NSBundle.h"
#include "foundation/NSException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

std::string infoPlist(const std::string& identifier)
{
    return "{ CFBundleIdentifier = \"" + identifier + "\"; CFBundleVersion = \"7\"; }";
}

// A temporary application bundle that tests make the main bundle; the
// library's own code bundle stays where the build put it unless a test moves it.
class SRLibraryResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app_ = root_ / "Test.app";
        writeFile(app_ / "Contents/Info.plist", infoPlist("com.kestrova.test"));
        fs::create_directories(app_ / "Contents/Resources");
    }
    void TearDown() override
    {
        NSBundle::resetForTesting();
        detail::SRSetLibraryCodeBundlePath(SR_TEST_CODE_BUNDLE);
    }
    void useApp() { NSBundle::setMainBundle(NSBundle::bundleWithPath(String(app_.string()))); }
    void addResourceBundle(const fs::path& resources, const std::string& spaceText)
    {
        fs::path bundle = resources / "ShortcutLibrary_ShortcutLibrary.bundle";
        writeFile(bundle / "Info.plist", infoPlist("com.kestrova.resources.copy"));
        writeFile(bundle / "Resources/en.lproj/ShortcutLibrary.strings", "\"Space\" = \"" + spaceText + "\";\n");
    }

    TemporaryFolder folder_;
    fs::path root_ = folder_.path();
    fs::path app_;
};

TEST_F(SRLibraryResourcesTest, TheBuildsBundleBesideTheCodeIsFoundAndReadsItsTable)
{
    useApp();
    auto bundle = SRLibraryBundle();
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(bundle->bundlePath().hasSuffix("ShortcutLibrary_ShortcutLibrary.bundle"));
    EXPECT_TRUE(bundle->objectForInfoDictionaryKey("CFBundleVersion").isString());
    EXPECT_EQ(SRLocalizedText("Space"), String("Space"));
    EXPECT_EQ(SRLocalizedText("Record Shortcut"), String("Record Shortcut"));
    EXPECT_EQ(SRLocalizedText("no such key"), String("no such key"));
}

TEST_F(SRLibraryResourcesTest, ImagesComeFromTheBundleWithTheirSizeAndPixels)
{
    useApp();
    struct Case {
        const char* name;
        NSSize size;
    };
    const Case cases[] = {
        {.name = "sr-mojave-aqua-bezel-normal-left", .size = {6, 22}},
        {.name = "sr-mojave-aqua-button-clear-normal", .size = {14, 14}},
        {.name = "sr-yosemite-aqua-bezel-normal-center", .size = {1, 22}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = SRLibraryImageNamed(c.name);
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->path().hasPrefix(SRLibraryBundle()->bundlePath()));
        EXPECT_EQ(image->size().width, c.size.width);
        EXPECT_EQ(image->size().height, c.size.height);
        ASSERT_TRUE(image->isValid());
        // The PNG and its "@2x" companion, one bitmap for each scale.
        std::vector<NSInteger> widths;
        for (const auto& representation : image->representations())
            widths.push_back(representation->pixelsWide());
        std::sort(widths.begin(), widths.end());
        EXPECT_EQ(widths, (std::vector<NSInteger>{NSInteger(c.size.width), NSInteger(2 * c.size.width)}));
    }
    // A new image each time, so that one user's setSize leaves the next alone.
    EXPECT_NE(SRLibraryImageNamed(cases[0].name), SRLibraryImageNamed(cases[0].name));
}

TEST_F(SRLibraryResourcesTest, AnImageTheBundleLacksIsNil)
{
    // The main bundle has a file of that name; the library doesn't look there.
    std::ofstream(app_ / "Contents/Resources/Only In App.png") << "not read";
    useApp();
    for (const char* name : {"no such image", "", "Only In App", "Assets", "ShortcutLibrary"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(SRLibraryImageNamed(name));
    }
}

TEST_F(SRLibraryResourcesTest, TheApplicationsResourcesComeFirst)
{
    addResourceBundle(app_ / "Contents/Resources", "Leertaste");
    useApp();
    EXPECT_EQ(SRLocalizedText("Space"), String("Leertaste"));
    EXPECT_EQ(SRLocalizedText("Shift"), String("Shift"));  // missing from that table: the key
}

TEST_F(SRLibraryResourcesTest, TheMainBundlesOwnFolderIsTheLastCandidate)
{
    detail::SRSetLibraryCodeBundlePath(String((root_ / "nowhere.framework").string()));
    addResourceBundle(app_, "Last");
    useApp();
    EXPECT_EQ(SRLocalizedText("Space"), String("Last"));
}

TEST_F(SRLibraryResourcesTest, NoBundleAnywhereRaises)
{
    detail::SRSetLibraryCodeBundlePath(String((root_ / "nowhere.framework").string()));
    useApp();
    try {
        SRLibraryBundle();
        FAIL() << "no exception";
    } catch (const NSException& e) {
        EXPECT_EQ(e.reason(), String("unable to find bundle named ShortcutLibrary_ShortcutLibrary"));
    }
}

}  // namespace
