/*
 * Adapts a juce::AudioDeviceManager to the MidiDeviceList interface: device listing, enabling and
 * change notices all go through that manager, and the class adds the optional virtual input on
 * top.
 */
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
    ~AudioDeviceManagerMidiDeviceList() override;

    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() const override;
    bool isInputEnabled (const juce::String& identifier) const override;
    void setInputEnabled (const juce::String& identifier, bool shouldBeEnabled) override;
    // The manager itself broadcasts, so listeners hear every device change it announces.
    juce::ChangeBroadcaster& getChangeBroadcaster() override { return deviceManager; }

    juce::String getVirtualInputProblem() const override;
    juce::String openVirtualInput (const juce::String& name, juce::MidiInputCallback& callback) override;
    void closeVirtualInput() override;
    bool isVirtualInputOpen() const override { return virtualInput != nullptr; }

private:
    juce::AudioDeviceManager& deviceManager;
    // Owned here; null while closed, and closed by the destructor.
    std::unique_ptr<juce::MidiInput> virtualInput;
};
} // namespace Corvane
