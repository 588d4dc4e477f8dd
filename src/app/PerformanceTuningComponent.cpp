/*
 * Edits the throttling of the shared MIDI buffer and the cascade display's rendering limits
 * through a local Settings copy, pendingSettings. loadCurrentSettings() fills that copy from the
 * buffer and the display, and showSettings() pushes it into the controls without sending
 * notifications. The slider and button listeners then write each edit back into the copy, and only
 * applySettings() writes it to the display and the buffer. A 2 Hz timer refreshes the message rate
 * and frame time labels. Each group's controls are children of its header, and resized() positions
 * them with layOutHeader after sizing the headers.
 */
#include "app/PerformanceTuningComponent.h"

namespace Corvane
{
PerformanceTuningComponent::PerformanceTuningComponent (CascadeModeVisualDisplay& d, SharedMidiBuffer& b)
    : display (d)
    , buffer (b)
{
    throttlingHeader = std::make_unique<AudioMidiDeviceGroupHeader> ("MIDI Throttling");
    displayHeader = std::make_unique<AudioMidiDeviceGroupHeader> ("Display Optimizations");

    throttlingToggle.setTooltip ("When enabled, MIDI messages will be throttled when the incoming rate exceeds the threshold");
    spatialHashingToggle.setTooltip ("When enabled, messages close to each other may be culled to reduce rendering load");
    visibilityCullingToggle.setTooltip ("When enabled, messages outside the visible area won't be rendered");
    dynamicTuningToggle.setTooltip ("When enabled, automatically adjusts render load based on frame times");

    // The text box sits to the right, 80 by 24 pixels, and every slider reports to
    // sliderValueChanged.
    const auto setUpSlider = [this] (juce::Slider& slider, double low, double high, double step)
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setRange (low, high, step);
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 80, 24);
        slider.addListener (this);
    };

    // The threshold runs from 100 to 2000 messages per second in steps of 100.
    setUpSlider (thresholdSlider, 100, 2000, 100);
    // The factor slider is in percent and is stored as a fraction: 50 on the slider becomes 0.5.
    setUpSlider (throttleFactorSlider, 10, 90, 5);
    setUpSlider (maxRenderSlider, 50, 1000, 50);
    setUpSlider (maxVisibleSlider, 50, 1000, 50);

    for (auto* button : std::initializer_list<juce::Button*> { &throttlingToggle, &spatialHashingToggle, &visibilityCullingToggle,
         &dynamicTuningToggle, &resetButton, &applyButton })
        button->addListener (this);

    // The controls of a group live on its header.
    for (auto* c : std::initializer_list<juce::Component*> { &throttlingToggle, &thresholdLabel, &thresholdSlider, &factorLabel, &throttleFactorSlider })
        throttlingHeader->addAndMakeVisible (c);

    for (auto* c : std::initializer_list<juce::Component*> { &maxRenderLabel, &maxRenderSlider, &maxVisibleLabel, &maxVisibleSlider,
         &spatialHashingToggle, &visibilityCullingToggle, &dynamicTuningToggle })
        displayHeader->addAndMakeVisible (c);

    for (auto* c : std::initializer_list<juce::Component*> { &statsTitleLabel, &messagesPerSecondLabel, &frameTimeLabel, &resetButton, &applyButton })
        addAndMakeVisible (c);

    addAndMakeVisible (*throttlingHeader);
    addAndMakeVisible (*displayHeader);

    // Loaded before the timer starts, so the controls already show the live values when the window
    // first appears.
    loadCurrentSettings();
    startTimerHz (2);
    setSize (600, preferredHeight);
}

PerformanceTuningComponent::~PerformanceTuningComponent()
{
    // The timer is stopped first so timerCallback cannot run while the members it reads are being
    // torn down.
    stopTimer();

    for (auto* slider : { &thresholdSlider, &throttleFactorSlider, &maxRenderSlider, &maxVisibleSlider })
        slider->removeListener (this);

    for (auto* button : std::initializer_list<juce::Button*> { &throttlingToggle, &spatialHashingToggle, &visibilityCullingToggle,
         &dynamicTuningToggle, &resetButton, &applyButton })
        button->removeListener (this);

    // The headers hold the controls as children; detach them before either goes.
    throttlingHeader->removeAllChildren();
    displayHeader->removeAllChildren();
}

void PerformanceTuningComponent::loadCurrentSettings()
{
    pendingSettings.throttlingEnabled = buffer.isThrottlingEnabled();
    pendingSettings.throttleThreshold = buffer.getThrottleThreshold();
    pendingSettings.throttleFactor = buffer.getThrottleFactor();
    pendingSettings.maxRenderMessages = display.maxRenderMessages;
    pendingSettings.maxVisibleMessages = display.maxVisibleMessages;
    pendingSettings.dynamicTuning = ! display.disableDynamicTuning;
    // These two start on and are not read back from the display.
    pendingSettings.spatialHashing = true;
    pendingSettings.visibilityCulling = true;

    showSettings();
}

void PerformanceTuningComponent::showSettings()
{
    // dontSendNotification keeps this load from passing through the listeners.
    throttlingToggle.setToggleState (pendingSettings.throttlingEnabled, juce::dontSendNotification);
    thresholdSlider.setValue (static_cast<double> (pendingSettings.throttleThreshold), juce::dontSendNotification);
    // The stored fraction is scaled to percent: 0.5 shows as 50.
    throttleFactorSlider.setValue (pendingSettings.throttleFactor * 100.0, juce::dontSendNotification);
    maxRenderSlider.setValue (pendingSettings.maxRenderMessages, juce::dontSendNotification);
    maxVisibleSlider.setValue (pendingSettings.maxVisibleMessages, juce::dontSendNotification);
    spatialHashingToggle.setToggleState (pendingSettings.spatialHashing, juce::dontSendNotification);
    visibilityCullingToggle.setToggleState (pendingSettings.visibilityCulling, juce::dontSendNotification);
    dynamicTuningToggle.setToggleState (pendingSettings.dynamicTuning, juce::dontSendNotification);
    // Reads the toggle that was just set, so it must come after setToggleState.
    updateControlEnablement();
}

void PerformanceTuningComponent::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &thresholdSlider)
        pendingSettings.throttleThreshold = static_cast<juce::uint64> (thresholdSlider.getValue());
    else if (slider == &throttleFactorSlider)
        pendingSettings.throttleFactor = static_cast<float> (throttleFactorSlider.getValue() / 100.0);
    else if (slider == &maxRenderSlider)
        pendingSettings.maxRenderMessages = static_cast<int> (maxRenderSlider.getValue());
    else if (slider == &maxVisibleSlider)
        pendingSettings.maxVisibleMessages = static_cast<int> (maxVisibleSlider.getValue());
}

void PerformanceTuningComponent::buttonClicked (juce::Button* button)
{
    if (button == &applyButton)
        applySettings();
    else if (button == &resetButton)
        resetToDefaults();
    else if (button == &throttlingToggle)
    {
        pendingSettings.throttlingEnabled = throttlingToggle.getToggleState();
        // Dims the threshold and factor rows as soon as throttling is switched off, before Apply.
        updateControlEnablement();
    }
    else if (button == &spatialHashingToggle)
        pendingSettings.spatialHashing = spatialHashingToggle.getToggleState();
    else if (button == &visibilityCullingToggle)
        pendingSettings.visibilityCulling = visibilityCullingToggle.getToggleState();
    else if (button == &dynamicTuningToggle)
        pendingSettings.dynamicTuning = dynamicTuningToggle.getToggleState();
}

// The only place edits reach the display and the buffer; until it runs, they live only in
// pendingSettings.
void PerformanceTuningComponent::applySettings()
{
    display.configureRenderingOptions (pendingSettings.maxRenderMessages, pendingSettings.maxVisibleMessages,
    pendingSettings.spatialHashing, pendingSettings.visibilityCulling);
    display.disableDynamicTuning = ! pendingSettings.dynamicTuning;
    buffer.configureThrottling (pendingSettings.throttlingEnabled, pendingSettings.throttleThreshold, pendingSettings.throttleFactor);
}

void PerformanceTuningComponent::resetToDefaults()
{
    // The Settings defaults are shown and then applied at once, without waiting for Apply.
    pendingSettings = Settings();
    showSettings();
    applySettings();
}

void PerformanceTuningComponent::updateControlEnablement()
{
    const auto enabled = throttlingToggle.getToggleState();
    for (auto* c : std::initializer_list<juce::Component*> { &thresholdLabel, &thresholdSlider, &factorLabel, &throttleFactorSlider })
        c->setEnabled (enabled);
}

void PerformanceTuningComponent::timerCallback()
{
    // Both values are read from the buffer and the display on each tick, twice a second.
    messagesPerSecondLabel.setText ("MIDI Messages/sec: " + juce::String (buffer.getMessagesPerSecond()), juce::dontSendNotification);
    frameTimeLabel.setText ("Frame render time: " + juce::String (display.lastFrameTimeMs) + " ms", juce::dontSendNotification);
}

void PerformanceTuningComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void PerformanceTuningComponent::layOutHeader (AudioMidiDeviceGroupHeader& header,
std::initializer_list<std::pair<juce::Component*, juce::Component*>> rows)
{
    // Leaves a 5-pixel margin and 35 pixels for the title, then a 10-pixel inset. For a 150-pixel
    // header that is 140, then 105, then 85 pixels for the rows.
    auto area = header.getLocalBounds().reduced (5);
    area.removeFromTop (juce::jmin (area.getHeight(), 35));
    area = area.reduced (10);

    for (const auto& [first, second] : rows)
    {
        // Each row is 24 pixels with a 5-pixel gap, and jmin clamps them as space runs out. In the
        // 85 pixels above, three rows leave 3 pixels, so the last gap takes 3.
        auto row = area.removeFromTop (juce::jmin (area.getHeight(), 24));
        area.removeFromTop (juce::jmin (area.getHeight(), 5));

        // A row with no second control gives the whole width to the first.
        if (second == nullptr)
        {
            first->setBounds (row);
            continue;
        }

        // The label column is at most 220 pixels wide, and the control gets the rest of the row.
        first->setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), 220)));
        second->setBounds (row);
    }
}

void PerformanceTuningComponent::resized()
{
    auto area = getLocalBounds().reduced (10);
    // jmin keeps every slice within what is left, so a window that is too short gives empty areas
    // instead of negative ones.
    const auto take = [&area] (int height)
    {
        return area.removeFromTop (juce::jmin (area.getHeight(), height));
    };

    // Each header is tall enough for all its rows: 50 pixels above the first, 24 a row, 5 between.
    throttlingHeader->setBounds (take (throttlingHeaderHeight));
    take (10);
    displayHeader->setBounds (take (displayHeaderHeight));
    take (10);

    // 80 pixels holds the title, a 5-pixel gap and two 24-pixel lines.
    auto stats = take (80);
    statsTitleLabel.setBounds (stats.removeFromTop (juce::jmin (stats.getHeight(), 24)));
    stats.removeFromTop (juce::jmin (stats.getHeight(), 5));
    messagesPerSecondLabel.setBounds (stats.removeFromTop (juce::jmin (stats.getHeight(), 24)));
    frameTimeLabel.setBounds (stats.removeFromTop (juce::jmin (stats.getHeight(), 24)));
    take (10);

    auto buttons = take (30);
    // Reset takes the left half, Apply the rest, and each loses 5 pixels on both sides.
    const auto half = buttons.getWidth() / 2;
    resetButton.setBounds (buttons.removeFromLeft (half).reduced (5, 0));
    applyButton.setBounds (buttons.reduced (5, 0));

    // Runs after the headers receive their bounds, because layOutHeader measures each header's own
    // local bounds.
    layOutHeader (*throttlingHeader, { { &throttlingToggle, nullptr }, { &thresholdLabel, &thresholdSlider }, { &factorLabel, &throttleFactorSlider } });
    layOutHeader (*displayHeader, { { &maxRenderLabel, &maxRenderSlider },
                                  { &maxVisibleLabel, &maxVisibleSlider },
                                  { &spatialHashingToggle, nullptr },
                                  { &visibilityCullingToggle, nullptr },
                                  { &dynamicTuningToggle, nullptr } });
}
} // namespace Corvane
