#pragma once

#include "devices/MidiDeviceList.h"

namespace Corvane
{
/** A device list filled by hand: the inputs a test or a replay script declares.
    Like the real device manager, it enables only inputs that are available; every request
    is also recorded, in order, so that callers can see what was asked. */
class DeclaredMidiDeviceList final : public MidiDeviceList
    , private juce::ChangeBroadcaster
{
public:
    struct Request
    {
        juce::String identifier;
        bool enable;
    };

    /** Declares an available input. */
    void declareDevice (const juce::String& name, const juce::String& identifier, bool enabled);

    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() const override;
    bool isInputEnabled (const juce::String& identifier) const override;
    void setInputEnabled (const juce::String& identifier, bool shouldBeEnabled) override;
    juce::ChangeBroadcaster& getChangeBroadcaster() override { return *this; }

    const std::vector<Request>& getRequests() const noexcept { return requests; }

    /** Like these machines, a declared list has no MIDI sequencer unless a test gives it one. */
    void setVirtualInputAvailable (bool available) noexcept { virtualInputAvailable = available; }
    juce::String getVirtualInputProblem() const override;
    juce::String openVirtualInput (const juce::String& name, juce::MidiInputCallback& callback) override;
    void closeVirtualInput() override { virtualInputCallback = nullptr; }
    bool isVirtualInputOpen() const override { return virtualInputCallback != nullptr; }

    /** What another program sending to the open virtual input would do; false when it is closed. */
    bool sendToVirtualInput (const juce::MidiMessage& message);

private:
    bool virtualInputAvailable = false;
    juce::MidiInputCallback* virtualInputCallback = nullptr;

    juce::Array<juce::MidiDeviceInfo> devices;
    juce::StringArray enabledIdentifiers;
    std::vector<Request> requests;
};
} // namespace Corvane
