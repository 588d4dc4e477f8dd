/*
 * Declares the appearance panel and the small listener that copies its colour selector into the
 * panel's working DisplaySettings record. The panel owns both the selector and the listener and
 * gives the listener a pointer to its own working record. The public accessors expose the controls
 * and the current state directly.
 */
#pragma once

#include "devices/AudioMidiDeviceGroupHeader.h"
#include "windows/LogModeVisualDisplay.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <map>

namespace Corvane
{
/** Copies the log panel's colour selector into the working record's text colour. */
class LogModeColorChangeListener final : public juce::ChangeListener
{
public:
    LogModeColorChangeListener (DisplaySettings* target, juce::ColourSelector* selector);
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    // Points at the panel's workingSettings member; the listener does not own it.
    DisplaySettings* targetSettings;
    juce::ColourSelector* colorSelector;
    // While non-zero, callbacks leave the target record unchanged.
    int suppressUpdates = 0;
};

/** The list view's appearance per device: text colour and size, the "ALL" override, and the
    list's auto-scroll and line count. Edits a working copy; "Apply" stores it and makes the
    main list follow it. Message thread only. */
class LogModeAppearanceSettingsComponent final : public juce::Component
    , public juce::ComboBox::Listener
    , public juce::Slider::Listener
{
public:
    // What the list's own controls held for a device name when the panel last left it; a name
    // never cached gets these defaults.
    struct DeviceUIState
    {
        bool autoScroll = true;
        double maxLines = 10000.0;
    };

    explicit LogModeAppearanceSettingsComponent (LogModeVisualDisplay& logDisplay);
    ~LogModeAppearanceSettingsComponent() override;

    void updateDeviceSelector();
    void updateControls();
    void restoreUIState();
    void cacheCurrentUIState();
    void cacheCurrentSettings();
    void comboBoxChanged (juce::ComboBox* box) override;
    void deviceSelectorChanged();
    void sliderValueChanged (juce::Slider* slider) override;
    void getCurrentSettings (DisplaySettings& out);
    void applySettings (const DisplaySettings& settings);
    void handleApplyButton();
    void handleResetButton();
    void handleRefreshButton();
    void handleRandomizeButton();

    void paint (juce::Graphics& g) override;
    void resized() override;

    const DisplaySettings& getWorkingSettings() const noexcept { return workingSettings; }
    const juce::String& getCurrentDevice() const noexcept { return currentDevice; }
    juce::ComboBox& getDeviceSelector() noexcept { return deviceSelector; }
    juce::ColourSelector& getColorSelector() noexcept { return *colorSelector; }
    juce::Slider& getFontSizeSlider() noexcept { return fontSizeSlider; }
    juce::Slider& getMaxLinesSlider() noexcept { return maxLinesSlider; }
    juce::ToggleButton& getAutoScrollToggle() noexcept { return autoScrollToggle; }
    juce::ToggleButton& getOverrideToggle() noexcept { return overrideToggle; }
    juce::Label& getOverrideDescription() noexcept { return overrideDescription; }

    /** The height at which every row of the panel has its full size. */
    static constexpr int preferredHeight = 10 + 100 + 10 + 30 + 10 + (25 + 25 + 150 + 10 + 20 + 25 + 10 + 20 + 25 + 10 + 20 + 25 + 25) + 40 + 10;

private:
    // Every load and save goes through the display's settings manager, so the panel and the list
    // it edits share one store.
    SavedAppearanceSettingsManager& store() const noexcept { return logDisplay.getSettingsManager(); }

    LogModeVisualDisplay& logDisplay;
    // Set at the start of the destructor; the listener callbacks check it.
    bool isBeingDestroyed = false;
    std::unique_ptr<AudioMidiDeviceGroupHeader> deviceHeader, logSettingsHeader;
    // The record the controls edit; the colour listener writes into it through a raw pointer, so
    // it must outlive colorListener.
    DisplaySettings workingSettings;
    // Per device name, the working record as it stood when that device was last left or applied;
    // Reset reads it.
    std::map<juce::String, DisplaySettings> settingsCache;
    // Per device name, auto-scroll and max-lines as last left; restoreUIState falls back to the
    // DeviceUIState defaults.
    std::map<juce::String, DeviceUIState> uiStates;
    // Starts at the ALL entry, matching the record the constructor loads.
    juce::String currentDevice { "ALL" };
    // Set by a completed Apply and never cleared here; Refresh on ALL requires it.
    bool settingsApplied = false;
    juce::Label deviceLabel { "Device Label", "Device:" };
    juce::ComboBox deviceSelector { "Device Selector" };
    juce::Label textColorLabel { "Log Text Color Label", "Text Color:" };
    // Made by ModernLookAndFeel in the constructor and held by pointer so its listeners can be
    // removed before it is destroyed.
    std::unique_ptr<juce::ColourSelector> colorSelector;
    std::unique_ptr<LogModeColorChangeListener> colorListener;
    juce::Label fontSizeLabel { "Log Font Size Label", "Font Size:" };
    juce::Slider fontSizeSlider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    juce::Label autoScrollLabel { "Auto Scroll Label", "Auto Scroll:" };
    juce::ToggleButton autoScrollToggle { "Auto Scroll to Latest" };
    juce::Label maxLinesLabel { "Max Lines Label", "Max Lines:" };
    juce::Slider maxLinesSlider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    juce::TextButton applyButton { "Apply" }, resetButton { "Reset" }, refreshButton { "Refresh Display" }, randomizeButton { "Randomize Colors" };
    juce::ToggleButton overrideToggle { "Override Toggle" };
    juce::Label overrideDescription { "Override Description", "Apply these Log Mode settings to all devices" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogModeAppearanceSettingsComponent)
};
} // namespace Corvane
