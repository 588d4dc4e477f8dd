/*
 * Tests DisplayWindowManager, which owns the MAIN window, which always exists, and lettered
 * auxiliary windows. It also keeps device-to-window routes both ways and posts MIDI to routed
 * windows a message-loop turn later. It passes the view mode on and copies, saves and restores
 * background colours in a SavedAppearanceSettingsManager. ModeAdaptiveAuxiliaryWindow, tested
 * last, swaps between a cascade display and a log-mode list without recreating either. The fixture
 * builds the logger before the manager and tears down in reverse, draining the message loop in
 * between, so deliveries still posted run out while the logger is alive.
 */
#include "TestHelpers.h"

#include <settings/DisplaySettingsFile.h>
#include <windows/DisplayWindowManager.h>

namespace Corvane
{
namespace
{
// Always channel 1 and velocity 100; only the note number varies, and the delivery tests look for
// it in the shown text.
juce::MidiMessage noteOn (int note) { return juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)); }

class DisplayWindowManagerTest : public TestSupport::TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        logger = std::make_unique<MidiLogger> ("traffic.log");
        manager = std::make_unique<DisplayWindowManager> (store, logger.get());
    }

    void TearDown() override
    {
        // The manager goes first and the loop is drained next, so no posted delivery outlives the
        // windows or runs after the logger is gone.
        manager.reset();
        TestSupport::drainMessageLoop();
        logger.reset();
        TempHomeTest::TearDown();
    }

    /** The texts of the lines a window's cascade shows, newest first. */
    juce::StringArray cascadeLines (const juce::String& name)
    {
        juce::StringArray lines;
        // Copies only each entry's text, so tests can match note numbers with contains.
        for (const auto& entry : manager->getWindow (name)->getCascadeDisplay()->getMessages())
            lines.add (entry.text);
        return lines;
    }

    SavedAppearanceSettingsManager store;
    std::unique_ptr<MidiLogger> logger;
    std::unique_ptr<DisplayWindowManager> manager;
};

TEST_F (DisplayWindowManagerTest, MainAlwaysExistsAndWindowsAreListedInNameOrder)
{
    EXPECT_TRUE (manager->isWindowOpen ("MAIN"));
    EXPECT_TRUE (manager->hasWindow ("MAIN"));
    // Closing MAIN is ignored: it still counts open and stays the only name listed.
    manager->closeWindow ("MAIN");
    EXPECT_TRUE (manager->isWindowOpen ("MAIN"));
    EXPECT_EQ (manager->getWindowNames(), juce::StringArray ("MAIN"));

    manager->createWindow ("B");
    manager->createWindow ("A");
    // MAIN comes first and the others follow in name order, although B was made before A.
    EXPECT_EQ (manager->getWindowNames(), (juce::StringArray { "MAIN", "A", "B" }));
    EXPECT_EQ (manager->getWindow ("A")->getName(), "A");
    EXPECT_TRUE (manager->getWindow ("A")->isVisible());
}

TEST_F (DisplayWindowManagerTest, NextFreeWindowNameIsTheFirstLetterNoWindowHas)
{
    struct LetterCase
    {
        const char* made;
        const char* closed;
        const char* next;
    };
    // Worked cases: "AC" leaves B as the first gap, and "CBA" fills A to C, so the answer is D.
    // "AB" with A closed gives C because A keeps its letter, and with all 26 letters used the
    // answer is empty.
    const LetterCase cases[] = {
        { "", "", "A" },
        { "AC", "", "B" },
        { "CBA", "", "D" },
        { "AB", "A", "C" }, // a closed window keeps its letter
        { "ABCDEFGHIJKLMNOPQRSTUVWXY", "", "Z" },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.made);
        // A fresh manager per case, so letters made by one case never show up in the next.
        DisplayWindowManager fresh (store, logger.get());
        for (const auto* letter = c.made; *letter != 0; ++letter)
            fresh.createWindow (juce::String::charToString (static_cast<juce::juce_wchar> (*letter)));
        for (const auto* letter = c.closed; *letter != 0; ++letter)
            fresh.closeWindow (juce::String::charToString (static_cast<juce::juce_wchar> (*letter)));

        EXPECT_EQ (fresh.getNextFreeWindowName(), juce::String (c.next));
    }
}

TEST_F (DisplayWindowManagerTest, CloseHidesAndReopenShowsTheSameWindow)
{
    manager->createWindow ("A");
    auto* window = manager->getWindow ("A");

    manager->closeWindow ("A");
    EXPECT_FALSE (manager->isWindowOpen ("A"));
    EXPECT_FALSE (window->isVisible());

    manager->reopenWindow ("A");
    EXPECT_TRUE (manager->isWindowOpen ("A"));
    EXPECT_EQ (manager->getWindow ("A"), window);
    EXPECT_TRUE (window->isVisible());

    // Its own close button only hides it: the manager still counts it open and leaves it hidden.
    window->closeButtonPressed();
    EXPECT_TRUE (manager->isWindowOpen ("A"));
    manager->reopenWindow ("A");
    EXPECT_FALSE (window->isVisible());

    // createWindow of an existing name shows it again.
    manager->createWindow ("A");
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (manager->getWindow ("A"), window);
}

TEST_F (DisplayWindowManagerTest, NoWindowIsMadeWithoutALogger)
{
    // Without a logger neither createWindow nor reopenWindow makes a window; only MAIN is listed.
    DisplayWindowManager withoutLogger (store, nullptr);
    withoutLogger.createWindow ("A");
    withoutLogger.reopenWindow ("B");
    EXPECT_EQ (withoutLogger.getWindowNames(), juce::StringArray ("MAIN"));
}

TEST_F (DisplayWindowManagerTest, RoutesAreKeptInBothDirections)
{
    manager->createWindow ("A");
    // B does not exist yet, and the route is kept anyway.
    manager->routeDeviceToWindow ("Keys", "B");
    manager->routeDeviceToWindow ("Keys", "A");
    manager->routeDeviceToWindow ("Keys", "MAIN");
    manager->routeDeviceToWindow ("Pads", "A");

    // Listed in name order, not in the order the routes were added (B, A, MAIN).
    EXPECT_EQ (manager->getWindowsForDevice ("Keys"), (juce::StringArray { "A", "B", "MAIN" }));
    EXPECT_EQ (manager->getDevicesForWindow ("A"), (juce::StringArray { "Keys", "Pads" }));
    EXPECT_EQ (manager->getDevicesForWindow ("B"), juce::StringArray ("Keys")) << "a route to a window that does not exist is kept";
    EXPECT_TRUE (manager->isDeviceRoutedToWindow ("Keys", "MAIN"));
    EXPECT_EQ (manager->getWindowCountForDevice ("Keys"), 3);
    EXPECT_TRUE (manager->getWindow ("A")->isDeviceRouted ("Pads")) << "an existing window learns of the route";

    for (const auto* window : { "A", "B", "MAIN" })
        manager->unrouteDeviceFromWindow ("Keys", window);

    EXPECT_EQ (manager->getWindowCountForDevice ("Keys"), 0);
    EXPECT_TRUE (manager->getWindowsForDevice ("Keys").isEmpty());
    EXPECT_EQ (manager->getDevicesForWindow ("A"), juce::StringArray ("Pads"));
    EXPECT_TRUE (manager->getDevicesForWindow ("B").isEmpty());
    EXPECT_FALSE (manager->getWindow ("A")->isDeviceRouted ("Keys"));
    EXPECT_FALSE (manager->isDeviceRoutedToWindow ("Nobody", "A"));
}

TEST_F (DisplayWindowManagerTest, DeliversOneTurnLaterToEveryRoutedWindowInOrder)
{
    manager->createWindow ("A");
    manager->createWindow ("B");
    manager->createWindow ("C");
    manager->routeDeviceToWindow ("Keys", "A");
    manager->routeDeviceToWindow ("Keys", "B");
    manager->routeDeviceToWindow ("Keys", "MAIN");
    manager->routeDeviceToWindow ("Pads", "B");

    // Traced: A is routed Keys only, so it gets 60 and 62. B has Keys and Pads and gets 60, 61 and
    // 62, and MAIN gets Keys. Drums is routed nowhere and C nothing, and cascades show newest
    // first.
    manager->routeMidiMessage (noteOn (60), "Keys");
    manager->routeMidiMessage (noteOn (61), "Pads");
    manager->routeMidiMessage (noteOn (62), "Keys");
    manager->routeMidiMessage (noteOn (63), "Drums"); // routed nowhere

    EXPECT_TRUE (manager->hasPendingDeliveries());
    EXPECT_TRUE (cascadeLines ("A").isEmpty()) << "delivery is posted, not immediate";

    // Waits until the manager has no posted delivery left, rather than for a fixed number of loop
    // turns.
    TestSupport::runMessageLoopUntil ([&]
    {
        return ! manager->hasPendingDeliveries();
    });

    const auto a = cascadeLines ("A");
    const auto b = cascadeLines ("B");
    ASSERT_EQ (a.size(), 2);
    ASSERT_EQ (b.size(), 3);
    EXPECT_TRUE (a[0].contains ("62") && a[1].contains ("60")) << a.joinIntoString (" | ");
    EXPECT_TRUE (b[0].contains ("62") && b[1].contains ("61") && b[2].contains ("60")) << b.joinIntoString (" | ");
    EXPECT_TRUE (cascadeLines ("C").isEmpty());
}

TEST_F (DisplayWindowManagerTest, AFloodReachesBothWindowsInOrder)
{
    manager->createWindow ("A");
    manager->createWindow ("B");
    manager->routeDeviceToWindow ("Keys", "A");
    manager->routeDeviceToWindow ("Keys", "B");

    // 5000 note-ons from one device with numbers wrapping at 128, then a single CC 7 = 99 as the
    // last message of the flood.
    for (int i = 0; i < 5000; ++i)
        manager->routeMidiMessage (noteOn (i % 128), "Keys");
    manager->routeMidiMessage (juce::MidiMessage::controllerEvent (1, 7, 99), "Keys");

    EXPECT_TRUE (TestSupport::runMessageLoopUntil ([&]
    {
        return ! manager->hasPendingDeliveries();
    }));

    for (const auto* name : { "A", "B" })
    {
        SCOPED_TRACE (name);
        const auto lines = cascadeLines (name);
        ASSERT_FALSE (lines.isEmpty());
        // The cascade may keep fewer than 5001 entries, so only agreement with its own store and
        // the newest line are checked.
        EXPECT_EQ (static_cast<size_t> (lines.size()), manager->getWindow (name)->getCascadeDisplay()->getMessages().size());
        EXPECT_TRUE (lines[0].contains ("99")) << "the last message routed is the newest line: " << lines[0];
    }
}

TEST_F (DisplayWindowManagerTest, APendingDeliveryNeverReachesADestroyedWindow)
{
    manager->createWindow ("A");
    manager->routeDeviceToWindow ("Keys", "A");
    // The delivery is posted but has not run when the manager is destroyed on the next line.
    manager->routeMidiMessage (noteOn (60), "Keys");

    manager.reset(); // destroys the window while its delivery waits
    TestSupport::drainMessageLoop();
    SUCCEED() << "the posted delivery found neither manager nor window (AddressSanitizer checks the rest)";
}

TEST_F (DisplayWindowManagerTest, HideAndRestoreFollowWhatWasVisible)
{
    for (const auto* name : { "A", "B", "C" })
        manager->createWindow (name);

    manager->closeWindow ("C");
    // Hiding marks every auxiliary window not open, including C, which was already closed. Restore
    // has to remember which ones were visible before.
    manager->hideAuxiliaryWindows();

    for (const auto* name : { "A", "B", "C" })
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (manager->getWindow (name)->isVisible());
        EXPECT_FALSE (manager->isWindowOpen (name));
    }

    manager->restoreAuxiliaryWindows();
    // Only A and B were visible before the hide, so only they come back.
    EXPECT_TRUE (manager->getWindow ("A")->isVisible());
    EXPECT_TRUE (manager->getWindow ("B")->isVisible());
    EXPECT_FALSE (manager->getWindow ("C")->isVisible()) << "a window closed before stays closed";
    EXPECT_TRUE (manager->isWindowOpen ("A"));
    EXPECT_FALSE (manager->isWindowOpen ("C"));
}

TEST_F (DisplayWindowManagerTest, ViewModeReachesExistingAndNewWindows)
{
    manager->createWindow ("A");
    // A already exists when the mode changes and B is made afterwards; both must end in the log
    // list.
    manager->setViewMode (ViewMode::Log);
    manager->createWindow ("B");

    for (const auto* name : { "A", "B" })
    {
        SCOPED_TRACE (name);
        auto* window = manager->getWindow (name);
        EXPECT_EQ (window->getViewMode(), ViewMode::Log);
        EXPECT_TRUE (window->getLogModeDisplay()->isVisible());
        EXPECT_FALSE (window->getCascadeDisplay()->isVisible());
    }

    EXPECT_EQ (manager->getAuxiliaryLogModeDisplay ("B"), manager->getWindow ("B")->getLogModeDisplay());
    EXPECT_EQ (manager->getAuxiliaryLogModeDisplay ("Q"), nullptr);
    // This manager was never given a main window, so there is no main log display to return.
    EXPECT_EQ (manager->getMainLogModeDisplay(), nullptr) << "no main window registered";
}

TEST_F (DisplayWindowManagerTest, BackgroundOverrideCopiesMainAndRestoreGivesBackOwnColors)
{
    manager->createWindow ("A");
    manager->createWindow ("B");
    store.setBackgroundColors ("A", juce::Colours::red, juce::Colours::darkred);

    // With the override off, applying it changes nothing: B gets no record and A keeps red.
    manager->applyBackgroundColorOverride(); // flag off
    EXPECT_FALSE (store.hasSettings ("B"));
    EXPECT_EQ (store.getRawSettings ("A").backgroundColor, juce::Colours::red);

    store.setBackgroundColors ("MAIN", juce::Colours::blue, juce::Colours::navy);
    // The originals are taken before the override turns on; restoreOriginalBackgroundColors later
    // puts back exactly these.
    manager->storeOriginalBackgroundColors();
    manager->setBackgroundColorOverride (true);

    for (const auto* name : { "A", "B" })
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (store.getRawSettings (name).backgroundColor, juce::Colours::blue);
        EXPECT_EQ (store.getRawSettings (name).logBackgroundColor, juce::Colours::navy);
    }

    manager->restoreOriginalBackgroundColors();
    EXPECT_EQ (store.getRawSettings ("A").backgroundColor, juce::Colours::red);
    EXPECT_EQ (store.getRawSettings ("A").logBackgroundColor, juce::Colours::darkred);
    // B had no record when the originals were taken, so its restore uses the same black fallback
    // as a missing record.
    EXPECT_EQ (store.getRawSettings ("B").backgroundColor, juce::Colour (0xff000000)) << "a window without its own record comes back black";
    EXPECT_EQ (store.getRawSettings ("B").logBackgroundColor, juce::Colour (0xff000000));
}

TEST_F (DisplayWindowManagerTest, TheBackgroundOverrideAndTheColorsItKeptSurviveARestart)
{
    const auto file = work.getChildFile ("DisplaySettings.xml");

    // First run: window A made red, the override on and applied, then quit.
    manager->createWindow ("A");
    store.setBackgroundColors ("A", juce::Colours::red, juce::Colours::darkred);
    store.setBackgroundColors ("MAIN", juce::Colours::blue, juce::Colours::navy);
    // Turning the override on copies MAIN's colours onto A at once, as the following assert
    // checks.
    manager->setBackgroundColorOverride (true);
    ASSERT_EQ (store.getRawSettings ("A").backgroundColor, juce::Colours::blue);
    // The saved file must carry both the override flag and A's own red colours kept while it is
    // on.
    ASSERT_TRUE (DisplaySettingsFile (store, file).save());

    // Second run: the store read from the file, then the window made again as the layout does.
    SavedAppearanceSettingsManager nextStore;
    DisplaySettingsFile nextFile (nextStore, file);
    ASSERT_TRUE (nextFile.load());
    DisplayWindowManager nextManager (nextStore, logger.get());
    // Making A again under the loaded store must show MAIN's colour, as the override was left on.
    nextManager.createWindow ("A");

    EXPECT_TRUE (nextManager.isBackgroundColorOverrideEnabled()) << "the override shows as it was left";
    EXPECT_EQ (nextStore.getRawSettings ("A").backgroundColor, juce::Colours::blue) << "A shows the main window's colour while it is on";

    nextManager.setBackgroundColorOverride (false);
    EXPECT_FALSE (nextManager.isBackgroundColorOverrideEnabled());
    EXPECT_EQ (nextStore.getRawSettings ("A").backgroundColor, juce::Colours::red) << "A's own colour comes back";
    EXPECT_EQ (nextStore.getRawSettings ("A").logBackgroundColor, juce::Colours::darkred);
    // Turning the override off gives back A's kept colours and empties the record of kept
    // backgrounds.
    EXPECT_TRUE (nextStore.getBackgroundOverride().ownBackgrounds.empty());
}

TEST_F (DisplayWindowManagerTest, SavedBackgroundsComeBackAfterAChange)
{
    manager->createWindow ("A");
    manager->createWindow ("B");
    store.setBackgroundColors ("A", juce::Colours::red, juce::Colours::darkred);

    // Takes a pair of colours for MAIN and each display window; a window without a record counts
    // as opaque black.
    const auto saved = manager->saveBackgroundColors();
    EXPECT_EQ (saved.size(), 3u) << "the main window and both display windows";
    EXPECT_EQ (saved.at ("MAIN"), std::make_pair (juce::Colour (0xff000000), juce::Colour (0xff000000))) << "a main window without a record is black";
    EXPECT_EQ (saved.at ("A"), std::make_pair (juce::Colour (juce::Colours::red), juce::Colour (juce::Colours::darkred)));

    store.setBackgroundColors ("A", juce::Colours::green, juce::Colours::darkgreen);
    store.setBackgroundColors ("B", juce::Colours::yellow, juce::Colours::orange);
    // Overwrites the changed records of A and B with the snapshot.
    manager->restoreBackgroundColors (saved);

    EXPECT_EQ (store.getRawSettings ("A").backgroundColor, juce::Colours::red);
    EXPECT_EQ (store.getRawSettings ("A").logBackgroundColor, juce::Colours::darkred);
    EXPECT_EQ (store.getRawSettings ("B").backgroundColor, saved.at ("B").first);
    EXPECT_EQ (store.getRawSettings ("B").logBackgroundColor, saved.at ("B").second);
    EXPECT_FALSE (store.hasSettings ("MAIN")) << "the main window's record is put back, never made";

    // A record the main window has gets its colours back.
    store.setBackgroundColors ("MAIN", juce::Colours::blue, juce::Colours::navy);
    // Now that MAIN has a record, it gets the black pair from the snapshot instead of keeping blue
    // and navy.
    manager->restoreBackgroundColors (saved);
    EXPECT_EQ (store.getRawSettings ("MAIN").backgroundColor, juce::Colour (0xff000000));
    EXPECT_EQ (store.getRawSettings ("MAIN").logBackgroundColor, juce::Colour (0xff000000));
}

//==============================================================================
class AuxiliaryWindowTest : public DisplayWindowManagerTest
{
};

TEST_F (AuxiliaryWindowTest, SwitchingModesSwapsTheDisplaysWithoutRecreatingThem)
{
    // A window built alone, without a manager, starting in log mode.
    ModeAdaptiveAuxiliaryWindow window (store, *logger, "A", ViewMode::Log);
    auto* cascade = window.getCascadeDisplay();
    auto* list = window.getLogModeDisplay();
    EXPECT_EQ (window.getName(), "A");
    EXPECT_TRUE (list->isVisible());
    EXPECT_FALSE (cascade->isVisible());
    EXPECT_TRUE (list->isAuxiliary());

    window.setViewMode (ViewMode::Cascade);
    EXPECT_EQ (window.getCascadeDisplay(), cascade);
    EXPECT_EQ (window.getLogModeDisplay(), list);
    EXPECT_TRUE (cascade->isVisible());
    EXPECT_FALSE (list->isVisible());
    // The shown display takes the whole content area after the swap.
    EXPECT_EQ (cascade->getBounds(), window.getContent()->getLocalBounds());
}

TEST_F (AuxiliaryWindowTest, TheListFollowsTheFirstRoutedDevice)
{
    ModeAdaptiveAuxiliaryWindow window (store, *logger, "A", ViewMode::Cascade);
    auto* list = window.getLogModeDisplay();

    // Traced: B is the first routed device and becomes current. Adding A keeps B, and switching to
    // log mode picks the smallest name, A.
    window.addRoutedDevice ("B");
    EXPECT_EQ (list->getCurrentDevice(), "B") << "the first routed device becomes current";
    window.addRoutedDevice ("A");
    EXPECT_EQ (list->getCurrentDevice(), "B");

    window.setViewMode (ViewMode::Log);
    EXPECT_EQ (list->getCurrentDevice(), "A") << "switching to the list takes the smallest name";

    window.addRoutedDevice ("C");
    // A was current; among the remaining B and C, the next in name order is B.
    window.removeRoutedDevice ("A");
    EXPECT_EQ (list->getCurrentDevice(), "B") << "removing the current device moves to the next in name order";
    window.removeRoutedDevice ("C");
    EXPECT_EQ (list->getCurrentDevice(), "B");
    window.removeRoutedDevice ("B");
    EXPECT_EQ (list->getCurrentDevice(), "B") << "removing the only device leaves the list on it";
    EXPECT_FALSE (window.isDeviceRouted ("B"));
}

TEST_F (AuxiliaryWindowTest, AMessageGoesToTheDisplayOfTheCurrentModeOnly)
{
    ModeAdaptiveAuxiliaryWindow window (store, *logger, "A", ViewMode::Cascade);
    window.addRoutedDevice ("Keys");

    // In cascade mode the message reaches the cascade only; the list stays empty.
    window.addMessage (MidiEvent::make (noteOn (60), "Keys"));
    EXPECT_EQ (window.getCascadeDisplay()->getMessages().size(), 1u);
    EXPECT_TRUE (window.getLogModeDisplay()->getRows().isEmpty());

    window.setViewMode (ViewMode::Log);
    window.addMessage (MidiEvent::make (noteOn (61), "Keys"));
    window.addMessage (MidiEvent::make (noteOn (62), "Stranger")); // the list keeps to its routed devices
    EXPECT_EQ (window.getLogModeDisplay()->getRows().size(), 1) << "no replay of the cascade's message";
    EXPECT_TRUE (window.getLogModeDisplay()->getRows()[0].contains ("Keys"));
    EXPECT_EQ (window.getCascadeDisplay()->getMessages().size(), 1u);
}

TEST_F (AuxiliaryWindowTest, AnEmptyWindowSaysWhichDevicesItWaitsFor)
{
    ModeAdaptiveAuxiliaryWindow window (store, *logger, "A", ViewMode::Cascade);
    const auto texts = [&window]
    {
        return std::make_pair (window.getCascadeDisplay()->getEmptyText(), window.getLogModeDisplay()->getEmptyText());
    };

    // With no routes, the empty text tells where routes are set.
    EXPECT_TRUE (texts().first.contains ("Route devices in File > Midi Routing To Display Menu..."));

    window.addRoutedDevice ("Pads");
    window.addRoutedDevice ("Keys");
    // Keys comes before Pads although Pads was routed first: names are listed in name order, and
    // both displays say the same.
    EXPECT_EQ (texts().first, "Waiting for MIDI from Keys, Pads");
    EXPECT_EQ (texts().second, "Waiting for MIDI from Keys, Pads");

    window.removeRoutedDevice ("Keys");
    EXPECT_EQ (texts().first, "Waiting for MIDI from Pads");
    window.removeRoutedDevice ("Pads");
    EXPECT_TRUE (texts().second.contains ("Route devices"));
}

TEST_F (AuxiliaryWindowTest, TheCloseButtonOnlyHides)
{
    ModeAdaptiveAuxiliaryWindow window (store, *logger, "A", ViewMode::Cascade);
    window.addRoutedDevice ("Keys");
    window.addMessage (MidiEvent::make (noteOn (60), "Keys"));

    // Closing hides the window but keeps its routes and its messages.
    window.closeButtonPressed();
    EXPECT_FALSE (window.isVisible());
    EXPECT_TRUE (window.isDeviceRouted ("Keys"));
    EXPECT_EQ (window.getCascadeDisplay()->getMessages().size(), 1u);
}
} // namespace
} // namespace Corvane
