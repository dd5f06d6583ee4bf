// The helper launching in this process over a private bus, while another
// program's "killLauncher" comes in before the helper has registered for it:
// the moment is the test's to choose, so it is the same on every run. The
// switcher is played by our bus peer inside a bundle with the switcher's
// identifier; any other connection is a stranger.

#include "KestrovaHelper/AppDelegate.h"

#include "BusPeerProcess.h"
#include "MainRunLoopWaiting.h"
#include "PrivateSessionBus.h"
#include "RawBus.h"
#include "TemporaryFolder.h"
#include "appkit/NSApplication.h"
#include "driver/DesktopSession.h"
#include "foundation/DetachedProcess.h"
#include "foundation/NSBundle.h"
#include "foundation/NSDistributedNotificationCenter.h"
#include "foundation/NSRunLoop.h"
#include "foundation/SessionBus.h"
#include "foundation/SessionProcesses.h"
#include "simulation/ScopedDesktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace {

const String kSwitcher = "com.kestrova.Kestrova";

class LaunchingHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus_.running()) << bus_.error();
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().c_str(), 1);
        // A copy away from the switcher's bundle: the helper finds no switcher
        // to open, and waits for its word.
        std::filesystem::copy(KESTROVA_HELPER_BUNDLE, home_ / "KestrovaHelper.app",
                              std::filesystem::copy_options::recursive);
        NSBundle::setMainBundle(NSBundle::bundleWithPath(String(home_ / "KestrovaHelper.app")));
    }

    void TearDown() override
    {
        NSDistributedNotificationCenter::defaultCenter().removeObserver(*delegate_);
        NSApplication::resetForTesting();
        NSBundle::setMainBundle(nullptr);
        SessionBus::disconnect();
        DetachedProcess::setInheritedArguments({});
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    PrivateSessionBus bus_;
    TemporaryFolder home_;
    simulation::ScopedDesktop desktop_{simulation::DesktopState{
        .applications = {{.pid = 50, .localizedName = String("KestrovaHelper"), .ownProcess = true}},
    }};
    std::shared_ptr<AppDelegate> delegate_ = std::make_shared<AppDelegate>();
};

TEST_F(LaunchingHelperTest, AKillLauncherThatComesDuringLaunchIsMatchedOnceTheHelperListens)
{
    TemporaryFolder switcherFolder;
    const std::string switcherProgram = BusPeerProcess::inBundle(switcherFolder, kSwitcher.utf8());
    // The switcher announces itself, posts and withdraws (it no longer runs
    // as far as anyone can tell); once this process has seen it go, it has
    // read all it sent.
    auto switcherPosts = [&] {
        BusPeerProcess switcher(bus_, switcherProgram);
        ASSERT_FALSE(switcher.connection().empty());
        bool gone = false;
        auto watching = SessionProcesses::observe([&](const SessionProcess&, bool arrived) {
            gone = gone || !arrived;
            NSRunLoop::mainRunLoop().stop();
        });
        ASSERT_EQ(switcher.ask("announce com.kestrova.Kestrova"), "announced com.kestrova.Kestrova 1");
        ASSERT_EQ(switcher.ask("post killLauncher com.kestrova.Kestrova"), "posted");
        ASSERT_EQ(switcher.ask("withdraw com.kestrova.Kestrova"), "withdrawn com.kestrova.Kestrova");
        ASSERT_TRUE(runMainRunLoopUntil([&] { return gone; }));
    };
    auto strangerPosts = [&](const String& object) {
        RawBus other(bus_.address());
        ASSERT_TRUE(other.ok());
        ASSERT_TRUE(other.postKillLauncher(object));
        ASSERT_TRUE(other.ping(SessionBus::uniqueName()));
    };
    struct Case {
        const char* label;
        std::function<void()> post;
        bool quits;
    };
    const Case cases[] = {
        {.label = "the switcher's, which has withdrawn since", .post = switcherPosts, .quits = true},
        {.label = "another program's", .post = [&] { strangerPosts("com.example.Other"); }, .quits = false},
        {.label = "a stranger's, in the switcher's name", .post = [&] { strangerPosts(kSwitcher); }, .quits = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        NSApplication::resetForTesting();
        auto application = NSApplication::sharedApplication();
        application->setDelegate(delegate_);
        std::ostringstream out;
        std::istringstream in;
        DesktopSession session(out, in);
        std::string home = home_.path();
        char program[] = "KestrovaHelper";
        char homeOption[] = "--home";
        char* argv[] = {program, homeOption, home.data(), nullptr};
        ASSERT_FALSE(session.prepare(3, argv));
        ASSERT_TRUE(SessionBus::isConnected());

        // On the bus, not yet launched: the post is in this process's hands,
        // and kept.
        c.post();
        EXPECT_FALSE(application->isTerminated());

        session.launch(*application);
        EXPECT_EQ(application->isTerminated(), c.quits) << out.str();

        // Launch over, nothing is kept back any more.
        if (!c.quits) {
            switcherPosts();
            NSRunLoop::mainRunLoop().runUntilIdle();
            EXPECT_TRUE(application->isTerminated()) << out.str();
        }
        session.finish();
        NSDistributedNotificationCenter::defaultCenter().removeObserver(*delegate_);
    }
}

}  // namespace
