/*
 * Checks that the display window layout survives a restart. That layout is the set of windows,
 * whether each is open, its device routes, its bounds and the view mode. A MainComponent is
 * destroyed and a new one is built in the same temporary home, and the test expects everything to
 * come back. Another test checks that DisplayWindowLayoutFile::load drops broken files and entries
 * and falls back to the cascade view. Each MainComponent gets a device list declaring Keys and
 * Pads. start also drains the message loop, while construct leaves it untouched, so placements can
 * be compared before anything else moves a frame.
 */
#include "TestHelpers.h"

#include <app/MainComponent.h>
#include <devices/DeclaredMidiDeviceList.h>
#include <windows/DisplayWindowLayoutFile.h>
#include <windows/ModeAdaptiveAuxiliaryWindow.h>

namespace Corvane
{
namespace
{
class DisplayWindowLayoutTest : public TestSupport::TempHomeTest
{
protected:
    /** A start as the application makes it; the layout is restored before this returns. */
    void construct()
    {
        // Keys and Pads are the only device names the tests below route, so both are declared
        // before the component is built from this list.
        auto devices = std::make_unique<DeclaredMidiDeviceList>();
        devices->declareDevice ("Keys", "k1", true);
        devices->declareDevice ("Pads", "p1", true);
        component = std::make_unique<MainComponent> (std::move (devices));
    }

    void start()
    {
        construct();
        // Runs whatever construction posted, so the window manager has finished restoring before
        // the test touches it.
        TestSupport::drainMessageLoop();
    }

    DisplayWindowManager& windows() { return component->getWindowManager(); }

    std::unique_ptr<MainComponent> component;
};

TEST_F (DisplayWindowLayoutTest, WindowsRoutesPlacesAndTheViewComeBackAtTheNextStart)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";

    start();
    windows().createWindow ("A");
    windows().createWindow ("B");
    windows().routeDeviceToWindow ("Keys", "A");
    windows().routeDeviceToWindow ("Pads", "A");
    // Pads goes to both windows, so a device with two routes must come back under each of them.
    windows().routeDeviceToWindow ("Pads", "B");
    windows().getWindow ("A")->setBounds (40, 50, 500, 400);
    // B is closed before the run ends, so the next start has to make it again but leave it closed.
    windows().closeWindow ("B");
    component->setViewMode (ViewMode::Log);
    // Destroying the component ends this run; everything set above must be found by the start that
    // follows.
    component.reset();

    start();
    EXPECT_EQ (component->getViewMode(), ViewMode::Log);
    ASSERT_NE (windows().getWindow ("A"), nullptr);
    ASSERT_NE (windows().getWindow ("B"), nullptr);
    EXPECT_EQ (windows().getDevicesForWindow ("A"), (juce::StringArray { "Keys", "Pads" }));
    EXPECT_EQ (windows().getDevicesForWindow ("B"), (juce::StringArray { "Pads" }));
    // Only the size is compared, because the message loop has turned since the restore and the
    // desktop may have moved the frame.
    EXPECT_EQ (windows().getWindow ("A")->getBounds().withPosition (0, 0), juce::Rectangle<int> (500, 400));
    EXPECT_TRUE (windows().isHiddenForLogView ("A")) << "open, hidden while the log view shows";
    EXPECT_FALSE (windows().isHiddenForLogView ("B")) << "a closed window stays closed";

    // Back in the cascade view the open window shows again, the closed one does not.
    component->setViewMode (ViewMode::Cascade);
    EXPECT_TRUE (windows().getWindow ("A")->isVisible());
    EXPECT_FALSE (windows().getWindow ("B")->isVisible());
}

TEST_F (DisplayWindowLayoutTest, EachWindowComesBackAtItsPlace)
{
    const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (primary == nullptr)
        GTEST_SKIP() << "needs a display";

    // Far outside any display, so it stands for a place whose screen has gone.
    const juce::Rectangle<int> offScreen (-6000, -6000, 500, 400);

    struct PlaceCase
    {
        const char* name;
        juce::Rectangle<int> saved;
        bool open;
        juce::Rectangle<int> restored;
    };
    const PlaceCase cases[] = {
        { "A", { 40, 250, 500, 400 }, true, { 40, 250, 500, 400 } },
        { "B", { 300, 120, 640, 480 }, false, { 300, 120, 640, 480 } },
        { "C", { 700, 10, 450, 300 }, true, { 700, 10, 450, 300 } },
        // Off every screen (a monitor unplugged since): centred on the main one, size kept.
        { "D", offScreen, true, offScreen.withCentre (primary->userArea.getCentre()) },
    };

    // No message-loop turn between placing and saving, nor between restoring and checking: a
    // window manager may still move a frame, but the places compared are the ones Corvane set.
    start();
    // Cases are made in order A to D, which is also the order the file is expected to list them
    // in.
    for (const auto& c : cases)
    {
        windows().createWindow (c.name);
        windows().getWindow (c.name)->setBounds (c.saved);
        if (! c.open)
            windows().closeWindow (c.name);
    }
    // Ends the run with B still closed and every other window open where it was placed.
    component.reset();

    // Reading the file itself shows whether a wrong place was written wrongly or placed wrongly by
    // the next start.
    const auto layout = DisplayWindowLayoutFile (DisplayWindowLayoutFile::defaultFile()).load();
    // Closed windows are written too: all four cases, B included.
    ASSERT_EQ (layout.windows.size(), std::size (cases));

    // construct without draining, so the bounds checked below are the ones the restore set, not
    // ones moved later.
    construct();
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.name);
        EXPECT_EQ (layout.windows[i].name, c.name);
        // For D the file already holds the centred rectangle, so the correction happens when the
        // layout is read, not only when the window is shown.
        EXPECT_EQ (layout.windows[i].bounds.toString(), c.restored.toString()) << "as read back from the file";
        ASSERT_NE (windows().getWindow (c.name), nullptr);
        EXPECT_EQ (windows().getWindow (c.name)->getBounds().toString(), c.restored.toString()) << "as the next start places it";
        EXPECT_EQ (windows().isWindowOpen (c.name), c.open);
    }
    // Lets anything the restore posted run before the fixture tears down.
    TestSupport::drainMessageLoop();
}

TEST_F (DisplayWindowLayoutTest, BadFilesAndEntriesStartEmpty)
{
    const auto file = appDataFolder().getChildFile ("DisplayWindows.xml");
    file.getParentDirectory().createDirectory();
    const DisplayWindowLayoutFile layoutFile (file);

    struct Case
    {
        const char* text;
        size_t windows;
    };
    // The last case traces as follows: MAIN and ../x are dropped, and the first C is kept with its
    // size discarded. The second C repeats a name and is dropped, and D keeps only its non-empty
    // Keys route, giving two windows.
    const Case cases[] = {
        { "", 0 },
        { "<DisplayWindows", 0 },
        { "<Other viewMode=\"log\"><Window name=\"A\"/></Other>", 0 },
        // Not a window letter, twice the same, a size no window has: only the good ones stay.
        { "<DisplayWindows><Window name=\"MAIN\"/><Window name=\"../x\"/><Window name=\"C\" width=\"5\" height=\"5\"/>"
          "<Window name=\"C\"/><Window name=\"D\"><Route device=\"\"/><Route device=\"Keys\"/></Window></DisplayWindows>",
        2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        ASSERT_TRUE (file.replaceWithText (c.text));
        const auto layout = layoutFile.load();
        EXPECT_EQ (layout.windows.size(), c.windows);
        // Every bad file ends in the cascade view, even one whose wrong root element carries a
        // viewMode attribute.
        EXPECT_EQ (layout.viewMode, ViewMode::Cascade);
    }

    // The file still holds the last case, so index 0 is that first C and index 1 is D.
    const auto layout = layoutFile.load();
    EXPECT_TRUE (layout.windows[0].bounds.isEmpty()) << "a size no window can have is not used";
    EXPECT_EQ (layout.windows[1].devices, juce::StringArray { "Keys" });
}
} // namespace
} // namespace Corvane
