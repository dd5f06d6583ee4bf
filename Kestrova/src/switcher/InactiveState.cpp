#include "Kestrova/switcher/InactiveState.h"

#include "Kestrova/switcher/ActiveState.h"
#include "Kestrova/switcher/AppStateContext.h"
#include "Kestrova/switcher/ProgramActivation.h"

#include <memory>

void InactiveState::handleGlobalShortcut()
{
    activateProgram(context_);
    context_.showSwitcher();
    // Replaces this state: nothing of it may be touched afterwards.
    context_.setAppState(std::make_shared<ActiveState>(context_));
}
