// What other programs of the session can make of the bus, where any program
// of the user may take names and post: names of the announcements' shape that
// the bus doesn't bear out, programs that call themselves an application
// they don't run, and posts in another's name.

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

// The name that announces an identifier (escaped as a bus name element) for
// a connection.
std::string announcement(const std::string& escapedIdentifier, const std::string& connection)
{
    std::string element = "c" + connection.substr(1);
    std::replace(element.begin(), element.end(), '.', '_');
    return "org.kestrova.Application." + escapedIdentifier + "." + element;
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
        {.label = "another connection's", .name = announcement(switcher, SessionBus::uniqueName())},
        {.label = "a connection that isn't there", .name = announcement(switcher, ":1.999")},
        {.label = "the identifier escaped another way",
         .name = announcement("_63om_2ekestrova_2eKestrova", stranger.uniqueName())},
    };
    for (const Case& c : forged)
        ASSERT_EQ(stranger.own(c.name), 1) << c.label;
    // Its own name last: once this process knows of it, it has been told of
    // the others.
    ASSERT_EQ(stranger.own(announcement(switcher, stranger.uniqueName())), 1);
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
    ASSERT_EQ(stranger.own(announcement("org_2ekestrova_2eOther", bundledConnection)), 1);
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

}  // namespace
