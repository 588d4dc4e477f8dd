/*
 * Tests for the MIDI routing grid panel and the window that holds it, run against a real
 * DisplayWindowManager, a settings store and two declared inputs in a temporary home. Each test
 * prepares windows and routes on the manager, builds the panel, drives its buttons, sliders and
 * colour selector, then checks the manager's and the store's state. Clicks are followed by
 * draining the message loop, because their delivery is posted. TearDown destroys objects in the
 * reverse of their dependencies.
 */
#include "TestHelpers.h"

#include <devices/DeclaredMidiDeviceList.h>
#include <windows/MidiRoutingToDisplayWindow.h>

namespace Corvane
{
namespace
{
using Panel = MidiRoutingToDisplayComponent;

class RoutingGridTest : public TestSupport::TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // Two inputs give the grid two rows, "Keys" and "Pads"; tests look up cells by these
        // names.
        devices.declareDevice ("Keys", "keys-id", true);
        devices.declareDevice ("Pads", "pads-id", true);
        logger = std::make_unique<MidiLogger> ("traffic.log");
        // The manager keeps the logger's raw pointer, so the logger must outlive the manager, as
        // TearDown ensures.
        manager = std::make_unique<DisplayWindowManager> (store, logger.get());
        // The manager holds a pointer to this member, so a test that points it at a local list
        // must point it back before that list is gone.
        manager->setDeviceList (&devices);
    }

    void TearDown() override
    {
        // The panel was built on a reference to the manager, so it goes first. The queue is
        // drained only after both are gone, so nothing pending is left when the logger and the
        // temporary home are removed.
        panel.reset();
        manager.reset();
        TestSupport::drainMessageLoop();
        logger.reset();
        TempHomeTest::TearDown();
    }

    Panel& makePanel()
    {
        // Each call replaces any earlier panel. The 600 by 400 size is what the pixel coordinates
        // in the snapshot test rely on.
        panel = std::make_unique<Panel> (*manager);
        panel->setSize (600, 400);
        return *panel;
    }

    /** A click as the mouse makes it: the framework's own click, then its posted delivery. */
    static void click (juce::Button& button)
    {
        button.triggerClick();
        TestSupport::drainMessageLoop();
    }

    juce::Button* buttonWithText (const juce::String& text)
    {
        // Only the panel's direct, visible children are searched, and the first match wins.
        // Callers dereference the result directly, so a missing button fails the test by crashing.
        for (auto* child : panel->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text && button->isVisible())
                return button;
        return nullptr;
    }

    DeclaredMidiDeviceList devices;
    SavedAppearanceSettingsManager store;
    std::unique_ptr<MidiLogger> logger;
    std::unique_ptr<DisplayWindowManager> manager;
    std::unique_ptr<Panel> panel;
};

// With A and C taken, the first free letter is B, and the next one is D. The expected names list
// MAIN first and then the letters in order.
TEST_F (RoutingGridTest, NewWindowTakesTheFirstFreeLetter)
{
    manager->createWindow ("A");
    manager->createWindow ("C");
    auto& grid = makePanel();

    click (*buttonWithText ("New Window"));
    EXPECT_EQ (manager->getWindowNames(), (juce::StringArray { "MAIN", "A", "B", "C" }));
    EXPECT_NE (grid.findCell ("Pads", "B"), nullptr) << "the grid has the new column";
    EXPECT_NE (grid.findRemoveButton ("B"), nullptr);

    click (*buttonWithText ("New Window"));
    EXPECT_TRUE (manager->hasWindow ("D"));
}

TEST_F (RoutingGridTest, CellsRouteAtOnceAndMainHasNoCells)
{
    manager->createWindow ("A");
    manager->routeDeviceToWindow ("Pads", "A");
    auto& grid = makePanel();

    // The MAIN column has no cells, so findCell returns nullptr there.
    EXPECT_EQ (grid.findCell ("Keys", "MAIN"), nullptr);
    ASSERT_NE (grid.findCell ("Keys", "A"), nullptr);
    EXPECT_TRUE (grid.findCell ("Pads", "A")->getToggleState()) << "the grid shows the manager's routes";
    EXPECT_EQ (grid.findCell ("Keys", "A")->getTitle(), "Keys -> A");

    // A single click changes the route right away; no Apply is involved.
    click (*grid.findCell ("Keys", "A"));
    EXPECT_TRUE (manager->isDeviceRoutedToWindow ("Keys", "A"));

    click (*grid.findCell ("Pads", "A"));
    EXPECT_FALSE (manager->isDeviceRoutedToWindow ("Pads", "A"));
    // Pads was routed only to A, so unrouting it leaves a count of zero.
    EXPECT_EQ (manager->getWindowCountForDevice ("Pads"), 0);
}

TEST_F (RoutingGridTest, WithoutInputsOnlyTheNewWindowButtonIsLaidOut)
{
    DeclaredMidiDeviceList none;
    // With no inputs, the grid has no rows and no override toggle.
    manager->setDeviceList (&none);
    manager->createWindow ("A");
    auto& grid = makePanel();

    EXPECT_TRUE (buttonWithText ("New Window") != nullptr);
    EXPECT_FALSE (grid.getBackgroundOverrideToggle().isVisible());
    EXPECT_EQ (grid.findCell ("Keys", "A"), nullptr);

    // No grid lines; the empty panel says what it waits for.
    const auto image = grid.createComponentSnapshot (grid.getLocalBounds());
    EXPECT_TRUE (TestSupport::writeSnapshot (image, "routing-grid-empty"));
    const auto background = image.getPixelAt (300, 50);
    // The sampled background only has to differ from this colour.
    EXPECT_NE (background.getARGB(), 0xff808080u);
    bool hasText = false;
    // The band of rows 60 to 159 and columns 20 to 579 is scanned for any pixel unlike the
    // background; the scan stops at the first one.
    for (int y = 60; y < 160 && ! hasText; ++y)
        for (int x = 20; x < 580 && ! hasText; ++x)
            hasText = image.getPixelAt (x, y) != background;
    EXPECT_TRUE (hasText) << "the empty grid explains itself";

    manager->setDeviceList (&devices);
}

TEST_F (RoutingGridTest, SlidersChangeNothingUntilApply)
{
    manager->createWindow ("A");
    store.setBackgroundColors ("A", juce::Colour (0xff102030), juce::Colour (0xff405060));
    auto& grid = makePanel();
    auto* sliders = grid.findSliders ("A");
    ASSERT_NE (sliders, nullptr);
    // 0x10 is the red byte of the stored 0xff102030.
    EXPECT_EQ (sliders->redSlider.getValue(), 0x10);
    EXPECT_EQ (sliders->redSlider.getTitle(), "A Red");

    // Synchronous notifications run the slider listeners now, so the unchanged store proves the
    // sliders only stage the change.
    sliders->redSlider.setValue (200, juce::sendNotificationSync);
    sliders->blueSlider.setValue (7, juce::sendNotificationSync);
    EXPECT_EQ (store.getRawSettings ("A").backgroundColor, juce::Colour (0xff102030));

    click (sliders->applyButton);
    // Red 200 is 0xc8, blue 7 is 0x07 and green keeps 0x20, which gives 0xffc82007.
    EXPECT_EQ (store.getRawSettings ("A").backgroundColor, juce::Colour (0xffc82007));
    EXPECT_EQ (store.getRawSettings ("A").logBackgroundColor, juce::Colour (0xff405060)) << "the other mode's colour stays";
}

TEST_F (RoutingGridTest, InLogModeApplyRecoloursTheListAtOnce)
{
    manager->createWindow ("A");
    // In Log view, Apply writes logBackgroundColor and recolours that window's list box.
    manager->setViewMode (ViewMode::Log);
    auto& grid = makePanel();
    auto* sliders = grid.findSliders ("A");

    sliders->greenSlider.setValue (255, juce::sendNotificationSync);
    click (sliders->applyButton);

    auto* list = manager->getAuxiliaryLogModeDisplay ("A");
    EXPECT_EQ (store.getRawSettings ("A").logBackgroundColor.getGreen(), 255);
    EXPECT_EQ (list->getListBox().findColour (juce::ListBox::backgroundColourId).getGreen(), 255);
}

TEST_F (RoutingGridTest, OverrideTakesEffectOnlyWithItsApplyAndRestoresWhenOff)
{
    manager->createWindow ("A");
    store.setBackgroundColors ("A", juce::Colours::red, juce::Colours::darkred);
    store.setBackgroundColors ("MAIN", juce::Colours::blue, juce::Colours::navy);
    auto& grid = makePanel();

    // Ticking the toggle alone leaves both the manager and the store unchanged.
    grid.getBackgroundOverrideToggle().setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (manager->isBackgroundColorOverrideEnabled());
    EXPECT_EQ (store.getRawSettings ("A").backgroundColor, juce::Colours::red);

    click (*buttonWithText ("Apply"));
    EXPECT_TRUE (manager->isBackgroundColorOverrideEnabled());
    // With the override on, A takes MAIN's colour, blue.
    EXPECT_EQ (store.getRawSettings ("A").backgroundColor, juce::Colours::blue);
    // Colours::blue has a blue byte of 255.
    EXPECT_EQ (grid.findSliders ("A")->blueSlider.getValue(), 255) << "the sliders show the overriding colour";

    grid.getBackgroundOverrideToggle().setToggleState (false, juce::sendNotificationSync);
    click (*buttonWithText ("Apply"));
    EXPECT_FALSE (manager->isBackgroundColorOverrideEnabled());
    // Turning the override off and applying restores A's own colours in both modes.
    EXPECT_EQ (store.getRawSettings ("A").backgroundColor, juce::Colours::red);
    EXPECT_EQ (store.getRawSettings ("A").logBackgroundColor, juce::Colours::darkred);
}

TEST_F (RoutingGridTest, RemoveHidesTheWindowAndRecreateShowsItAgain)
{
    manager->createWindow ("A");
    // The pointer is kept to show that Recreate brings back the same window object.
    auto* window = manager->getWindow ("A");
    auto& grid = makePanel();
    auto* remove = grid.findRemoveButton ("A");
    ASSERT_NE (remove, nullptr);
    EXPECT_EQ (remove->getButtonText(), "Remove");

    click (*remove);
    EXPECT_FALSE (window->isVisible());
    EXPECT_FALSE (manager->isWindowOpen ("A"));
    EXPECT_EQ (remove->getButtonText(), "Recreate");
    EXPECT_TRUE (remove->isAnimating());

    // Ten ticks at 60 Hz, then the closed colour.
    EXPECT_TRUE (TestSupport::runMessageLoopUntil ([&]
    {
        return ! remove->isAnimating();
    },
    2000));
    EXPECT_EQ (remove->findColour (juce::TextButton::buttonColourId), juce::Colour (70, 180, 70).withAlpha (0.7f));

    click (*remove);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (manager->getWindow ("A"), window);
    EXPECT_EQ (remove->getButtonText(), "Remove");
}

TEST_F (RoutingGridTest, TheColourSelectorStoresTheWindowsColour)
{
    manager->createWindow ("A");
    auto& grid = makePanel();

    // An unknown window name opens no selector.
    grid.showColorSelectorForWindow ("Nobody");
    EXPECT_EQ (grid.getColorSelector(), nullptr);

    grid.showColorSelectorForWindow ("A");
    ASSERT_NE (grid.getColorSelector(), nullptr);
    // Asynchronous: the selector's own sliders echo a synchronous change one channel at a time.
    grid.getColorSelector()->setCurrentColour (juce::Colour (0xff336699), juce::sendNotificationAsync);
    TestSupport::drainMessageLoop();

    EXPECT_EQ (store.getRawSettings ("A").backgroundColor, juce::Colour (0xff336699));
    // 0x66 is the green byte of 0xff336699.
    EXPECT_EQ (grid.findSliders ("A")->greenSlider.getValue(), 0x66);
}

TEST_F (RoutingGridTest, TheWindowHidesThenLetsItsOpenerDestroyIt)
{
    manager->createWindow ("A");
    manager->createWindow ("B");
    manager->routeDeviceToWindow ("Keys", "A");
    manager->routeDeviceToWindow ("Pads", "B");

    ThemeManager themes;
    // The window is visible as soon as it is constructed and builds a fresh grid from the
    // manager's routes.
    auto window = std::make_unique<MidiRoutingToDisplayWindow> ("Midi Routing To Display Menu", *manager, themes);
    EXPECT_TRUE (window->isVisible());
    EXPECT_GE (window->getWidth(), 600);
    EXPECT_TRUE (window->getPanel().findCell ("Keys", "A")->getToggleState()) << "a fresh grid from the manager's state";
    EXPECT_TRUE (TestSupport::writeSnapshot (window->getContentComponent()->createComponentSnapshot (window->getContentComponent()->getLocalBounds()),
    "routing-window"));

    bool closed = false;
    // The callback destroys the window that is calling it, which empties the unique_ptr.
    window->onCloseCallback = [&]
    {
        closed = true;
        window.reset();
    };
    // A raw pointer is taken first, because the callback resets the unique_ptr while
    // closeButtonPressed is still running.
    auto* raw = window.get();
    raw->closeButtonPressed();
    EXPECT_TRUE (closed);
    EXPECT_EQ (window, nullptr);
}
} // namespace
} // namespace Corvane
