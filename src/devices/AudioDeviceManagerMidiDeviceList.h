#pragma once

#include "devices/MidiDeviceList.h"

namespace Corvane
{
/** The device list of the running app: the system's MIDI inputs, enabled through the
    main component's device manager. */
class AudioDeviceManagerMidiDeviceList final : public MidiDeviceList
{
public:
    explicit AudioDeviceManagerMidiDeviceList (juce::AudioDeviceManager& deviceManager);

    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() const override;
    bool isInputEnabled (const juce::String& identifier) const override;
    void setInputEnabled (const juce::String& identifier, bool shouldBeEnabled) override;
    juce::ChangeBroadcaster& getChangeBroadcaster() override { return deviceManager; }

private:
    juce::AudioDeviceManager& deviceManager;
};
} // namespace Corvane
