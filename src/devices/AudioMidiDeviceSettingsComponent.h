#pragma once

#include "devices/FileLimitsEditor.h"
#include "devices/MidiActivityIndicator.h"
#include "devices/MidiChannelSelector.h"
#include "devices/MidiDeviceList.h"
#include "theme/ThemeManager.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>

namespace Corvane
{
/** The "Corvane Settings" panel: the framework's device selector, the theme and scale choosers, and one row
    per enabled MIDI input with an activity light and its sixteen channel buttons. */
class AudioMidiDeviceSettingsComponent final : public juce::Component
    , public juce::ChangeListener
{
public:
    /** devices: where the rows come from; null means the system's inputs through the device manager. */
    AudioMidiDeviceSettingsComponent (juce::AudioDeviceManager& audioDeviceManager, ThemeManager& themeManager,
    MidiDeviceList* devices = nullptr);
    ~AudioMidiDeviceSettingsComponent() override;

    /** The channel filter the rows show and change: asked for each button when a row is built,
        told about every toggle. Without them the buttons start on and only toggle themselves. */
    std::function<bool (const juce::String& deviceName, int channel)> isChannelEnabled;
    std::function<void (const juce::String& deviceName, int channel, bool enabled)> onChannelToggled;

    /** Switches the virtual input; returns why it cannot be when switching it on fails. */
    std::function<juce::String (bool enable)> onVirtualInputToggled;
    /** Shows the virtual input's state; with a problem and the input closed, the switch is
        disabled and the problem says why. */
    void showVirtualInput (bool isOpen, const juce::String& problem);

    /** Told the scale chosen in "UI Scale" (0 for Auto, else a percentage). */
    std::function<void (int choice)> onUiScaleChosen;
    /** Shows the scale in force, without applying anything. */
    void showUiScale (int choice);
    juce::ComboBox& getUiScaleSelector() noexcept { return uiScaleSelector; }
    juce::ToggleButton& getVirtualInputToggle() noexcept { return virtualInputToggle; }
    static constexpr int virtualInputRowHeight = 30;
    const juce::Label& getVirtualInputNote() const noexcept { return virtualInputNote; }

    /** The size limits and kept counts of the traffic log and the data file. */
    FileLimitsEditor& getFileLimits() noexcept { return fileLimits; }

    void updateMidiChannelSelectors();
    void triggerActivityForDevice (const juce::String& deviceName);
    void handleThemeSelection();
    /** Shows the theme in force in the selector, without applying anything. */
    void showCurrentTheme();

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::ComboBox& getThemeSelector() noexcept { return themeSelector; }
    juce::AudioDeviceSelectorComponent& getDeviceSelector() noexcept { return *deviceSelector; }
    int getNumDeviceRows() const noexcept { return channelSelectors.size(); }
    MidiChannelSelector* getChannelSelector (int row) const noexcept { return channelSelectors[row]; }
    MidiActivityIndicator* getActivityIndicator (int row) const noexcept { return activityIndicators[row]; }
    MidiChannelSelector* findChannelSelector (const juce::String& deviceName) const;

private:
    void applyModernLookAndFeel (juce::Component& component);

    juce::AudioDeviceManager& audioDeviceManager;
    ThemeManager& themeManager;
    std::unique_ptr<MidiDeviceList> ownDeviceList;
    MidiDeviceList& deviceList;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> deviceSelector;
    juce::OwnedArray<MidiChannelSelector> channelSelectors;
    juce::OwnedArray<MidiActivityIndicator> activityIndicators;
    juce::Label themeLabel { "Theme:", "UI Theme:" };
    juce::ComboBox themeSelector;
    juce::Label uiScaleLabel { "UI Scale:", "UI Scale:" };
    juce::ComboBox uiScaleSelector;
    juce::ToggleButton virtualInputToggle { "Virtual input \"Corvane In\"" };
    juce::Label virtualInputNote;
    FileLimitsEditor fileLimits;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioMidiDeviceSettingsComponent)
};
} // namespace Corvane
