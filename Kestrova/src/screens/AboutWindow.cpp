#include "Kestrova/screens/AboutWindow.h"

#include "Kestrova/base/FatalError.h"
#include "appkit/NSApplication.h"

void AboutWindow::close()
{
    NSWindow::close();
    auto application = NSApp();
    if (!application)
        fatalError("Expect the shared application to exist");
    application->hide(Id());
}
