#include "SessionProcessMirror.h"

#include "foundation/Log.h"
#include "foundation/NSBundle.h"
#include "foundation/ProcessExecutable.h"
#include "simulation/SimulatedDesktop.h"

#include <unistd.h>

#include <algorithm>
#include <string>

namespace {

bool flag(const NSBundle& bundle, const char* key)
{
    Id value = bundle.objectForInfoDictionaryKey(key);
    return value.isBoolean() && value.boolValue();
}

// What the process is, from the bundle whose executable it runs; the
// identifier alone when that can't be told (the process is gone, or runs
// something else by now).
simulation::SimulatedApplication describe(const SessionProcess& process)
{
    simulation::SimulatedApplication application{.pid = process.processIdentifier,
                                                 .bundleIdentifier = process.bundleIdentifier,
                                                 .localizedName = process.bundleIdentifier};
    auto executable = ProcessExecutable::of(process.processIdentifier);
    auto bundle = executable ? executable->bundle() : nullptr;
    if (!bundle || bundle->bundleIdentifier() != process.bundleIdentifier)
        return application;
    Id name = bundle->objectForInfoDictionaryKey("CFBundleName");
    if (const String* text = name.string(); text && !text->empty())
        application.localizedName = *text;
    application.bundlePath = bundle->bundlePath();
    if (flag(*bundle, "LSBackgroundOnly"))
        application.activationPolicy = simulation::ActivationPolicy::Prohibited;
    else if (flag(*bundle, "LSUIElement"))
        application.activationPolicy = simulation::ActivationPolicy::Accessory;
    return application;
}

}  // namespace

void SessionProcessMirror::start()
{
    observation_ = SessionProcesses::observe([this](const SessionProcess& process, bool arrived) {
        if (arrived)
            this->arrived(process);
        else
            departed(process);
    });
    sync();
}

void SessionProcessMirror::sync()
{
    for (const auto& process : SessionProcesses::list())
        arrived(process);
}

void SessionProcessMirror::stop()
{
    observation_.reset();
}

void SessionProcessMirror::arrived(const SessionProcess& process)
{
    pid_t pid = process.processIdentifier;
    if (pid == ::getpid() || mirrored_.count(pid))
        return;
    // Any program can take a name on the bus; only one that runs the
    // application's own executable is that application.
    if (!process.isApplication) {
        if (leftOut_.insert({pid, process.bundleIdentifier}).second) {
            auto executable = ProcessExecutable::of(pid);
            Log::info("The program of the session with pid %d (%s) announces %s without being it: it is left out",
                      static_cast<int>(pid), executable ? executable->path().c_str() : "gone already",
                      process.bundleIdentifier.utf8().c_str());
        }
        return;
    }
    // The kernel hands out pids without knowing the desktop's, so the
    // desktop may have given this one to a process of its own (the more
    // likely once the kernel's pids have come round to small numbers again).
    // Left out, the program would be missed by whoever looks for it.
    auto desktop = simulation::SimulatedDesktop::current();
    auto holder = desktop->application(pid);
    auto onDesktop = desktop->addRunningApplicationUnderFreePid(describe(process));
    if (!onDesktop)
        return;
    if (*onDesktop != pid) {
        auto name = holder && holder->localizedName ? holder->localizedName->utf8() : std::string("a process");
        Log::info("The program %s of the session (pid %d) runs as pid %d on the simulated desktop, where %s has its "
                  "pid",
                  process.bundleIdentifier.utf8().c_str(), static_cast<int>(pid), static_cast<int>(*onDesktop),
                  name.c_str());
    }
    mirrored_[pid] = *onDesktop;
}

void SessionProcessMirror::departed(const SessionProcess& process)
{
    pid_t pid = process.processIdentifier;
    auto it = mirrored_.find(pid);
    if (it == mirrored_.end())
        return;
    // A process that announced more than one identifier stays while any is
    // left.
    auto still = SessionProcesses::list();
    if (std::any_of(still.begin(), still.end(),
                    [pid](const SessionProcess& p) { return p.processIdentifier == pid && p.isApplication; }))
        return;
    pid_t onDesktop = it->second;
    mirrored_.erase(it);
    simulation::SimulatedDesktop::current()->quitApplication(onDesktop);
}
