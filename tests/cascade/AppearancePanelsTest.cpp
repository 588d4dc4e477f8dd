/*
 * Tests the appearance panels for the cascade and log views, the settings window that switches
 * between them, the cascade position panel, and loading and saving display settings. The fixture
 * declares devices Keys and Pads and builds a logger, a cascade display and a log display over one
 * appearance store, giving the log display the device list. The panels edit a working record that
 * reaches the store only on Apply, or at once under real-time apply. While the ALL record's
 * override is on, Apply for a single device stores nothing. select and click drive the controls as
 * a user would, and setAllOverride sets the two override flags on the ALL record.
 */
#include "TestHelpers.h"

#include <cascade/CascadeModePositionControlWindow.h>
#include <devices/DeclaredMidiDeviceList.h>
#include <settings/DisplaySettingsFile.h>
#include <windows/LogAppearanceSettingsMenuWindow.h>

namespace Corvane
{
namespace
{
class AppearancePanelTest : public TestSupport::TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // Two devices are declared so the selectors offer Keys and Pads next to ALL.
        devices.declareDevice ("Keys", "k", true);
        devices.declareDevice ("Pads", "p", true);
        logger = std::make_unique<MidiLogger> ("traffic.log");
        cascade = std::make_unique<CascadeModeVisualDisplay> (store, *logger);
        list = std::make_unique<LogModeVisualDisplay> (store, *logger);
        list->setDeviceList (&devices);
    }

    void TearDown() override
    {
        list.reset();
        cascade.reset();
        // Both displays were built from the logger; queued messages are run after they are gone
        // and before the logger is destroyed.
        TestSupport::drainMessageLoop();
        logger.reset();
        TempHomeTest::TearDown();
    }

    static void select (juce::ComboBox& box, const juce::String& text)
    {
        // Picks the item whose text matches; the assertion fails when no item has that text.
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == text)
                box.setSelectedItemIndex (i, juce::sendNotificationSync);
        ASSERT_EQ (box.getText(), text);
    }

    static void click (juce::Button& button)
    {
        // JUCE's triggerClick is asynchronous, so the loop is drained for the click to take effect
        // before returning.
        button.triggerClick();
        TestSupport::drainMessageLoop();
    }

    void setAllOverride (bool appearance, bool position)
    {
        // Read, change the two flags, write back, so every other field of the ALL record stays as
        // stored.
        auto all = store.getRawSettings ("ALL");
        all.overrideAllAppearance = appearance;
        all.overrideAllPosition = position;
        store.setSettings (all, "ALL");
    }

    DeclaredMidiDeviceList devices;
    SavedAppearanceSettingsManager store;
    std::unique_ptr<MidiLogger> logger;
    std::unique_ptr<CascadeModeVisualDisplay> cascade;
    std::unique_ptr<LogModeVisualDisplay> list;
};

//==============================================================================
using CascadePanel = CascadeModeAppearanceSettingsComponent;

TEST_F (AppearancePanelTest, ADevicesApplyStoresItsAppearanceWithItsOwnPositions)
{
    // Keys gets a position of its own first, so the check after Apply can show that an appearance
    // Apply leaves it alone.
    auto keys = store.getRawSettings ("Keys");
    keys.anchorX = 0.5f;
    store.setSettings (keys, "Keys");

    CascadePanel panel (
    *cascade, [this]
    {
        // Given to the panel as the action that clears the log display.
        list->clearLogDisplay();
    },
    &devices);
    select (panel.getDeviceSelector(), "Keys");
    EXPECT_FALSE (panel.getOverrideToggle().isVisible()) << "the override belongs to ALL only";
    EXPECT_FALSE (panel.getOverrideDescription().isVisible());

    panel.getFontSizeSlider().setValue (20, juce::sendNotificationSync);
    panel.getSection (0).muteToggle.setToggleState (true, juce::sendNotificationSync);
    // 12 is the stored default font size, unchanged after the edits.
    EXPECT_EQ (store.getRawSettings ("Keys").fontSize, 12.0f) << "nothing is stored before Apply";

    panel.handleApplyButton();
    const auto stored = store.getRawSettings ("Keys");
    EXPECT_EQ (stored.fontSize, 20.0f);
    EXPECT_TRUE (stored.muteNoteOn);
    // Apply replaces the appearance fields but keeps the 0.5 position set before.
    EXPECT_EQ (stored.anchorX, 0.5f);

    select (panel.getDeviceSelector(), "ALL");
    EXPECT_TRUE (panel.getOverrideToggle().isVisible());
}

TEST_F (AppearancePanelTest, WithTheAllAppearanceOverrideOnADevicesApplyStoresNothing)
{
    setAllOverride (true, false);
    CascadePanel panel (
    *cascade, [this]
    {
        list->clearLogDisplay();
    },
    &devices);
    select (panel.getDeviceSelector(), "Pads");
    panel.getFontSizeSlider().setValue (30, juce::sendNotificationSync);
    panel.handleApplyButton();
    // With the appearance override on, Pads gets no record of its own at all.
    EXPECT_FALSE (store.hasSettings ("Pads"));
}

TEST_F (AppearancePanelTest, ResetBringsBackWhatTheDeviceHadWhenItWasLeft)
{
    CascadePanel panel (
    *cascade, [this]
    {
        list->clearLogDisplay();
    },
    &devices);
    panel.getFontSizeSlider().setValue (22, juce::sendNotificationSync);
    panel.handleResetButton();
    // Nothing has been left yet, so there is no cached record and Reset leaves the edited 22.
    EXPECT_EQ (panel.getWorkingSettings().fontSize, 22.0f) << "nothing cached yet: Reset does nothing";

    select (panel.getDeviceSelector(), "Keys");
    // Leaving ALL for Keys caches ALL's working 22; coming back loads the store's 12 into the
    // working record.
    select (panel.getDeviceSelector(), "ALL");
    EXPECT_EQ (panel.getWorkingSettings().fontSize, 12.0f) << "back on ALL, the store's record";

    // Reset brings back the cached 22 into the record and the slider, but does not write to the
    // store.
    panel.handleResetButton();
    EXPECT_EQ (panel.getWorkingSettings().fontSize, 22.0f);
    EXPECT_EQ (panel.getFontSizeSlider().getValue(), 22.0);
    EXPECT_EQ (store.getRawSettings ("ALL").fontSize, 12.0f) << "Reset writes nothing";
}

TEST_F (AppearancePanelTest, RandomizeChangesTheWorkingRecordOnly)
{
    CascadePanel panel (
    *cascade, [this]
    {
        list->clearLogDisplay();
    },
    &devices);
    const auto before = panel.getWorkingSettings();
    panel.handleRandomizeButton();
    // The loop is drained so any queued updates from randomizing run before the colours are
    // compared.
    TestSupport::drainMessageLoop();

    const auto& after = panel.getWorkingSettings();
    EXPECT_NE (after.noteOnColor, before.noteOnColor);
    EXPECT_NE (after.mpeColor, before.mpeColor);
    // The randomized SysEx colour keeps a saturation of about 0.9.
    EXPECT_NEAR (after.sysExColor.getSaturation(), 0.9f, 0.02f);
    EXPECT_EQ (store.getRawSettings ("ALL").noteOnColor, before.noteOnColor);

    panel.handleApplyButton();
    EXPECT_EQ (store.getRawSettings ("ALL").noteOnColor, after.noteOnColor);
}

TEST_F (AppearancePanelTest, EveryAppearanceRowIsThereToUse)
{
    CascadePanel panel (
    *cascade, [this]
    {
        list->clearLogDisplay();
    },
    &devices);
    panel.setSize (600, 600);
    auto& fading = panel.getEnableFadingToggle();
    EXPECT_GE (fading.getHeight(), 20);
    // At 600 by 600 the fading toggle stays above the override toggle and the colour list keeps
    // more than 100 pixels.
    EXPECT_GT (panel.getColorsViewport().getHeight(), 100) << "the colours keep room to scroll";
    EXPECT_LE (fading.getBottom(), panel.getOverrideToggle().getY());

    fading.setToggleState (false, juce::sendNotificationSync);
    panel.handleApplyButton();
    // The toggled-off state goes through Apply into the ALL record.
    EXPECT_FALSE (store.getRawSettings ("ALL").enableFading);
}

TEST_F (AppearancePanelTest, RefreshClearsTheDisplaysOnlyWhenItShould)
{
    CascadePanel panel (
    *cascade, [this]
    {
        list->clearLogDisplay();
    },
    &devices);
    const auto message = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    cascade->addMessage (message, "Keys");

    // With ALL selected and the override off, Refresh keeps the message.
    panel.handleRefreshButton(); // ALL, override off
    EXPECT_EQ (cascade->getMessages().size(), 1u);

    select (panel.getDeviceSelector(), "Keys");
    panel.handleRefreshButton(); // a device, override off
    // With a device selected, Refresh empties the cascade display.
    EXPECT_TRUE (cascade->getMessages().empty());
}

//==============================================================================
TEST_F (AppearancePanelTest, TheLogPanelKeepsEachDevicesListChoicesAndApplyCapsTheList)
{
    // The log panel keeps a working set of list choices per device; an untouched device shows
    // auto-scroll on and 10000 lines.
    LogModeAppearanceSettingsComponent panel (*list);
    select (panel.getDeviceSelector(), "Keys");
    panel.getAutoScrollToggle().setToggleState (false, juce::sendNotificationSync);
    panel.getMaxLinesSlider().setValue (3000, juce::sendNotificationSync);

    select (panel.getDeviceSelector(), "Pads");
    EXPECT_TRUE (panel.getAutoScrollToggle().getToggleState());
    EXPECT_EQ (panel.getMaxLinesSlider().getValue(), 10000.0);

    select (panel.getDeviceSelector(), "Keys");
    EXPECT_FALSE (panel.getAutoScrollToggle().getToggleState());
    EXPECT_EQ (panel.getMaxLinesSlider().getValue(), 3000.0);

    panel.getFontSizeSlider().setValue (18, juce::sendNotificationSync);
    // Until Apply, the list keeps 10000 lines even after edits for Keys.
    EXPECT_EQ (list->getMaxLines(), 10000) << "nothing changes before Apply";
    panel.handleApplyButton();
    EXPECT_EQ (list->getMaxLines(), 3000);
    EXPECT_FALSE (list->isAutoScrolling());
    // Apply moves the log display to the device that was selected, and caps it to that device's
    // 3000 lines.
    EXPECT_EQ (list->getCurrentDevice(), "Keys") << "the main list follows the applied device";
    EXPECT_EQ (store.getRawSettings ("Keys").logFontSize, 18.0f);
}

TEST_F (AppearancePanelTest, TheLogPanelStoresNothingForADeviceUnderTheOverride)
{
    setAllOverride (true, false);
    LogModeAppearanceSettingsComponent panel (*list);
    EXPECT_TRUE (panel.getOverrideToggle().isVisible());
    select (panel.getDeviceSelector(), "Keys");
    // The override toggle is shown only while ALL is selected.
    EXPECT_FALSE (panel.getOverrideToggle().isVisible());

    panel.getFontSizeSlider().setValue (30, juce::sendNotificationSync);
    panel.handleApplyButton();
    EXPECT_FALSE (store.hasSettings ("Keys"));
    // Under the override, Apply neither stores a record for Keys nor moves the log display to it.
    EXPECT_NE (list->getCurrentDevice(), "Keys");
}

TEST_F (AppearancePanelTest, TheSettingsWindowSwapsItsPanelAndTitleWithTheView)
{
    ThemeManager themes;
    using Mode = ViewMode;
    // Opened in log mode, the window has only the log panel.
    LogAppearanceSettingsMenuWindow window ("Log Mode Settings", *cascade, *list, themes, Mode::Log);
    EXPECT_NE (window.getLogPanel(), nullptr);
    EXPECT_EQ (window.getCascadePanel(), nullptr);
    EXPECT_GE (window.getHeight(), LogModeAppearanceSettingsComponent::preferredHeight);

    // Switching replaces the log panel by the cascade panel and renames the window.
    window.switchToViewMode (Mode::Cascade);
    EXPECT_EQ (window.getName(), "Cascade Mode Settings");
    EXPECT_EQ (window.getLogPanel(), nullptr);
    ASSERT_NE (window.getCascadePanel(), nullptr);
    EXPECT_TRUE (window.getContentComponent()->isParentOf (window.getCascadePanel()));
    EXPECT_EQ (window.getCascadePanel()->getWidth(), window.getContentComponent()->getWidth()) << "as wide as the window while it fits";
    EXPECT_GE (window.getWidth(), 600);
}

//==============================================================================
TEST_F (AppearancePanelTest, RealTimeApplyMovesTheDeviceAtOnceAndDisablesApply)
{
    CascadeModePositionControlComponent panel (store, &devices);
    EXPECT_TRUE (panel.getOverrideToggle().isVisible());
    select (panel.getTargetDeviceSelector(), "Keys");
    EXPECT_FALSE (panel.getOverrideToggle().isVisible());
    // For a single device the selector takes the whole row, up to a 10-pixel margin at the right.
    EXPECT_EQ (panel.getTargetDeviceSelector().getRight(), panel.getWidth() - 10) << "the selector takes the row";

    panel.getYAnchorSlider().setValue (0.5, juce::sendNotificationSync);
    EXPECT_FALSE (store.hasSettings ("Keys")) << "without real-time apply nothing moves yet";

    // Real-time apply disables Apply and writes each slider change to the store at once.
    click (panel.getRealtimeToggle());
    EXPECT_FALSE (panel.getApplyButton().isEnabled());
    panel.getYAnchorSlider().setValue (0.3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (store.getRawSettings ("Keys").anchorY, 0.3f);
}

TEST_F (AppearancePanelTest, ADevicesPositionApplyCopiesNoAllAppearance)
{
    auto all = store.getRawSettings ("ALL");
    all.noteOnColor = juce::Colours::pink;
    all.overrideAllAppearance = true;
    store.setSettings (all, "ALL");

    CascadeModePositionControlComponent panel (store, &devices);
    select (panel.getTargetDeviceSelector(), "Keys");
    panel.getXAnchorSlider().setValue (0.4, juce::sendNotificationSync);
    click (panel.getApplyButton());

    EXPECT_FLOAT_EQ (store.getRawSettings ("Keys").anchorX, 0.4f);
    // Even with the appearance override on, a device's position Apply does not copy ALL's pink
    // note-on colour.
    EXPECT_NE (store.getRawSettings ("Keys").noteOnColor, juce::Colours::pink);
}

TEST_F (AppearancePanelTest, ThePositionOverrideMovesEveryDeviceAndGivesTheirPlacesBack)
{
    auto keys = store.getRawSettings ("Keys");
    keys.anchorX = 0.7f;
    store.setSettings (keys, "Keys");

    CascadeModePositionControlComponent panel (store, &devices);
    panel.getXAnchorSlider().setValue (0.2, juce::sendNotificationSync);
    // With the position override on, Apply moves every device to ALL's 0.2.
    click (panel.getOverrideToggle());
    click (panel.getApplyButton());
    EXPECT_FLOAT_EQ (store.getSettings ("Keys").anchorX, 0.2f);

    // Turning the override off and applying brings back the 0.7 that Keys held before.
    click (panel.getOverrideToggle());
    click (panel.getApplyButton());
    EXPECT_FLOAT_EQ (store.getSettings ("Keys").anchorX, 0.7f);
}

TEST_F (AppearancePanelTest, ResetRightAfterOpeningWritesTheCurrentPositionsBack)
{
    CascadeModePositionControlComponent panel (store, &devices);
    panel.getYAnchorSlider().setValue (0.1, juce::sendNotificationSync);
    // Reset right after opening writes the positions the panel opened with back to the store, so
    // the edited 0.1 is dropped and the panel counts as applied.
    click (panel.getResetButton());
    EXPECT_TRUE (panel.isApplied());
    EXPECT_FLOAT_EQ (static_cast<float> (panel.getYAnchorSlider().getValue()), 0.98f);
    EXPECT_FLOAT_EQ (store.getRawSettings ("ALL").anchorY, 0.98f);
}

TEST_F (AppearancePanelTest, SnapshotsOfThePanelsUnderDarkAndLight)
{
    ThemeManager themes;
    for (const auto* theme : { "Dark", "Light" })
    {
        // The loop is drained after the theme loads so the windows built next pick it up.
        ASSERT_TRUE (themes.loadThemeFromFile (theme));
        TestSupport::drainMessageLoop();

        LogAppearanceSettingsMenuWindow cascadeWindow ("Cascade Mode Settings", *cascade, *list, themes,
        ViewMode::Cascade);
        LogAppearanceSettingsMenuWindow logWindow ("Log Mode Settings", *cascade, *list, themes, ViewMode::Log);
        CascadeModePositionControlWindow positionWindow ("Position Control", store, themes);

        // Theme names become file suffixes with spaces removed and lower case, for example
        // cascade-appearance-dark.
        const auto name = juce::String (theme).removeCharacters (" ").toLowerCase();
        for (auto [window, file] : { std::pair<juce::ResizableWindow*, const char*> { &cascadeWindow, "cascade-appearance-" },
             { &logWindow, "log-appearance-" }, { &positionWindow, "position-control-" } })
        {
            auto* content = window->getContentComponent();
            EXPECT_TRUE (TestSupport::writeSnapshot (content->createComponentSnapshot (content->getLocalBounds()), file + name));
        }
    }
}

//==============================================================================
TEST_F (AppearancePanelTest, DisplaySettingsComeBackFromTheirFile)
{
    const auto file = appDataFolder().getChildFile ("DisplaySettings.xml");
    {
        auto keys = store.getRawSettings ("Keys");
        // The colour carries a non-opaque alpha, so the round trip must keep alpha as well as RGB.
        keys.noteOnColor = juce::Colour (0x80123456);
        keys.anchorY = 0.25f;
        keys.muteClock = true;
        store.setSettings (keys, "Keys");
        setAllOverride (false, true); // saves the device records before the override

        // Scoped so the writer is gone before a fresh store reads the file.
        DisplaySettingsFile writer (store, file);
        EXPECT_TRUE (writer.save());
    }

    SavedAppearanceSettingsManager fresh;
    DisplaySettingsFile reader (fresh, file);
    ASSERT_TRUE (reader.load());
    const auto keys = fresh.getRawSettings ("Keys");
    EXPECT_EQ (keys.noteOnColor, juce::Colour (0x80123456));
    EXPECT_FLOAT_EQ (keys.anchorY, 0.25f);
    EXPECT_TRUE (keys.muteClock);
    EXPECT_TRUE (fresh.getRawSettings ("ALL").overrideAllPosition);
    // The device records saved when the position override came on are written and read back too.
    EXPECT_EQ (fresh.getRecordsBeforeOverride().count ("Keys"), 1u);
}

struct BadFileCase
{
    const char* text;
    // Whether load() should report success for this text.
    bool loads;
};

TEST_F (AppearancePanelTest, ABadDisplaySettingsFileLeavesTheDefaults)
{
    // Text that is not XML and a wrong root both fail to load. A right root loads, with its
    // unknown attribute and the unreadable fontSize and colour ignored; only anchorX 0.3 is taken.
    const BadFileCase cases[] = {
        { "not xml at all", false },
        { "<SomethingElse><Record name=\"Keys\" fontSize=\"30\"/></SomethingElse>", false },
        { "<CorvaneDisplaySettings><Record name=\"Keys\" fontSize=\"oops\" unknown=\"1\" noteOnColor=\"zz\" anchorX=\"0.3\"/></CorvaneDisplaySettings>",
        true },
    };

    const auto file = appDataFolder().getChildFile ("DisplaySettings.xml");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (c.text));

        // A new store for each case, so nothing loaded in one case carries into the next.
        SavedAppearanceSettingsManager fresh;
        DisplaySettingsFile reader (fresh, file);
        EXPECT_EQ (reader.load(), c.loads);
        const auto keys = fresh.getRawSettings ("Keys");
        EXPECT_EQ (keys.fontSize, 12.0f);
        EXPECT_EQ (keys.noteOnColor, DisplaySettings().noteOnColor);
        // 0.02 is the default anchorX, kept when the file does not load.
        EXPECT_FLOAT_EQ (keys.anchorX, c.loads ? 0.3f : 0.02f);
    }
}
} // namespace
} // namespace Corvane
