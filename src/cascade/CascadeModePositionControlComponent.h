/*
 * Declares the position panel: four sliders, a device choice, Apply and Reset, the override and
 * real-time switches, and the state behind them. workingSettings follows the current device's
 * stored record. settingsCache holds snapshots by device name for Reset, and settingsApplied tells
 * whether this panel has written to the store yet.
 */
#pragma once

#include "devices/MidiDeviceList.h"
#include "settings/SavedAppearanceSettingsManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace Corvane
{
/** Where a device's (or "ALL"'s) cascade lines appear and which way they stack: the anchor as
    fractions of the view and the flow direction. Applies on "Apply", or as the sliders move
    while "Real-time Apply" is on. Message thread only. */
class CascadeModePositionControlComponent final : public juce::Component
    , public juce::Slider::Listener
    , public juce::ComboBox::Listener
    , public juce::Button::Listener
{
public:
    /** devices: the inputs the device choice lists (null: the system's). */
    explicit CascadeModePositionControlComponent (SavedAppearanceSettingsManager& settingsManager, MidiDeviceList* devices = nullptr);
    ~CascadeModePositionControlComponent() override;

    void updateControls();
    // Writes only the position fields into out, plus the override flag when the device is "ALL";
    // all other fields stay as they were.
    void getCurrentSettings (DisplaySettings& out);
    void cacheCurrentSettings();
    // Writes the sliders, and for "ALL" the override switch, to the store under currentDevice,
    // then reloads workingSettings and caches it.
    void applyCurrentSettings();

    void sliderValueChanged (juce::Slider* slider) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    const DisplaySettings& getWorkingSettings() const noexcept { return workingSettings; }
    const juce::String& getCurrentDevice() const noexcept { return currentDevice; }
    juce::ComboBox& getTargetDeviceSelector() noexcept { return targetDeviceSelector; }
    juce::Slider& getXAnchorSlider() noexcept { return xAnchorSlider; }
    juce::Slider& getYAnchorSlider() noexcept { return yAnchorSlider; }
    juce::Slider& getFlowXSlider() noexcept { return flowXSlider; }
    juce::Slider& getFlowYSlider() noexcept { return flowYSlider; }
    juce::TextButton& getApplyButton() noexcept { return applyButton; }
    juce::TextButton& getResetButton() noexcept { return resetButton; }
    juce::ToggleButton& getOverrideToggle() noexcept { return overrideToggle; }
    juce::ToggleButton& getRealtimeToggle() noexcept { return realtimeToggle; }
    // True after the first apply or reset, and never cleared afterwards.
    bool isApplied() const noexcept { return settingsApplied; }

private:
    juce::Label targetDeviceLabel { "Target Device Label", "Target Device:" };
    juce::ComboBox targetDeviceSelector;
    juce::Label xAnchorLabel { "X Anchor Label", "X Anchor:" };
    juce::Slider xAnchorSlider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    juce::Label yAnchorLabel { "Y Anchor Label", "Y Anchor:" };
    juce::Slider yAnchorSlider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    juce::Label flowXLabel { "Flow X Label", "Flow X:" };
    juce::Slider flowXSlider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    juce::Label flowYLabel { "Flow Y Label", "Flow Y:" };
    juce::Slider flowYSlider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    juce::TextButton applyButton { "Apply" }, resetButton { "Reset" };
    juce::ToggleButton overrideToggle { "Enable Position Control Override Mode" };
    juce::ToggleButton realtimeToggle { "Real-time Apply" };
    // Held by reference, so the store must outlive this panel.
    SavedAppearanceSettingsManager& settingsManager;
    // Starts as "ALL" to match the record the constructor loads. The same name is the key for the
    // store and the cache.
    juce::String currentDevice { "ALL" };
    DisplaySettings workingSettings;
    // Written by applies, resets, and device switches after the first apply; read only by Reset.
    std::map<juce::String, DisplaySettings> settingsCache;
    bool settingsApplied = false;
    // Set first in the destructor. The slider, combo box and button callbacks return early once it
    // is true.
    bool isBeingDestroyed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CascadeModePositionControlComponent)
};
} // namespace Corvane
