/*
 * Tests the device settings UI: the sixteen-button channel selector and its toggle callback, the
 * activity light run by an injected clock, the settings panel whose rows follow the enabled
 * declared inputs, theme selection, the group header, the scrolling settings window, and the path
 * inside MainComponent where channel buttons filter incoming MIDI. Panel and window tests share a
 * fixture that gives each test a temporary home, a ThemeManager and a device manager opened with
 * no audio channels. Button clicks and theme changes take effect through the message loop, so
 * tests drain or run it before they assert. Window tests skip when there is no display.
 */
#include "TestHelpers.h"

#include <app/MainComponent.h>
#include <devices/AudioMidiDeviceGroupHeader.h>
#include <devices/AudioMidiDeviceSettingsComponent.h>
#include <devices/AudioMidiDeviceWindow.h>
#include <devices/DeclaredMidiDeviceList.h>

namespace Corvane
{
namespace
{
// Shared clock value read by fakeClock; tests set it before each trigger or tick, so the
// indicator's timing does not depend on real time. It keeps its value from one test to the next.
juce::uint32 fakeNow = 1000;
juce::uint32 fakeClock() { return fakeNow; }

// A display is taken to exist only when the DISPLAY environment variable is non-empty.
bool haveDisplay() { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty(); }

// At width 400 each of the eight columns is 50 px, which is a 45 px button plus a 5 px gap, and
// the rows start at y 25 and 55. For example, index 9 is channel 10 at x (9 % 8) * 50 = 50 on the
// lower row.
TEST (MidiChannelSelector, SixteenButtonsAllOnInTwoRows)
{
    MidiChannelSelector selector ("Keys");
    selector.setSize (400, 80);

    for (int i = 0; i < 16; ++i)
    {
        auto& button = selector.getChannelButton (i);
        EXPECT_EQ (button.getButtonText(), juce::String (i + 1));
        EXPECT_TRUE (button.getToggleState());
        EXPECT_EQ (button.getWidth(), 45);
        EXPECT_EQ (button.getHeight(), 25);
        EXPECT_EQ (button.getX(), (i % 8) * 50);
        EXPECT_EQ (button.getY(), i < 8 ? 25 : 55) << "channels 1 to 8 on the upper row";
    }
}

// Every button starts on, so the first click on index 9 reports off and the second reports on.
// Each click is followed by a drain so that its notification has arrived before the next step.
TEST (MidiChannelSelector, AClickTogglesAndTellsTheCallback)
{
    MidiChannelSelector selector ("Keys");
    std::vector<std::pair<int, bool>> calls;
    selector.onChannelToggled = [&] (int index, bool on)
    {
        calls.push_back ({ index, on });
    };

    selector.getChannelButton (9).triggerClick();
    TestSupport::drainMessageLoop();
    selector.getChannelButton (9).triggerClick();
    TestSupport::drainMessageLoop();

    EXPECT_EQ (calls, (std::vector<std::pair<int, bool>> { { 9, false }, { 9, true } }));

    // With no callback set, a click must still toggle the button.
    selector.onChannelToggled = nullptr;
    selector.getChannelButton (2).triggerClick();
    TestSupport::drainMessageLoop();
    EXPECT_FALSE (selector.getChannelButton (2).getToggleState());
}

// The light is lit while no more than 100 ms have passed since the last trigger: at +100 ms it is
// still lit, and at +133 ms it is off. isLit is checked only after explicit timerCallback calls.
TEST (MidiActivityIndicator, StaysLitForAHundredMillisecondsAfterTheLastTrigger)
{
    MidiActivityIndicator light;
    light.setClock (&fakeClock);
    EXPECT_FALSE (light.isLit());

    fakeNow = 5000;
    light.triggerActivity();
    EXPECT_TRUE (light.isLit());

    fakeNow = 5100;
    light.timerCallback();
    EXPECT_TRUE (light.isLit()) << "still on at exactly 100 ms";

    fakeNow = 5133;
    light.timerCallback();
    EXPECT_FALSE (light.isLit());

    // Triggers every 50 ms keep it on, ticking every 33 ms.
    for (juce::uint32 t = 6000; t < 7000; t += 1)
    {
        fakeNow = t;
        if ((t - 6000) % 50 == 0)
            light.triggerActivity();
        if ((t - 6000) % 33 == 0)
        {
            light.timerCallback();
            ASSERT_TRUE (light.isLit()) << t;
        }
    }
}

//==============================================================================
class DeviceSettingsTest : public TestSupport::TempHomeTest
{
protected:
    // The base SetUp runs first, so the temporary home exists before the ThemeManager is built.
    // TearDown destroys the ThemeManager before the home is removed. Zero input and output
    // channels are requested from the device manager.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        themes = std::make_unique<ThemeManager>();
        deviceManager.initialiseWithDefaultDevices (0, 0);
    }

    void TearDown() override
    {
        themes.reset();
        TempHomeTest::TearDown();
    }

    juce::AudioDeviceManager deviceManager;
    // Handed to each panel by pointer. Tests declare devices as display name, identifier and
    // enabled flag.
    DeclaredMidiDeviceList devices;
    std::unique_ptr<ThemeManager> themes;
};

// A disabled device gives no row. With no rows the panel height is the selector plus 65, plus the
// virtual input row and the file limits editor. Theme id 4 is the default. The expected x is (530
// - 210) / 2 + 90 = 250.
TEST_F (DeviceSettingsTest, WithoutInputsOnlyTheThemeVirtualInputAndFileLimitRowsAndTheSelectorAreShown)
{
    devices.declareDevice ("Idle", "idle", false);
    AudioMidiDeviceSettingsComponent panel (deviceManager, *themes, &devices);
    panel.setSize (550, 100);

    EXPECT_EQ (panel.getNumDeviceRows(), 0);
    const auto selectorHeight = panel.getDeviceSelector().getHeight();
    EXPECT_GT (selectorHeight, 0);
    EXPECT_EQ (panel.getHeight(), selectorHeight + 65 + AudioMidiDeviceSettingsComponent::virtualInputRowHeight + FileLimitsEditor::preferredHeight);
    EXPECT_EQ (panel.getThemeSelector().getSelectedId(), 4);
    EXPECT_EQ (panel.getThemeSelector().getBounds(), juce::Rectangle<int> ((530 - 210) / 2 + 90, 10, 120, 30));
}

// Two enabled devices share the name "Twin" under different identifiers, and "Off" is disabled, so
// there are two rows. With rows present, the fixed part of the height becomes 45 and 160 + 20 is
// added.
TEST_F (DeviceSettingsTest, RowsFollowTheEnabledInputsAndActivityLightsTheFirstMatchingRow)
{
    devices.declareDevice ("Twin", "twin-a", true);
    devices.declareDevice ("Off", "off", false);
    devices.declareDevice ("Twin", "twin-b", true);
    AudioMidiDeviceSettingsComponent panel (deviceManager, *themes, &devices);
    panel.setSize (550, 100);

    ASSERT_EQ (panel.getNumDeviceRows(), 2);
    const auto selectorHeight = panel.getDeviceSelector().getHeight();
    EXPECT_EQ (panel.getHeight(), selectorHeight + 45 + AudioMidiDeviceSettingsComponent::virtualInputRowHeight + FileLimitsEditor::preferredHeight + 160 + 20);

    // Activity is matched by device name. Only the first row with that name lights, even though
    // two rows are called "Twin".
    panel.triggerActivityForDevice ("Twin");
    EXPECT_TRUE (panel.getActivityIndicator (0)->isLit());
    EXPECT_FALSE (panel.getActivityIndicator (1)->isLit());
    // An unknown name must light nothing and must not fail.
    panel.triggerActivityForDevice ("Nobody");

    // Enabling another input rebuilds every row: fresh buttons, lights off.
    panel.getChannelSelector (0)->getChannelButton (3).setToggleState (false, juce::dontSendNotification);
    // Enabling by identifier rebuilds the rows once the message loop runs. Rows follow declaration
    // order, so "Off" becomes row 1 between the two Twins. Channel button 3 is back on because its
    // row was rebuilt.
    devices.setInputEnabled ("off", true);
    TestSupport::drainMessageLoop();
    ASSERT_EQ (panel.getNumDeviceRows(), 3);
    EXPECT_EQ (panel.getChannelSelector (1)->getDeviceName(), "Off");
    EXPECT_TRUE (panel.getChannelSelector (0)->getChannelButton (3).getToggleState());
    EXPECT_FALSE (panel.getActivityIndicator (0)->isLit());
}

TEST_F (DeviceSettingsTest, ChoosingAThemeAppliesItAndANewPanelShowsIt)
{
    // This look and feel outlives the inner panel, so the colour the theme applied can still be
    // checked after the panel is gone.
    ModernLookAndFeel themed (themes.get());
    {
        AudioMidiDeviceSettingsComponent panel (deviceManager, *themes, &devices);
        // Synchronous notification applies "Forest" before the next line. The colour on the look
        // and feel is checked only after a drain.
        panel.getThemeSelector().setSelectedId (3, juce::sendNotificationSync);
        EXPECT_EQ (themes->getCurrentTheme().name, "Forest");
        TestSupport::drainMessageLoop();
        EXPECT_EQ (themed.findColour (juce::TextButton::buttonColourId).getARGB(), 0xff8b4513u);
    }

    // A new panel reads the theme currently in force and does not apply it again. A theme applied
    // directly on the ThemeManager reaches the open panel's selector after a drain.
    AudioMidiDeviceSettingsComponent reopened (deviceManager, *themes, &devices);
    EXPECT_EQ (reopened.getThemeSelector().getText(), "Forest") << "opening the panel shows the theme in force";
    EXPECT_EQ (themes->getCurrentTheme().name, "Forest") << "and changes nothing";

    themes->applyTheme (Theme::createLight());
    TestSupport::drainMessageLoop();
    EXPECT_EQ (reopened.getThemeSelector().getText(), "Light") << "a theme applied elsewhere shows too";
}

// The light's colour comes from the theme's midiInactive and midiActive colours through its look
// and feel, and is sampled at the centre pixel (7, 7) of a 15 by 15 light. Its timer runs only
// between a trigger and the tick that turns it off, here at +101 ms.
TEST_F (DeviceSettingsTest, TheActivityLightFollowsTheThemeAndTicksOnlyWhileLit)
{
    themes->applyTheme (Theme::createLight());
    ModernLookAndFeel themed (themes.get());
    TestSupport::drainMessageLoop();

    MidiActivityIndicator light;
    light.setLookAndFeel (&themed);
    light.setSize (15, 15);
    light.setClock (&fakeClock);
    EXPECT_FALSE (light.isTicking()) << "an idle light costs nothing";

    auto image = light.createComponentSnapshot (light.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (7, 7), themes->getCurrentTheme().midiInactive);

    fakeNow = 1000;
    light.triggerActivity();
    EXPECT_TRUE (light.isTicking());
    image = light.createComponentSnapshot (light.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (7, 7), themes->getCurrentTheme().midiActive) << "Light's green is readable as it is";

    fakeNow = 1101;
    light.timerCallback();
    EXPECT_FALSE (light.isLit());
    EXPECT_FALSE (light.isTicking()) << "off again, the light stops its timer";
    light.setLookAndFeel (nullptr);
}

// Within 300 by 40 the title label is inset 5 px on the left, right and top, so it is 290 wide,
// and it is 24 high.
TEST (AudioMidiDeviceGroupHeader, TitleAcrossTheTop)
{
    AudioMidiDeviceGroupHeader header ("Throttling");
    header.setSize (300, 40);
    EXPECT_EQ (header.getTitleLabel().getText(), "Throttling");
    EXPECT_EQ (header.getTitleLabel().getBounds(), juce::Rectangle<int> (5, 5, 290, 24));
    EXPECT_TRUE (header.getTitleLabel().getFont().isBold());
}

//==============================================================================
TEST_F (DeviceSettingsTest, TheWindowScrollsKeepsItsLimitsAndHasASnapshot)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";

    // Declares four enabled inputs, "Input A" to "Input D", which is enough rows to make the panel
    // taller than the viewport.
    for (const auto* id : { "a", "b", "c", "d" })
        devices.declareDevice ("Input " + juce::String (id).toUpperCase(), id, true);

    AudioMidiDeviceWindow window ("Corvane Settings", deviceManager, *themes, &devices);
    TestSupport::drainMessageLoop();

    EXPECT_EQ (window.getName(), "Corvane Settings");
    EXPECT_TRUE (window.isAlwaysOnTop());
    EXPECT_GT (window.getPanel().getHeight(), window.getViewport().getHeight()) << "four rows scroll";

    // As a drag of the corner or the window manager would.
    window.setBoundsConstrained ({ 0, 0, 100, 100 });
    // setBoundsConstrained applies the window's size limits, so a 100 by 100 request ends at least
    // 500 by 300.
    EXPECT_GE (window.getWidth(), 500);
    EXPECT_GE (window.getHeight(), 300);

    window.setSize (550, 600);
    window.getPanel().triggerActivityForDevice ("Input B");
    // The snapshot is taken with the "Input B" row lit. writeSnapshot reports whether the image
    // was written.
    EXPECT_TRUE (TestSupport::writeSnapshot (window.createComponentSnapshot (window.getLocalBounds()), "settings-window"));

    bool closed = false;
    window.onCloseCallback = [&]
    {
        closed = true;
    };
    // Closing calls onCloseCallback and hides the window.
    window.closeButtonPressed();
    EXPECT_TRUE (closed);
    EXPECT_FALSE (window.isVisible());
}

// MainComponent takes ownership of the device list. Its rows are Keys at row 0 and Pads at row 1,
// in declaration order. The settings command creates the window that getDeviceSettingsWindow
// returns.
TEST_F (DeviceSettingsTest, ChannelButtonsAreTheMainComponentsFilter)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display";

    auto list = std::make_unique<DeclaredMidiDeviceList>();
    list->declareDevice ("Keys", "keys", true);
    list->declareDevice ("Pads", "pads", true);
    MainComponent component (std::move (list));

    component.perform (MenuCommand::settings);
    auto* window = component.getDeviceSettingsWindow();
    ASSERT_NE (window, nullptr);
    auto* keys = window->getPanel().findChannelSelector ("Keys");
    ASSERT_NE (keys, nullptr);

    // Button index 9 is MIDI channel 10. Turning it off for Keys must leave channel 10 enabled for
    // Pads.
    keys->getChannelButton (9).triggerClick();
    TestSupport::drainMessageLoop();
    EXPECT_FALSE (component.getIntake().isDeviceChannelEnabled ("Keys", 10));
    EXPECT_TRUE (component.getIntake().isDeviceChannelEnabled ("Pads", 10));

    // Activity lights the row of an accepted message only.
    component.getMidiInputCallback().receive (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), "Keys");
    // Both notes are on channel 10. The one from Keys is filtered out, so only the Pads row
    // lights. The loop runs until the component has no MIDI left pending.
    component.getMidiInputCallback().receive (juce::MidiMessage::noteOn (10, 38, (juce::uint8) 100), "Pads");
    ASSERT_TRUE (TestSupport::runMessageLoopUntil ([&]
    {
        return ! component.hasPendingMidi();
    }));
    EXPECT_FALSE (window->getPanel().getActivityIndicator (0)->isLit());
    EXPECT_TRUE (window->getPanel().getActivityIndicator (1)->isLit());

    // Closing destroys the window after its callback; reopening shows channel 10 still off.
    window->closeButtonPressed();
    // The window is destroyed through the message loop, so the test waits until the pointer reads
    // null.
    ASSERT_TRUE (TestSupport::runMessageLoopUntil ([&]
    {
        return component.getDeviceSettingsWindow() == nullptr;
    }));

    component.perform (MenuCommand::settings);
    keys = component.getDeviceSettingsWindow()->getPanel().findChannelSelector ("Keys");
    ASSERT_NE (keys, nullptr);
    // The reopened window reads the filter from the intake: channel 10 stays off and channel 9
    // stays on. The theme is still the default id 4.
    EXPECT_FALSE (keys->getChannelButton (9).getToggleState());
    EXPECT_TRUE (keys->getChannelButton (8).getToggleState());
    EXPECT_EQ (component.getDeviceSettingsWindow()->getPanel().getThemeSelector().getSelectedId(), 4);
}
} // namespace
} // namespace Corvane
