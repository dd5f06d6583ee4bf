#include "KestrovaHelper/AppDelegate.h"

#include "appkit/NSApplication.h"
#include "appkit/NSRunningApplication.h"
#include "appkit/NSWorkspace.h"
#include "appkit/NSWorkspaceOpenConfiguration.h"
#include "foundation/Log.h"
#include "foundation/NSDistributedNotificationCenter.h"
#include "foundation/NSNotification.h"
#include "foundation/NSRunLoop.h"
#include "foundation/NSURL.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

const String AppDelegate::mainBundleIdentifier = "com.kestrova.Kestrova";

namespace {

const String kKillLauncherNotification = "killLauncher";
const Selector kTerminate("terminate");
const Selector kKillLauncher("killLauncher:");

bool switcherRuns()
{
    for (const auto& application : NSWorkspace::sharedWorkspace().runningApplications()) {
        auto identifier = application->bundleIdentifier();
        if (identifier && *identifier == AppDelegate::mainBundleIdentifier)
            return true;
    }
    return false;
}

std::string describe(const NSNotificationSender& sender)
{
    if (sender.processIdentifier)
        return "process " + std::to_string(sender.processIdentifier) + " (" + sender.connection + ")";
    return "the connection " + sender.connection;
}

}  // namespace

void AppDelegate::describe(ClassDescriptor& d)
{
    d.method<AppDelegate>(kTerminate, ReturnKind::Void, [](AppDelegate& self, std::span<const Id>) {
        self.terminate();
        return Id();
    });
    d.method<AppDelegate>(kKillLauncher, ReturnKind::Void, [](AppDelegate& self, std::span<const Id> arguments) {
        if (auto notification = arguments.empty() ? nullptr : arguments[0].object<NSNotification>())
            self.killLauncher(*notification);
        return Id();
    });
}

void AppDelegate::applicationDidFinishLaunching(NSNotification&)
{
    if (switcherRuns()) {
        terminate();
        return;
    }

    // Listening before opening: the switcher's post at the end of its launch
    // can't come before we hear it.
    NSDistributedNotificationCenter::defaultCenter().addObserver(*this, kKillLauncher, kKillLauncherNotification,
                                                                 Id(mainBundleIdentifier));

    auto& workspace = NSWorkspace::sharedWorkspace();
    auto url = workspace.URLForApplicationWithBundleIdentifier(mainBundleIdentifier);
    if (!url)
        return;
    workspace.openApplicationAtURL(url, NSWorkspaceOpenConfiguration::configuration(), nullptr);

    // The switcher we opened may never come (it failed to start, or went):
    // we don't wait for it without end.
    std::weak_ptr<NSObject> weak = weak_from_this();
    NSRunLoop::mainRunLoop().performAfterDelay(switcherStartLimit, [weak] {
        auto self = std::static_pointer_cast<AppDelegate>(weak.lock());
        if (!self || !NSApp() || NSApp()->isTerminated())
            return;
        if (!switcherRuns())
            Log::error(
                "Kestrova has not started within %g seconds of being opened: KestrovaHelper stops waiting for it",
                switcherStartLimit);
        self->terminate();
    });
}

void AppDelegate::killLauncher(NSNotification& notification)
{
    // Any program of the session can post this; only the switcher's own
    // word counts. A post of this process itself is taken as it comes: no
    // other program can make one.
    const auto& sender = notification.sender();
    if (sender && std::find(sender->applications.begin(), sender->applications.end(), mainBundleIdentifier) ==
                      sender->applications.end()) {
        Log::info("Ignored \"killLauncher\" from %s: it is not Kestrova", ::describe(*sender).c_str());
        return;
    }
    terminate();
}

void AppDelegate::terminate()
{
    auto application = NSApp();
    if (!application) {
        std::fputs("KestrovaHelper: no shared application to terminate\n", stderr);
        std::abort();
    }
    application->terminate(Id());
}
