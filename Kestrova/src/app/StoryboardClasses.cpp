#include "Kestrova/app/StoryboardClasses.h"

#include "Kestrova/app/AppDelegate.h"
#include "Kestrova/base/MyCollectionView.h"
#include "Kestrova/screens/AboutViewController.h"
#include "Kestrova/screens/AboutWindow.h"
#include "Kestrova/screens/PermissionViewController.h"
#include "Kestrova/screens/PreferencesViewController.h"
#include "Kestrova/screens/WelcomeWindow.h"
#include "Kestrova/screens/WelcomeWindowController.h"
#include "Kestrova/shortcuts/AssignShortcutViewItem.h"
#include "Kestrova/shortcuts/AssignShortcutsViewController.h"
#include "Kestrova/switcher/AppViewItem.h"
#include "Kestrova/switcher/CloseableView.h"
#include "Kestrova/switcher/EmbedSegue.h"
#include "Kestrova/switcher/MainViewController.h"
#include "Kestrova/switcher/MainWindow.h"
#include "Kestrova/switcher/MainWindowController.h"
#include "Kestrova/switcher/MiniViewController.h"
#include "Kestrova/switcher/NavigationController.h"
#include "Kestrova/windows/WindowViewItem.h"
#include "Kestrova/windows/WindowsViewController.h"
#include "appkit/NSStoryboard.h"
#include "foundation/NSValueTransformer.h"
#include "shortcut-library/SRKeyBindingTransformer.h"
#include "shortcut-library/SRRecorderControl.h"
#include "shortcut-library/SRShortcutController.h"

void registerStoryboardClasses()
{
    // The application scene.
    NSStoryboard::registerClass<AppDelegate>();
    // The global-shortcut controller, and the transformer its content binding
    // names: the stored key-binding string becomes the controller's shortcut.
    NSStoryboard::registerClass<SRShortcutController>();
    NSValueTransformer::setValueTransformer(SRKeyBindingTransformer::create(), "SRKeyBindingTransformer");

    // The main window and its navigation.
    NSStoryboard::registerClass<MainWindow>();
    NSStoryboard::registerClass<MainWindowController>();
    NSStoryboard::registerClass<NavigationController>();
    NSStoryboard::registerClass<CloseableView>();
    NSStoryboard::registerSegueClass<EmbedSegue>();

    // The scenes around the switcher.
    NSStoryboard::registerClass<MainViewController>();
    NSStoryboard::registerClass<MiniViewController>();
    NSStoryboard::registerClass<WindowsViewController>();
    NSStoryboard::registerClass<MyCollectionView>();
    // The owners the rows' nibs name.
    NSStoryboard::registerClass<AppViewItem>();
    NSStoryboard::registerClass<WindowViewItem>();
    NSStoryboard::registerClass<PermissionViewController>();
    NSStoryboard::registerClass<WelcomeWindow>();
    NSStoryboard::registerClass<WelcomeWindowController>();
    NSStoryboard::registerClass<AboutWindow>();
    NSStoryboard::registerClass<AboutViewController>();
    NSStoryboard::registerClass<PreferencesViewController>();
    NSStoryboard::registerClass<AssignShortcutsViewController>();
    // The owner the assign-shortcuts row's nib names, and its recorder.
    NSStoryboard::registerClass<AssignShortcutViewItem>();
    NSStoryboard::registerClass<SRRecorderControl>();
}
