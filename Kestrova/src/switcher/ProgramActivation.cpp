#include "Kestrova/switcher/ProgramActivation.h"

#include "Kestrova/base/FatalError.h"
#include "Kestrova/base/SystemVersion.h"
#include "Kestrova/switcher/AppStateContext.h"
#include "appkit/NSApplication.h"
#include "appkit/NSRunningApplication.h"

namespace {

// All windows, ignoring other applications.
constexpr NSApplicationActivationOptions kActivationOptions =
    NSApplicationActivateAllWindows | NSApplicationActivateIgnoringOtherApps;

}  // namespace

void activateProgram(const AppStateContext& context)
{
    auto application = NSApp();
    if (!application)
        fatalError("The shared application is missing");
    application->unhide(Id());
    auto current = NSRunningApplication::currentApplication();
    if (isMacOS14OrLater()) {
        if (auto previous = context.previousApplication(); previous && current)
            current->activateFromApplication(previous, kActivationOptions);
    }
    if (current)
        current->activateWithOptions(kActivationOptions);
}
