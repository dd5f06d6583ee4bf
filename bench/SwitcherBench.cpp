// From the global shortcut to the switcher's window on screen: the delegate
// records the frontmost application, the inactive state activates the
// program, the main scene is made from the storyboard (window, navigation
// controller, main list, background panel), and the window is shown and
// made key. The argument is how many applications the desktop runs (50 to
// 4,000), each with a window; the cost is to grow no faster than their
// count, and the complexity fit says how it grows. The second benchmark goes
// on to what the user sees: the window laid out and drawn into its backing
// image at the screen's scale of 2, as a snapshot shows it. The third times
// a Down arrow that scrolls the open list of 50 applications by a row.

#include "Kestrova/switcher/MainWindowController.h"
#include "LaunchedProgram.h"
#include "appkit/NSCollectionView.h"
#include "appkit/NSWindow.h"
#include "simulation/SimulatedKeyboard.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

simulation::DesktopState applications(int count)
{
    simulation::DesktopState state;
    state.applications.push_back(kestrovaProcess());
    for (int i = 1; i < count; ++i) {
        std::string name = "Application " + std::to_string(i);
        simulation::SimulatedApplication application{.pid = 100 + i,
                                                     .bundleIdentifier = String("com.example.app" + std::to_string(i)),
                                                     .localizedName = String(name)};
        application.windows.push_back({.title = String(name + " window")});
        state.applications.push_back(std::move(application));
    }
    state.frontmostApplication = 101;
    return state;
}

// How many applications run, and how the time is fitted to their count.
void runningCounts(benchmark::internal::Benchmark* benchmark)
{
    for (int count : {50, 1000, 2000, 4000})
        benchmark->Arg(count);
    benchmark->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
}

void BM_GlobalShortcutToShownMainWindow(benchmark::State& state)
{
    if (!LaunchedProgram::bundleIsBuilt()) {
        state.SkipWithError("build the Kestrova target first: its bundle holds the storyboard");
        return;
    }
    LaunchedProgram program(applications(static_cast<int>(state.range(0))), "kestrova-switcher-bench");

    for (auto _ : state) {
        program.pressGlobalShortcut();
        auto controller = program.delegate().mainWindowController();
        if (!controller || !controller->window()->isKeyWindow()) {
            state.SkipWithError("the switcher did not come up");
            break;
        }
        state.PauseTiming();
        // Back to where the next press starts: another application in
        // front, the switcher hidden.
        program.desktop().activate(101);
        program.drain();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_GlobalShortcutToShownMainWindow)->Apply(runningCounts);

void BM_GlobalShortcutToDrawnMainWindow(benchmark::State& state)
{
    if (!LaunchedProgram::bundleIsBuilt()) {
        state.SkipWithError("build the Kestrova target first: its bundle holds the storyboard");
        return;
    }
    LaunchedProgram program(applications(static_cast<int>(state.range(0))), "kestrova-switcher-drawn-bench");
    auto backOut = [&] {
        program.desktop().activate(101);
        program.drain();
    };
    // The first opening reads the tile's nib and warms the text and image
    // caches, as the program's first opening after its launch does: what
    // is timed is every opening after it.
    program.pressGlobalShortcut();
    auto first = program.delegate().mainWindowController();
    if (first)
        first->window()->displayIfNeeded();
    if (!first || !first->window()->backingImage()) {
        state.SkipWithError("the switcher's window was not drawn");
        return;
    }
    first = nullptr;
    backOut();

    for (auto _ : state) {
        program.pressGlobalShortcut();
        auto controller = program.delegate().mainWindowController();
        auto window = controller ? controller->window() : nullptr;
        if (!window || !window->isKeyWindow() || window->backingScaleFactor() != 2) {
            state.SkipWithError("the switcher did not come up on a screen of scale 2");
            break;
        }
        // The layout passes and the drawing of every view into the
        // backing image: what a snapshot at the window's scale shows.
        window->displayIfNeeded();
        state.PauseTiming();
        bool drawn = !window->viewsNeedDisplay();
        // Closed and gone outside the timing.
        window = nullptr;
        controller = nullptr;
        backOut();
        state.ResumeTiming();
        if (!drawn) {
            state.SkipWithError("the switcher's window was not drawn");
            break;
        }
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_GlobalShortcutToDrawnMainWindow)->Apply(runningCounts);

// A Down arrow at the bottom of the list's window: the selection moves, the
// list scrolls by a row, the tile that left is handed on to the application
// that comes into sight (its name and shortcut text measured and laid out
// again), and the window is drawn at scale 2.
void BM_DownArrowScrollsTheMainList(benchmark::State& state)
{
    if (!LaunchedProgram::bundleIsBuilt()) {
        state.SkipWithError("build the Kestrova target first: its bundle holds the storyboard");
        return;
    }
    constexpr unsigned short kDown = 125;
    // Down to the fifth tile: from there on each Down scrolls.
    constexpr int kTilesBeforeScrolling = 5;
    LaunchedProgram program(applications(50), "kestrova-switcher-scroll-bench");
    std::shared_ptr<NSWindow> window;
    std::shared_ptr<NSCollectionView> list;
    auto down = [&] {
        program.desktop().keyboard()->pressKey(kDown, 0);
        program.drain();
        window->displayIfNeeded();
    };
    // Opened afresh and brought to where Down scrolls, whenever the
    // selection reached the end.
    auto open = [&] {
        window = nullptr;
        list = nullptr;
        program.desktop().activate(101);
        program.drain();
        program.pressGlobalShortcut();
        auto controller = program.delegate().mainWindowController();
        window = controller ? controller->window() : nullptr;
        list = window ? std::dynamic_pointer_cast<NSCollectionView>(window->firstResponder()) : nullptr;
        if (!list)
            return false;
        for (int i = 0; i < kTilesBeforeScrolling; ++i)
            down();
        return true;
    };
    if (!open()) {
        state.SkipWithError("the switcher's list did not come up");
        return;
    }
    NSInteger last = list->numberOfItemsInSection(0) - 1;

    for (auto _ : state) {
        down();
        state.PauseTiming();
        auto selected = list->selectionIndexPaths().anyObject();
        bool ok = selected && !window->viewsNeedDisplay();
        if (ok && selected->item() == last)
            ok = open();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the list did not scroll");
            break;
        }
    }
}

BENCHMARK(BM_DownArrowScrollsTheMainList)->Unit(benchmark::kMicrosecond);

}  // namespace
