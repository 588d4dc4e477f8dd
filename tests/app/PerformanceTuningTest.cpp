/*
 * Tests a panel that edits throttling on a shared MIDI buffer and render limits on a cascade
 * display, and the menu command that opens it in a window. The fixture builds, in order, a MIDI
 * logger, a cascade display built from an appearance store and that logger, and a buffer of size
 * 1024. Each test builds a panel over the display and buffer and drives its sliders and toggles
 * with synchronous notifications. Edits stay pending in the panel until applySettings or
 * resetToDefaults pushes them into the buffer and display. Tests also cover the timer-driven
 * status labels, the layout, and that the menu command keeps a single window.
 */
#include "TestHelpers.h"

#include <app/MainComponent.h>
#include <app/PerformanceTuningComponent.h>
#include <devices/DeclaredMidiDeviceList.h>

namespace Corvane
{
namespace
{
class PerformanceTuningTest : public TestSupport::TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        logger = std::make_unique<MidiLogger> ("MidiTraffic.log");
        // The display is built from a reference to the logger, so the logger must exist first.
        display = std::make_unique<CascadeModeVisualDisplay> (store, *logger);
        buffer = std::make_unique<SharedMidiBuffer> (1024);
    }

    void TearDown() override
    {
        // Released in reverse order of construction, so the display is gone before the logger it
        // was built from.
        buffer.reset();
        display.reset();
        logger.reset();
        TempHomeTest::TearDown();
    }

    // A plain member, so it is built before SetUp runs and outlives all three pointers reset in
    // TearDown.
    SavedAppearanceSettingsManager store;
    std::unique_ptr<MidiLogger> logger;
    std::unique_ptr<CascadeModeVisualDisplay> display;
    std::unique_ptr<SharedMidiBuffer> buffer;
};

TEST_F (PerformanceTuningTest, EditsTakeEffectOnlyWithApply)
{
    PerformanceTuningComponent panel (*display, *buffer);
    // The slider shows the throttle factor as a percentage, so the 35 set below stands for 0.35,
    // as checked later.
    EXPECT_DOUBLE_EQ (panel.throttleFactorSlider.getValue(), 50.0) << "factor 0.5 shows as 50";

    // Synchronous notifications run the panel's listeners before the next line, so the checks that
    // follow see every edit already handled.
    panel.thresholdSlider.setValue (900, juce::sendNotificationSync);
    panel.throttleFactorSlider.setValue (35, juce::sendNotificationSync);
    panel.maxRenderSlider.setValue (400, juce::sendNotificationSync);
    panel.maxVisibleSlider.setValue (600, juce::sendNotificationSync);
    // Switching dynamic tuning off in the panel is applied as disableDynamicTuning = true on the
    // display.
    panel.dynamicTuningToggle.setToggleState (false, juce::sendNotificationSync);

    // Buffer and display still hold the starting values (threshold 500, factor 0.5, 200 render
    // messages), even though every control has changed.
    EXPECT_EQ (buffer->getThrottleThreshold(), 500u);
    EXPECT_FLOAT_EQ (buffer->getThrottleFactor(), 0.5f);
    EXPECT_EQ (display->maxRenderMessages, 200);
    EXPECT_FALSE (display->disableDynamicTuning);
    EXPECT_FLOAT_EQ (panel.getPendingSettings().throttleFactor, 0.35f);

    panel.applySettings();
    EXPECT_EQ (buffer->getThrottleThreshold(), 900u);
    EXPECT_FLOAT_EQ (buffer->getThrottleFactor(), 0.35f);
    EXPECT_EQ (display->maxRenderMessages, 400);
    EXPECT_EQ (display->maxVisibleMessages, 600);
    EXPECT_TRUE (display->disableDynamicTuning);
}

TEST_F (PerformanceTuningTest, TheThrottlingToggleGreysItsRowsAtOnce)
{
    PerformanceTuningComponent panel (*display, *buffer);
    EXPECT_TRUE (panel.thresholdSlider.isEnabled());

    // The rows are disabled as soon as the toggle changes, while the buffer keeps throttling until
    // the change is applied.
    panel.throttlingToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (panel.thresholdSlider.isEnabled());
    EXPECT_FALSE (panel.thresholdLabel.isEnabled());
    EXPECT_FALSE (panel.throttleFactorSlider.isEnabled());
    EXPECT_FALSE (panel.factorLabel.isEnabled());
    EXPECT_TRUE (buffer->isThrottlingEnabled()) << "until Apply";
}

TEST_F (PerformanceTuningTest, ReopeningShowsHashingAndCullingOnAndResetAppliesTheDefaults)
{
    {
        // Scoped so this panel is destroyed before the second one is built over the same display
        // and buffer.
        PerformanceTuningComponent panel (*display, *buffer);
        panel.visibilityCullingToggle.setToggleState (false, juce::sendNotificationSync);
        panel.spatialHashingToggle.setToggleState (false, juce::sendNotificationSync);
        panel.thresholdSlider.setValue (1500, juce::sendNotificationSync);
        panel.applySettings();
        ASSERT_FALSE (display->isUsingVisibilityCulling());
    }

    // A new panel shows culling and hashing as on, although the display has both off, yet shows
    // the applied threshold of 1500.
    PerformanceTuningComponent reopened (*display, *buffer);
    EXPECT_TRUE (reopened.visibilityCullingToggle.getToggleState());
    EXPECT_TRUE (reopened.spatialHashingToggle.getToggleState());
    EXPECT_DOUBLE_EQ (reopened.thresholdSlider.getValue(), 1500.0);

    // Reset applies the defaults straight to the buffer and display without a call to
    // applySettings, and moves the panel's controls back as well.
    reopened.resetToDefaults();
    EXPECT_EQ (buffer->getThrottleThreshold(), 500u);
    EXPECT_FLOAT_EQ (buffer->getThrottleFactor(), 0.5f);
    EXPECT_TRUE (buffer->isThrottlingEnabled());
    EXPECT_EQ (display->maxRenderMessages, 200);
    EXPECT_EQ (display->maxVisibleMessages, 200);
    EXPECT_TRUE (display->isUsingVisibilityCulling());
    EXPECT_TRUE (display->isUsingSpatialHashing());
    EXPECT_FALSE (display->disableDynamicTuning);
    EXPECT_DOUBLE_EQ (reopened.thresholdSlider.getValue(), 500.0);
}

TEST_F (PerformanceTuningTest, ShowsTheRateAndFrameTime)
{
    PerformanceTuningComponent panel (*display, *buffer);
    panel.setSize (600, PerformanceTuningComponent::preferredHeight);
    // Set directly and the timer callback called by hand, so the labels are checked without
    // waiting for the timer to fire.
    display->lastFrameTimeMs = 7;
    panel.timerCallback();
    // No MIDI has passed through the buffer, so the rate is 0.
    EXPECT_EQ (panel.messagesPerSecondLabel.getText(), "MIDI Messages/sec: 0");
    EXPECT_EQ (panel.frameTimeLabel.getText(), "Frame render time: 7 ms");
    // The expected box sums as written: x = 10 + 290 + 5 = 305 and y = 10 + 150 + 10 + 210 + 10 +
    // 80 + 10 = 480, for a 280 by 30 button.
    EXPECT_EQ (panel.applyButton.getBounds(), juce::Rectangle<int> (10 + 290 + 5, 10 + 150 + 10 + 210 + 10 + 80 + 10, 280, 30));

    // Every control of both groups is on screen at full row height.
    for (auto* c : std::initializer_list<juce::Component*> { &panel.throttlingToggle, &panel.throttleFactorSlider, &panel.maxVisibleSlider,
         &panel.visibilityCullingToggle, &panel.dynamicTuningToggle })
        EXPECT_EQ (c->getHeight(), 24);

    // Saves an image of the laid-out panel under the name performance-panel.
    TestSupport::writeSnapshot (panel.createComponentSnapshot (panel.getLocalBounds()), "performance-panel");
}

TEST_F (PerformanceTuningTest, TheMenuCommandOpensOneWindowOnScreen)
{
    // A real window is opened on the desktop, so the test is skipped when no X display is set.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display";

    MainComponent component (std::make_unique<DeclaredMidiDeviceList>());
    component.perform (MenuCommand::performanceSettings);
    auto* window = component.getPerformanceWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Performance Settings");

    // With true, JUCE sums the user areas of all displays, so the window must overlap usable
    // screen space.
    const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    EXPECT_TRUE (screen.intersects (window->getBounds())) << "opened where it can be seen";
    EXPECT_GE (window->getWidth(), 600);
    EXPECT_GE (window->getHeight(), 450);

    // Moved by hand so the second menu command can be shown to leave both the window and its
    // position alone.
    window->setTopLeftPosition (20, 30);
    component.perform (MenuCommand::performanceSettings);
    EXPECT_EQ (component.getPerformanceWindow(), window) << "a second choice neither makes another nor moves it";
    EXPECT_EQ (window->getPosition(), juce::Point<int> (20, 30));

    window->closeButtonPressed();
    // Closing is not seen at once; the message loop is pumped until the component no longer
    // reports a window.
    ASSERT_TRUE (TestSupport::runMessageLoopUntil ([&]
    {
        return component.getPerformanceWindow() == nullptr;
    }));
}
} // namespace
} // namespace Corvane
