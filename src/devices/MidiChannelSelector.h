#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Corvane
{
/** A device's name above sixteen toggle buttons, one per MIDI channel. */
class MidiChannelSelector final : public juce::Component
{
public:
    explicit MidiChannelSelector (const juce::String& deviceName);

    /** Told about every toggle: channel index 0..15 and the new state. */
    std::function<void (int channelIndex, bool enabled)> onChannelToggled;

    const juce::String& getDeviceName() const noexcept { return deviceName; }
    juce::ToggleButton& getChannelButton (int index) { return *channelButtons[index]; }
    bool isChannelEnabled (int index) const { return channelButtons[index]->getToggleState(); }

    /** Sets a button without telling anyone: for showing a state kept elsewhere. */
    void showChannelEnabled (int index, bool enabled);

    const juce::Label& getDeviceLabel() const noexcept { return deviceLabel; }

    void paint (juce::Graphics&) override {}
    void resized() override;
    void lookAndFeelChanged() override;

private:
    juce::String deviceName;
    juce::OwnedArray<juce::ToggleButton> channelButtons;
    juce::Label deviceLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiChannelSelector)
};
} // namespace Corvane
