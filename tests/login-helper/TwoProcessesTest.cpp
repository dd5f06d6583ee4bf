// The helper and the switcher as the two real programs they are, on a
// private session bus: who starts whom, who tells whom to quit, and that
// nothing is left running afterwards.

#include "ChildProcess.h"
#include "MainRunLoopWaiting.h"
#include "PrivateSessionBus.h"
#include "RawBus.h"
#include "TemporaryFolder.h"
#include "driver/AutostartProgram.h"
#include "foundation/DetachedProcess.h"
#include "foundation/NSBundle.h"
#include "foundation/NSPathUtilities.h"
#include "foundation/NSRunLoop.h"
#include "foundation/SessionBus.h"
#include "foundation/SessionProcesses.h"
#include "servicemanagement/SMLoginItem.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

const String kSwitcher = "com.kestrova.Kestrova";
const String kHelper = "com.kestrova.KestrovaHelper";

// The names another program of the session can take to pass for the
// switcher, or to stand in its way: announcing it (for its own connection or
// another's), and its claims to be started and to be running.
std::string switcherAnnouncement(const std::string& connection)
{
    return RawBus::announcement("com_2ekestrova_2eKestrova", connection);
}
const std::string kSwitcherInstance = "org.kestrova.Instance.com_2ekestrova_2eKestrova";
const std::string kSwitcherLaunch = "org.kestrova.Launching.com_2ekestrova_2eKestrova";

// A desktop of the switcher and Finder, with their pids.
std::string desktopWith(pid_t own, pid_t finder)
{
    return "{\"applications\": [\n"
           "  {\"pid\": " +
           std::to_string(own) +
           ", \"bundleIdentifier\": \"com.kestrova.Kestrova\", \"name\": \"Kestrova\", \"self\": true},\n"
           "  {\"pid\": " +
           std::to_string(finder) + ", \"bundleIdentifier\": \"com.apple.finder\", \"name\": \"Finder\"}\n]}\n";
}

bool hasLine(const std::vector<std::string>& lines, const std::string& wanted)
{
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Whether a process that need not be ours has ended, reaping it when it is
// ours (once its parent has gone we are its subreaper). A zombie that
// another process has yet to reap has ended too.
bool ended(pid_t pid, int pidfd)
{
    if (::waitpid(pid, nullptr, WNOHANG) == pid)
        return true;
    if (::kill(pid, 0) != 0)
        return errno == ESRCH;
    pollfd exited{.fd = pidfd, .events = POLLIN, .revents = 0};
    return pidfd >= 0 && ::poll(&exited, 1, 0) > 0;
}

// Waits up to `limit` for the process to end. A program that has left the
// bus may still be on its way out (closing files, running its exit
// handlers), the more so on a loaded machine: only the limit counts it as
// left running. Wakes as soon as it exits, through its pidfd; checks again
// at least every 50 ms, for the moment it becomes ours to reap.
bool endsWithin(pid_t pid, std::chrono::milliseconds limit)
{
    int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    auto deadline = std::chrono::steady_clock::now() + limit;
    bool done = ended(pid, pidfd);
    while (!done) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd exited{.fd = pidfd, .events = POLLIN, .revents = 0};
        ::poll(&exited, pidfd >= 0 ? 1 : 0, static_cast<int>(std::min<std::int64_t>(left.count(), 50)));
        done = ended(pid, pidfd);
    }
    if (pidfd >= 0)
        ::close(pidfd);
    return done;
}

// A file of /proc; empty once the process it tells of has gone, which may be
// while it is read.
std::string readProcessFile(const std::string& file)
{
    std::string text;
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char chunk[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR))
        text.append(chunk, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    ::close(fd);
    return n < 0 ? std::string() : text;
}

// The processes whose parent is this one that run `program`: those the test
// started, and, as their subreaper, those whose parent has gone since. One
// that has exited and waits to be reaped runs nothing.
std::vector<pid_t> childrenRunning(const std::string& program)
{
    std::vector<pid_t> found;
    std::error_code error;
    auto wanted = std::filesystem::canonical(program, error);
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // "pid (name) state parent ...": the name may hold anything.
        std::string stat = readProcessFile(entry.path() / "stat");
        std::size_t nameEnd = stat.rfind(')');
        if (nameEnd == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(nameEnd + 1));
        char state = 0;
        pid_t parent = 0;
        if (!(fields >> state >> parent) || parent != ::getpid() || state == 'Z')
            continue;
        std::error_code unreadable;
        if (std::filesystem::read_symlink(entry.path() / "exe", unreadable) == wanted)
            found.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Waits for a process that need not be ours to end; false when it still runs
// at the limit (then it is killed).
bool waitForExit(pid_t pid)
{
    if (endsWithin(pid, std::chrono::seconds(10)))
        return true;
    ::kill(pid, SIGKILL);
    endsWithin(pid, std::chrono::seconds(10));
    return false;
}

class TwoProcessesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus_.running()) << bus_.error();
        // Programs that outlive the one that started them come to us, to be
        // reaped.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        ASSERT_TRUE(SessionBus::connect(bus_.address()));
        watching_ = SessionProcesses::observe([this](const SessionProcess& process, bool arrived) {
            if (arrived && process.processIdentifier != ::getpid())
                arrivals_.push_back(process);
            NSRunLoop::mainRunLoop().stop();
        });
        DetachedProcess::setInheritedArguments({"--home", home_.path(), "--no-script"});
        // What this process starts itself, as the system does at login, is on
        // the same bus.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().c_str(), 1);
    }

    void TearDown() override
    {
        for (pid_t pid : started_)
            arrivals_.push_back({.bundleIdentifier = "started by the test", .processIdentifier = pid});
        // A generous limit: every program here is on its way out by now, and
        // a loaded machine may take its time to let it go.
        for (const auto& process : arrivals_) {
            if (!endsWithin(process.processIdentifier, std::chrono::seconds(20))) {
                ADD_FAILURE() << process.bundleIdentifier.utf8() << " (pid " << process.processIdentifier
                              << ") was left running";
                ::kill(process.processIdentifier, SIGKILL);
                waitForExit(process.processIdentifier);
            }
        }
        watching_.reset();
        SessionBus::disconnect();
        DetachedProcess::setInheritedArguments({});
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    // With `errorsToo`, its log comes with its transcript.
    std::unique_ptr<ChildProcess> start(const std::string& program, std::vector<std::string> arguments = {},
                                        bool errorsToo = false)
    {
        arguments.insert(arguments.begin(), {"--home", home_.path()});
        auto child =
            std::make_unique<ChildProcess>(program, arguments, std::vector{bus_.environmentEntry()}, errorsToo);
        EXPECT_TRUE(child->started()) << program;
        return child;
    }

    // The running applications with the identifier, as this process knows
    // them: programs that only take their names are none of them, nor is
    // this process, whatever names its connections take.
    static std::vector<pid_t> running(const String& identifier)
    {
        std::vector<pid_t> pids;
        for (const auto& process : SessionProcesses::list(identifier)) {
            if (process.isApplication && process.processIdentifier != ::getpid())
                pids.push_back(process.processIdentifier);
        }
        return pids;
    }
    static std::size_t count(const String& identifier) { return running(identifier).size(); }
    std::size_t arrived(const String& identifier) const
    {
        return std::count_if(arrivals_.begin(), arrivals_.end(),
                             [&](const SessionProcess& p) { return p.bundleIdentifier == identifier; });
    }
    static bool waitFor(const std::function<bool()>& done) { return runMainRunLoopUntil(done); }

    // This process has taken in what the bus told it so far: a ping reaches
    // our connection behind every notice the bus sent it before.
    void catchUpWithTheBus()
    {
        RawBus probe(bus_.address());
        ASSERT_TRUE(probe.ok());
        ASSERT_TRUE(probe.ping(SessionBus::uniqueName()));
    }

    // Ends the switcher the way the system does, and reads what it wrote.
    // Before the signal, it has taken in what the bus told it (a helper
    // that left, for one), as a ping reaches it behind that; afterwards
    // this process knows it has gone, so that the next switcher looked for
    // is a new one.
    std::vector<std::string> endSwitcher()
    {
        RawBus probe(bus_.address());
        EXPECT_TRUE(probe.ok());
        for (pid_t pid : running(kSwitcher)) {
            EXPECT_TRUE(probe.ping(probe.connectionOf(pid))) << "pid " << pid;
            ::kill(pid, SIGTERM);
            EXPECT_TRUE(waitForExit(pid));
        }
        EXPECT_TRUE(waitFor([] { return count(kSwitcher) == 0; }));
        return linesOf(TemporaryFolder::read(home_ / "Library/Logs/Kestrova.log"));
    }

    PrivateSessionBus bus_;
    TemporaryFolder home_;
    std::shared_ptr<SessionProcesses::Observation> watching_;
    std::vector<SessionProcess> arrivals_;
    std::vector<pid_t> started_;
};

TEST_F(TwoProcessesTest, TheHelperOpensTheSwitcherOnceAndQuitsWhenItSaysSo)
{
    auto helper = start(KESTROVA_HELPER_PROGRAM, {"--no-script"});
    ASSERT_TRUE(waitFor([] { return count(kSwitcher) == 1 && count(kHelper) == 0; }));
    EXPECT_EQ(helper->wait(), 0);
    auto said = helper->readRemainingLines();
    EXPECT_TRUE(hasLine(said, "  quit: KestrovaHelper")) << ::testing::PrintToString(said);

    auto switcher = endSwitcher();
    EXPECT_EQ(arrived(kSwitcher), 1u);
    EXPECT_TRUE(hasLine(switcher, "  notification posted: killLauncher, object \"com.kestrova.Kestrova\""))
        << ::testing::PrintToString(switcher);
    EXPECT_TRUE(hasLine(switcher, "  quit: KestrovaHelper"));
    EXPECT_TRUE(hasLine(switcher, "ended"));
}

TEST_F(TwoProcessesTest, TheHelperQuitsAtOnceWhileTheSwitcherRuns)
{
    auto switcher = start(KESTROVA_PROGRAM, {"--no-script"});
    ASSERT_TRUE(waitFor([] { return count(kSwitcher) == 1; }));

    auto helper = start(KESTROVA_HELPER_PROGRAM, {"--no-script"});
    EXPECT_EQ(helper->wait(), 0);
    EXPECT_EQ(arrived(kSwitcher), 1u) << "nothing else was opened";
    EXPECT_FALSE(std::filesystem::exists(home_ / "Library/Logs/Kestrova.log"));

    // Ended as the system ends a program: it terminates and exits cleanly.
    switcher->kill(SIGTERM);
    EXPECT_EQ(switcher->wait(), 0);
    auto lines = switcher->readRemainingLines();
    // The helper came after the switcher's launch and went at once: nothing
    // to tell it.
    EXPECT_FALSE(hasLine(lines, "  notification posted: killLauncher, object \"com.kestrova.Kestrova\""));
    EXPECT_TRUE(hasLine(lines, "ended"));
}

// The kernel hands out pids without knowing the simulated desktop's: a
// program's real pid may be one the other's desktop gave to a process of its
// own (the more likely once the kernel's pids come round to small numbers).
TEST_F(TwoProcessesTest, TheHelperSeesTheSwitcherWhosePidItsDesktopGaveToItself)
{
    auto switcher = start(KESTROVA_PROGRAM, {"--no-script"});
    ASSERT_TRUE(waitFor([] { return count(kSwitcher) == 1; }));
    pid_t taken = switcher->pid();
    std::string desktop = home_.write("desktop.json", desktopWith(taken, taken + 1));

    auto helper = start(KESTROVA_HELPER_PROGRAM, {"--no-script", "--desktop", desktop}, true);
    auto ended = helper->waitWithin(std::chrono::seconds(20));
    ASSERT_TRUE(ended) << "the helper missed the switcher, and waits";
    EXPECT_EQ(*ended, 0);
    auto said = helper->readRemainingLines();
    const std::string renumbered =
        "default The program com.kestrova.Kestrova of the session (pid " + std::to_string(taken) + ") runs as pid ";
    EXPECT_TRUE(std::any_of(said.begin(), said.end(), [&](const std::string& line) {
        return line.rfind(renumbered, 0) == 0;
    })) << ::testing::PrintToString(said);
    EXPECT_EQ(arrived(kSwitcher), 1u) << "nothing else was opened";
    EXPECT_FALSE(std::filesystem::exists(home_ / "Library/Logs/Kestrova.log"));
    switcher->kill(SIGTERM);
    EXPECT_EQ(switcher->wait(), 0);
}

TEST_F(TwoProcessesTest, TheSwitcherSeesTheHelperWhosePidItsDesktopGaveToAnotherApplication)
{
    // A helper outside the switcher's bundle opens nothing, and waits.
    std::filesystem::copy(KESTROVA_HELPER_BUNDLE, home_ / "KestrovaHelper.app",
                          std::filesystem::copy_options::recursive);
    auto helper = start(home_ / "KestrovaHelper.app/Contents/MacOS/KestrovaHelper", {"--no-script"}, true);
    ASSERT_TRUE(waitFor([] { return count(kHelper) == 1; }));
    pid_t taken = helper->pid();
    std::string desktop = home_.write("desktop.json", desktopWith(taken + 1, taken));

    auto switcher = start(KESTROVA_PROGRAM, {"--no-script", "--desktop", desktop}, true);
    auto ended = helper->waitWithin(std::chrono::seconds(20));
    ASSERT_TRUE(ended) << "the switcher missed the helper, and told it nothing";
    EXPECT_EQ(*ended, 0);
    EXPECT_TRUE(hasLine(helper->readRemainingLines(), "  quit: KestrovaHelper"));
    switcher->kill(SIGTERM);
    EXPECT_EQ(switcher->wait(), 0);
    auto said = switcher->readRemainingLines();
    const std::string renumbered = "default The program com.kestrova.KestrovaHelper of the session (pid " +
                                   std::to_string(taken) + ") runs as pid ";
    EXPECT_TRUE(std::any_of(said.begin(), said.end(), [&](const std::string& line) {
        return line.rfind(renumbered, 0) == 0 && line.ends_with(" on the simulated desktop, where Finder has its pid");
    })) << ::testing::PrintToString(said);
    EXPECT_TRUE(hasLine(said, "  notification posted: killLauncher, object \"com.kestrova.Kestrova\""));
}

TEST_F(TwoProcessesTest, OnlyTheSwitchersOwnKillLauncherEndsTheHelper)
{
    // A copy of the helper outside the switcher's bundle finds no switcher to
    // open, and waits.
    std::filesystem::copy(KESTROVA_HELPER_BUNDLE, home_ / "KestrovaHelper.app",
                          std::filesystem::copy_options::recursive);
    auto helper = start(home_ / "KestrovaHelper.app/Contents/MacOS/KestrovaHelper", {"--no-script"}, true);
    ASSERT_TRUE(waitFor([] { return count(kHelper) == 1; }));

    // A stranger that calls itself the switcher, with a name of its own, and
    // posts. The helper reads the posts in order: when it has said what it
    // made of the last, it has had the others.
    RawBus stranger(bus_.address());
    ASSERT_TRUE(stranger.ok());
    ASSERT_EQ(stranger.own(switcherAnnouncement(stranger.uniqueName())), 1);
    for (const char* object : {"com.example.Other", "com.kestrova.KestrovaHelper", "com.kestrova.Kestrova"})
        ASSERT_TRUE(stranger.postKillLauncher(String(object))) << object;
    std::vector<std::string> said;
    ASSERT_TRUE(helper->readLineStartingWith("default Ignored \"killLauncher\" from process " +
                                                 std::to_string(::getpid()) + " (" + stranger.uniqueName() +
                                                 "): it is not Kestrova",
                                             &said))
        << ::testing::PrintToString(said);
    EXPECT_FALSE(hasLine(said, "  quit: KestrovaHelper")) << ::testing::PrintToString(said);
    EXPECT_EQ(count(kHelper), 1u);

    // The switcher itself, started now, finds the helper running and tells
    // it to go.
    auto switcher = start(KESTROVA_PROGRAM, {"--no-script"});
    EXPECT_EQ(helper->wait(), 0);
    said = helper->readRemainingLines();
    EXPECT_TRUE(hasLine(said, "  quit: KestrovaHelper")) << ::testing::PrintToString(said);
    switcher->kill(SIGTERM);
    EXPECT_EQ(switcher->wait(), 0);
    EXPECT_TRUE(hasLine(switcher->readRemainingLines(),
                        "  notification posted: killLauncher, object \"com.kestrova.Kestrova\""));
}

TEST_F(TwoProcessesTest, AStrangerOnTheBusDoesNotKeepTheHelperFromStartingTheSwitcher)
{
    struct Case {
        const char* label;
        std::function<std::string(const RawBus&)> name;
        // What the helper or the switcher says of it.
        std::string said;
    };
    const Case cases[] = {
        {.label = "announcing the switcher for itself",
         .name = [](const RawBus& stranger) { return switcherAnnouncement(stranger.uniqueName()); },
         .said = ""},
        {.label = "announcing the switcher for another connection",
         .name = [](const RawBus&) { return switcherAnnouncement(":1.999"); },
         .said = ""},
        {.label = "squatting on the switcher's instance",
         .name = [](const RawBus&) { return kSwitcherInstance; },
         .said = "default The instance of com.kestrova.Kestrova is claimed by "},
        {.label = "squatting on the start of the switcher",
         .name = [](const RawBus&) { return kSwitcherLaunch; },
         .said = "default The start of com.kestrova.Kestrova is claimed by "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RawBus stranger(bus_.address());
        ASSERT_TRUE(stranger.ok());
        ASSERT_EQ(stranger.own(c.name(stranger)), 1);

        auto helper = start(KESTROVA_HELPER_PROGRAM, {"--no-script"}, true);
        ASSERT_TRUE(waitFor([] { return count(kSwitcher) == 1 && count(kHelper) == 0; }));
        EXPECT_EQ(helper->wait(), 0);
        auto said = helper->readRemainingLines();
        EXPECT_TRUE(hasLine(said, "  quit: KestrovaHelper")) << ::testing::PrintToString(said);

        auto switcher = endSwitcher();
        EXPECT_TRUE(hasLine(switcher, "  notification posted: killLauncher, object \"com.kestrova.Kestrova\""))
            << ::testing::PrintToString(switcher);
        if (!c.said.empty()) {
            said.insert(said.end(), switcher.begin(), switcher.end());
            EXPECT_TRUE(std::any_of(said.begin(), said.end(), [&](const std::string& line) {
                return line.rfind(c.said, 0) == 0;
            })) << ::testing::PrintToString(said);
        }
        std::filesystem::remove(home_ / "Library/Logs/Kestrova.log");
    }
    EXPECT_EQ(arrived(kSwitcher), std::size(cases));
}

TEST_F(TwoProcessesTest, AProgramThatOnlyCallsItselfAnApplicationIsNoRowOfTheSwitcher)
{
    RawBus stranger(bus_.address());
    ASSERT_TRUE(stranger.ok());
    ASSERT_EQ(stranger.own(RawBus::announcement("com_2eexample_2eImpostor", stranger.uniqueName())), 1);
    ASSERT_EQ(stranger.own(switcherAnnouncement(stranger.uniqueName())), 1);

    auto switcher = start(KESTROVA_PROGRAM, {}, true);
    ASSERT_TRUE(switcher->send("press ctrl+tab"));
    std::vector<std::string> before;
    auto list = switcher->readLineStartingWith("  list of ", &before);
    ASSERT_TRUE(list) << ::testing::PrintToString(before);
    EXPECT_EQ(*list, "  list of 5 rows: Finder · No shortcut | Mail · No shortcut | Notes · No shortcut | Safari · "
                     "No shortcut | Terminal · No shortcut");
    const std::string leftOut = "default The program of the session with pid " + std::to_string(::getpid()) + " (" +
                                std::filesystem::read_symlink("/proc/self/exe").string() + ") announces ";
    for (const char* identifier : {"com.example.Impostor", "com.kestrova.Kestrova"}) {
        SCOPED_TRACE(identifier);
        EXPECT_TRUE(hasLine(before, leftOut + identifier + " without being it: it is left out"))
            << ::testing::PrintToString(before);
    }
    switcher->closeInput();
    EXPECT_EQ(switcher->wait(), 0);
}

TEST_F(TwoProcessesTest, TwoHelpersAtOnceStartOneSwitcherAndBothQuit)
{
    auto first = start(KESTROVA_HELPER_PROGRAM, {"--no-script"});
    auto second = start(KESTROVA_HELPER_PROGRAM, {"--no-script"});
    EXPECT_EQ(first->wait(), 0);
    EXPECT_EQ(second->wait(), 0);
    ASSERT_TRUE(waitFor([] { return count(kSwitcher) >= 1; }));
    endSwitcher();
    EXPECT_EQ(arrived(kSwitcher), 1u);
}

TEST_F(TwoProcessesTest, TheSwitcherAndTheHelperStartedTogetherLeaveOneSwitcherAndNoHelper)
{
    // Each round the two race again, either one out of the gate first.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::unique_ptr<ChildProcess> switcher;
        std::unique_ptr<ChildProcess> helper;
        if (round % 2 == 0) {
            switcher = start(KESTROVA_PROGRAM, {"--no-script"});
            helper = start(KESTROVA_HELPER_PROGRAM, {"--no-script"});
        } else {
            helper = start(KESTROVA_HELPER_PROGRAM, {"--no-script"});
            switcher = start(KESTROVA_PROGRAM, {"--no-script"});
        }

        // The helper saw the switcher at its launch, or was told to quit by it.
        auto helperEnded = helper->waitWithin(std::chrono::seconds(20));
        ASSERT_TRUE(helperEnded) << "the helper was left waiting";
        EXPECT_EQ(*helperEnded, 0);
        // A switcher the helper opened was started before it quit, and is
        // ours now. It was opened only to make sure one runs: it goes by
        // itself, and the one started here stays.
        for (pid_t opened : childrenRunning(KESTROVA_PROGRAM)) {
            if (opened != switcher->pid()) {
                EXPECT_TRUE(waitForExit(opened)) << "a second switcher (pid " << opened << ") stayed";
            }
        }
        EXPECT_EQ(childrenRunning(KESTROVA_PROGRAM), std::vector<pid_t>{switcher->pid()});

        // Once it is on the bus it ends cleanly, as the system ends it. The
        // switcher of the round before may still be known here a moment
        // after it went: this very one is waited for.
        pid_t started = switcher->pid();
        ASSERT_TRUE(waitFor([started] {
            auto pids = running(kSwitcher);
            return std::find(pids.begin(), pids.end(), started) != pids.end();
        }));
        switcher->kill(SIGTERM);
        EXPECT_EQ(switcher->wait(), 0);
        EXPECT_TRUE(childrenRunning(KESTROVA_HELPER_PROGRAM).empty());
    }
}

TEST_F(TwoProcessesTest, ASwitcherOpenedOnlyToMakeSureOneRunsGivesWayToAnyOtherStartOfIt)
{
    const std::string standIn = std::string(SessionProcesses::standInVariable) + "=1";
    auto opened = std::make_unique<ChildProcess>(KESTROVA_PROGRAM,
                                                 std::vector<std::string>{"--home", home_.path(), "--no-script"},
                                                 std::vector{bus_.environmentEntry(), standIn}, true);
    ASSERT_TRUE(waitFor([] { return count(kSwitcher) == 1; }));
    std::vector<std::string> said;
    ASSERT_TRUE(opened->readLineStartingWith("> launch", &said));

    // A stranger that takes the claim over is passed over: the opened one
    // stays, in line for the claim, and has it back once the stranger goes.
    {
        RawBus stranger(bus_.address());
        ASSERT_TRUE(stranger.ok());
        ASSERT_EQ(stranger.own(kSwitcherInstance, SD_BUS_NAME_REPLACE_EXISTING), 1);
        auto stays = opened->readLineStartingWith("default The instance of com.kestrova.Kestrova was taken by " +
                                                      stranger.uniqueName() + " (pid " + std::to_string(::getpid()),
                                                  &said);
        ASSERT_TRUE(stays) << ::testing::PrintToString(said);
        EXPECT_TRUE(stays->ends_with("), which is no start of it: this one stays")) << *stays;
        ASSERT_GE(stranger.release(kSwitcherInstance), 0);
    }

    // Another start of the switcher: the one already running makes room.
    auto other = start(KESTROVA_PROGRAM, {"--no-script"});
    auto ended = opened->waitWithin(std::chrono::seconds(20));
    ASSERT_TRUE(ended) << "the opened switcher stayed";
    EXPECT_EQ(*ended, 0);
    said = opened->readRemainingLines();
    EXPECT_TRUE(hasLine(said, "  quit: Kestrova")) << ::testing::PrintToString(said);
    pid_t otherPid = other->pid();
    ASSERT_TRUE(waitFor([otherPid] { return running(kSwitcher) == std::vector<pid_t>{otherPid}; }));

    // While that start runs, a switcher opened to make sure one runs goes at
    // once, without launching or showing itself on the bus.
    auto late = std::make_unique<ChildProcess>(KESTROVA_PROGRAM,
                                               std::vector<std::string>{"--home", home_.path(), "--no-script"},
                                               std::vector{bus_.environmentEntry(), standIn});
    ended = late->waitWithin(std::chrono::seconds(20));
    ASSERT_TRUE(ended) << "the second opened switcher stayed";
    EXPECT_EQ(*ended, 0);
    EXPECT_EQ(late->readRemainingLines(),
              std::vector<std::string>{"Kestrova: another start of it runs already, so this one gives way"});
    other->kill(SIGTERM);
    EXPECT_EQ(other->wait(), 0);
}

TEST_F(TwoProcessesTest, AtLoginTheRegisteredHelperStartsTheSwitcher)
{
    // The registration writes the autostart entry into the home, as the
    // preferences do through the same call.
    setHomeDirectory(String(home_.path()));
    NSBundle::setMainBundle(NSBundle::bundleWithPath(KESTROVA_APP_BUNDLE));
    ASSERT_TRUE(SMLoginItemSetEnabled(kHelper, true));
    std::vector<std::string> problems;
    auto programs = AutostartProgram::enabledIn(home_.path(), problems);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_EQ(programs[0].command, std::vector<std::string>{KESTROVA_HELPER_PROGRAM});

    std::string error;
    auto helper = programs[0].start(home_ / "Library/Logs", error);
    ASSERT_TRUE(helper) << error;
    started_.push_back(*helper);
    ASSERT_TRUE(waitFor([] { return count(kSwitcher) == 1 && count(kHelper) == 0; }));
    auto switcher = endSwitcher();
    EXPECT_TRUE(hasLine(switcher, "  notification posted: killLauncher, object \"com.kestrova.Kestrova\""));

    ASSERT_TRUE(SMLoginItemSetEnabled(kHelper, false));
    EXPECT_TRUE(AutostartProgram::enabledIn(home_.path(), problems).empty());
    NSBundle::setMainBundle(nullptr);
}

TEST_F(TwoProcessesTest, ALoginWhileTheSwitcherRunsStartsAHelperThatQuitsAtOnce)
{
    home_.write(".config/autostart/com.kestrova.KestrovaHelper.desktop",
                "[Desktop Entry]\nType=Application\nName=KestrovaHelper\nExec=\"" KESTROVA_HELPER_PROGRAM "\"\n");
    auto switcher = start(KESTROVA_PROGRAM);
    ASSERT_TRUE(waitFor([] { return count(kSwitcher) == 1; }));
    ASSERT_TRUE(switcher->send("login"));
    std::vector<std::string> skipped;
    const std::string startedLine = "  started at login: KestrovaHelper (pid ";
    auto started = switcher->readLineStartingWith(startedLine, &skipped);
    ASSERT_TRUE(started) << ::testing::PrintToString(skipped);

    // The helper may come onto the bus and leave again before this process
    // has learnt who it was, so its end is watched by its pid, and what it
    // did is read from its log. Its coming may be taken in here only after
    // it ended: once this process has caught up with the bus, the helper
    // can only go.
    pid_t helper = std::stoi(started->substr(startedLine.size()));
    EXPECT_TRUE(endsWithin(helper, std::chrono::seconds(20))) << "the helper quits by itself";
    catchUpWithTheBus();
    ASSERT_TRUE(waitFor([] { return count(kHelper) == 0; }));
    EXPECT_LE(arrived(kHelper), 1u);
    auto said = linesOf(TemporaryFolder::read(home_ / "Library/Logs/KestrovaHelper.log"));
    EXPECT_TRUE(hasLine(said, "  quit: KestrovaHelper")) << ::testing::PrintToString(said);
    EXPECT_EQ(count(kSwitcher), 1u);
    switcher->closeInput();
    EXPECT_EQ(switcher->wait(), 0);
}

}  // namespace
