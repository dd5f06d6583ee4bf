// What other programs of the session can make of the bus, where any program
// of the user may take names and post: names of the announcements' shape that
// the bus doesn't bear out, programs that call themselves an application
// they don't run, posts in another's name, and programs squatting on the
// claims to start an application and to be its one instance.

#include "foundation/SessionProcesses.h"

#include "BusPeerProcess.h"
#include "MainRunLoopWaiting.h"
#include "RawBus.h"
#include "SessionBusFixture.h"
#include "TemporaryFolder.h"
#include "foundation/Log.h"
#include "foundation/NSDistributedNotificationCenter.h"
#include "foundation/NSNotification.h"
#include "foundation/NSRunLoop.h"
#include "foundation/ScopedVirtualClock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

const String kSwitcher = "com.kestrova.Kestrova";
const String kPeer = "org.kestrova.Peer";

std::string ownExecutable()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// Waits until this process knows the announcement, as it is.
bool waitUntilListed(const SessionProcess& expected)
{
    auto observation = SessionProcesses::observe([](const SessionProcess&, bool) { NSRunLoop::mainRunLoop().stop(); });
    return runMainRunLoopUntil([&] {
        auto listed = SessionProcesses::list(expected.bundleIdentifier);
        return std::find(listed.begin(), listed.end(), expected) != listed.end();
    });
}

class SessionProcessesTest : public SessionBusFixture {
protected:
    ScopedVirtualClock clock_;
    TemporaryFolder folder_;
};

TEST_F(SessionProcessesTest, NamesThatTheBusDoesNotBearOutAnnounceNothing)
{
    ScopedLogCapture log;
    RawBus stranger(bus_.address());
    ASSERT_TRUE(stranger.ok());
    const std::string switcher = "com_2ekestrova_2eKestrova";
    struct Case {
        const char* label;
        std::string name;
    };
    const Case forged[] = {
        {.label = "another connection's", .name = RawBus::announcement(switcher, SessionBus::uniqueName())},
        {.label = "a connection that isn't there", .name = RawBus::announcement(switcher, ":1.999")},
        {.label = "the identifier escaped another way",
         .name = RawBus::announcement("_63om_2ekestrova_2eKestrova", stranger.uniqueName())},
    };
    for (const Case& c : forged)
        ASSERT_EQ(stranger.own(c.name), 1) << c.label;
    // Its own name last: once this process knows of it, it has been told of
    // the others.
    ASSERT_EQ(stranger.own(RawBus::announcement(switcher, stranger.uniqueName())), 1);
    const SessionProcess own{.bundleIdentifier = kSwitcher, .processIdentifier = ::getpid(), .isApplication = false};
    ASSERT_TRUE(waitUntilListed(own));
    EXPECT_EQ(SessionProcesses::list(), std::vector{own});

    // Asking the bus itself, or coming onto it afresh, finds no more.
    SessionProcesses::refresh();
    EXPECT_EQ(SessionProcesses::list(), std::vector{own});
    ASSERT_TRUE(SessionBus::connect(bus_.address()));
    EXPECT_EQ(SessionProcesses::list(), std::vector{own});
    for (const Case& c : forged) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(log.sink().contains(LogLevel::Debug,
                                        "Passed over the name " + c.name + " on the session bus: it is held by " +
                                            stranger.uniqueName() + ", not by the connection it names"));
    }
}

TEST_F(SessionProcessesTest, OnlyAProcessThatRunsTheBundlesExecutableIsTheApplication)
{
    BusPeerProcess bundled(bus_, BusPeerProcess::inBundle(folder_, kPeer.utf8()));
    BusPeerProcess bare(bus_);
    ASSERT_FALSE(bundled.connection().empty());
    ASSERT_FALSE(bare.connection().empty());
    struct Case {
        const char* label;
        BusPeerProcess* peer;
        std::string identifier;
        bool application;
    };
    const Case cases[] = {
        {.label = "its bundle's identifier", .peer = &bundled, .identifier = kPeer.utf8(), .application = true},
        {.label = "another identifier", .peer = &bundled, .identifier = "org.kestrova.Other", .application = false},
        {.label = "the same program outside the bundle",
         .peer = &bare,
         .identifier = kPeer.utf8(),
         .application = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(c.peer->ask("announce " + c.identifier), "announced " + c.identifier + " 1");
        EXPECT_TRUE(waitUntilListed({.bundleIdentifier = String(c.identifier),
                                     .processIdentifier = c.peer->pid(),
                                     .isApplication = c.application}));
    }
    // This process, in no bundle, announcing itself: known at once, and no
    // application either.
    ASSERT_TRUE(SessionProcesses::announce(kPeer));
    const SessionProcess self{.bundleIdentifier = kPeer, .processIdentifier = ::getpid(), .isApplication = false};
    auto listed = SessionProcesses::list(kPeer);
    EXPECT_NE(std::find(listed.begin(), listed.end(), self), listed.end());
}

TEST_F(SessionProcessesTest, APostCarriesItsSenderAsTheBusKnowsIt)
{
    BusPeerProcess bundled(bus_, BusPeerProcess::inBundle(folder_, kPeer.utf8()));
    BusPeerProcess bare(bus_);
    const std::string bundledConnection = bundled.connection();
    const std::string bareConnection = bare.connection();
    for (auto* peer : {&bundled, &bare})
        ASSERT_EQ(peer->ask("announce org.kestrova.Peer"), "announced org.kestrova.Peer 1");
    // A stranger that took a name made for the bundled peer's connection.
    RawBus stranger(bus_.address());
    ASSERT_EQ(stranger.own(RawBus::announcement("org_2ekestrova_2eOther", bundledConnection)), 1);
    ASSERT_TRUE(
        waitUntilListed({.bundleIdentifier = kPeer, .processIdentifier = bundled.pid(), .isApplication = true}));
    ASSERT_TRUE(waitUntilListed({.bundleIdentifier = kPeer, .processIdentifier = bare.pid(), .isApplication = false}));

    std::map<std::string, std::optional<NSNotificationSender>> senders;
    auto& center = NSDistributedNotificationCenter::defaultCenter();
    auto token = center.addObserverForName(String("hello"), Id(), [&](NSNotification& notification) {
        senders[notification.object().string()->utf8()] = notification.sender();
        NSRunLoop::mainRunLoop().stop();
    });
    ASSERT_EQ(bundled.ask("post hello bundled"), "posted");
    ASSERT_EQ(bare.ask("post hello bare"), "posted");
    ASSERT_TRUE(stranger.post("hello", Id(String("stranger"))));
    center.postNotificationName("hello", "own");
    ASSERT_TRUE(runMainRunLoopUntil([&] { return senders.size() == 4; }));
    center.removeObserver(*token);

    EXPECT_EQ(senders["bundled"],
              (NSNotificationSender{
                  .connection = bundledConnection, .processIdentifier = bundled.pid(), .applications = {kPeer}}));
    EXPECT_EQ(senders["bare"], (NSNotificationSender{
                                   .connection = bareConnection, .processIdentifier = bare.pid(), .applications = {}}));
    EXPECT_EQ(senders["stranger"],
              (NSNotificationSender{.connection = stranger.uniqueName(), .processIdentifier = 0, .applications = {}}));
    EXPECT_EQ(senders["own"], std::nullopt);
}

TEST_F(SessionProcessesTest, AStandInGivesWayOnlyToAStartOfTheApplication)
{
    ScopedLogCapture log;
    BusPeerProcess application(bus_, BusPeerProcess::inBundle(folder_, kPeer.utf8()));
    ASSERT_FALSE(application.connection().empty());
    RawBus stranger(bus_.address());
    const std::string instance = "org.kestrova.Instance.org_2ekestrova_2ePeer";
    const std::string strangerText =
        stranger.uniqueName() + " (pid " + std::to_string(::getpid()) + ", " + ownExecutable() + ")";

    // A stranger squatting on the claim: the stand-in goes on, in line
    // behind it.
    ASSERT_EQ(stranger.own(instance), 1);
    int replaced = 0;
    EXPECT_TRUE(SessionProcesses::claimInstance(kPeer, true, [&] {
        ++replaced;
        NSRunLoop::mainRunLoop().stop();
    }));
    EXPECT_TRUE(log.sink().contains(LogLevel::Default, "The instance of org.kestrova.Peer is claimed by " +
                                                           strangerText +
                                                           ", which is no start of it: this start goes on"));

    // Once it has gone the stand-in holds the claim, and a stranger taking
    // it over doesn't make it go.
    ASSERT_GE(stranger.release(instance), 0);
    ASSERT_EQ(stranger.own(instance, SD_BUS_NAME_REPLACE_EXISTING), 1);
    ASSERT_TRUE(stranger.ping(SessionBus::uniqueName()));
    NSRunLoop::mainRunLoop().runUntilIdle();
    EXPECT_EQ(replaced, 0);
    EXPECT_TRUE(log.sink().contains(LogLevel::Default, "The instance of org.kestrova.Peer was taken by " +
                                                           strangerText + ", which is no start of it: this one stays"));

    // A start of the application takes it over (the stranger gone, the
    // stand-in had it back), and the stand-in is told to go, once.
    ASSERT_GE(stranger.release(instance), 0);
    ASSERT_EQ(application.ask("claim org.kestrova.Peer start"), "claimed org.kestrova.Peer 1");
    ASSERT_TRUE(runMainRunLoopUntil([&] { return replaced > 0; }));
    EXPECT_EQ(replaced, 1);

    // While it runs, a new stand-in gives way before it starts.
    ASSERT_TRUE(SessionBus::connect(bus_.address()));
    EXPECT_FALSE(SessionProcesses::claimInstance(kPeer, true));
}

TEST_F(SessionProcessesTest, AClaimToStartCountsOnlyWhenAnApplicationHoldsIt)
{
    ScopedLogCapture log;
    RawBus stranger(bus_.address());
    const std::string launching = "org.kestrova.Launching.org_2ekestrova_2ePeer";
    ASSERT_EQ(stranger.own(launching), 1);
    EXPECT_TRUE(SessionProcesses::claimLaunch(kPeer));
    EXPECT_TRUE(log.sink().contains(LogLevel::Default, "The start of org.kestrova.Peer is claimed by " +
                                                           stranger.uniqueName() + " (pid " +
                                                           std::to_string(::getpid()) + ", " + ownExecutable() +
                                                           "), which is no application: this process starts it"));
    SessionProcesses::releaseLaunch(kPeer);
    ASSERT_GE(stranger.release(launching), 0);

    BusPeerProcess application(bus_, BusPeerProcess::inBundle(folder_, kPeer.utf8()));
    ASSERT_FALSE(application.connection().empty());
    ASSERT_EQ(application.ask("launch org.kestrova.Peer"), "launching org.kestrova.Peer 1");
    EXPECT_FALSE(SessionProcesses::claimLaunch(kPeer));
}

}  // namespace
