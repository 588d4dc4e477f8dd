/*
 * Declares the performance settings panel: a Settings value with the defaults that Reset restores,
 * public controls, and the layout constants. The panel keeps references to the cascade display and
 * the shared MIDI buffer, which it reads on load and on each timer tick and writes on Apply. It
 * owns the two group headers that parent the controls.
 */
#pragma once

#include "cascade/CascadeModeVisualDisplay.h"
#include "devices/AudioMidiDeviceGroupHeader.h"
#include "services/SharedMidiBuffer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane
{
/** "Performance Settings": throttling of the shared buffer and the main cascade view's
    rendering limits, edited here and applied with "Apply"; the message rate and frame time
    are shown twice a second. */
class PerformanceTuningComponent final : public juce::Component
    , public juce::Slider::Listener
    , public juce::Button::Listener
    , public juce::Timer
{
public:
    // The defaults that resetToDefaults restores and applies.
    struct Settings
    {
        bool throttlingEnabled = true;
        // Messages per second, matching the threshold slider's unit.
        juce::uint64 throttleThreshold = 500;
        // A fraction from 0 to 1; the slider shows it times 100.
        float throttleFactor = 0.5f;
        int maxRenderMessages = 200;
        int maxVisibleMessages = 200;
        bool spatialHashing = true;
        bool visibilityCulling = true;
        bool dynamicTuning = true;
    };

    PerformanceTuningComponent (CascadeModeVisualDisplay& display, SharedMidiBuffer& buffer);
    ~PerformanceTuningComponent() override;

    void loadCurrentSettings();
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void applySettings();
    void resetToDefaults();
    void updateControlEnablement();
    void timerCallback() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Returns the edited values, which may not have been applied yet.
    const Settings& getPendingSettings() const noexcept { return pendingSettings; }

    // 50 pixels above the rows (a 5 margin, a 35 title and a 10 inset) plus 24 per row and 5 per
    // gap: three rows need 50 + 87, which fits in 150.
    static constexpr int throttlingHeaderHeight = 150; // three rows
    // 50 + 5 × (24 + 5) = 195, within 210.
    static constexpr int displayHeaderHeight = 210; // five rows
    /** Everything laid out with its margins and gaps. */
    static constexpr int preferredHeight = 10 + throttlingHeaderHeight + 10 + displayHeaderHeight + 10 + 80 + 10 + 30 + 10;

    juce::ToggleButton throttlingToggle { "Enable adaptive MIDI throttling" };
    juce::Label thresholdLabel { {}, "Throttling threshold (messages/sec):" };
    juce::Slider thresholdSlider;
    juce::Label factorLabel { {}, "Throttle factor (% of messages to process):" };
    juce::Slider throttleFactorSlider;
    juce::Label maxRenderLabel { {}, "Maximum messages to render:" };
    juce::Slider maxRenderSlider;
    juce::Label maxVisibleLabel { {}, "Maximum visible messages:" };
    juce::Slider maxVisibleSlider;
    juce::ToggleButton spatialHashingToggle { "Enable spatial hashing (avoid overlapping messages)" };
    juce::ToggleButton visibilityCullingToggle { "Enable visibility culling (skip off-screen messages)" };
    juce::ToggleButton dynamicTuningToggle { "Enable dynamic performance tuning" };
    juce::Label statsTitleLabel { {}, "Current Performance:" };
    juce::Label messagesPerSecondLabel { {}, "MIDI Messages/sec: 0" };
    juce::Label frameTimeLabel { {}, "Frame render time: 0 ms" };
    juce::TextButton resetButton { "Reset to Defaults" };
    juce::TextButton applyButton { "Apply" };

private:
    void showSettings();
    static void layOutHeader (AudioMidiDeviceGroupHeader& header, std::initializer_list<std::pair<juce::Component*, juce::Component*>> rows);

    CascadeModeVisualDisplay& display;
    SharedMidiBuffer& buffer;
    // Heap-owned so the destructor can detach their child controls before they are destroyed.
    std::unique_ptr<AudioMidiDeviceGroupHeader> throttlingHeader;
    std::unique_ptr<AudioMidiDeviceGroupHeader> displayHeader;
    Settings pendingSettings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerformanceTuningComponent)
};
} // namespace Corvane
