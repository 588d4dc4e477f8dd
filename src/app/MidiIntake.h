#pragma once

#include "app/MidiIntakeQueue.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <vector>

namespace Corvane
{
/** Where every MIDI message enters Corvane: the input callback stamps and classifies it,
    the channel filter accepts or drops it on the message thread, and the accepted events are
    handed to the consumers in slices, so that timers and repaints keep running under a flood. */
class MidiIntake final
{
public:
    struct MidiDeviceChannelState
    {
        juce::String deviceName;
        bool channelEnabled[16] = { true, true, true, true, true, true, true, true,
            true, true, true, true, true, true, true, true };
    };

    /** Registered with the device manager for every enabled input. */
    class InputCallback final : public juce::MidiInputCallback
    {
    public:
        explicit InputCallback (MidiIntake& owner);

        void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

        /** Any thread: the one door through which every message enters Corvane. The device
            callback, the virtual input, the tests and the replay tool all come through here. */
        void receive (const juce::MidiMessage& message, const juce::String& deviceName);

    private:
        MidiIntake& owner;
    };

    /** accepted: told at once of each event the filter lets through (activity lights);
        dispatch: hands each accepted event to the consumers, a slice at a time, in order. */
    MidiIntake (std::function<void (const MidiEvent&)> accepted, std::function<void (MidiEvent&)> dispatch);
    ~MidiIntake();

    InputCallback& getInputCallback() noexcept { return inputCallback; }

    /** The channel filter: a device not seen before gets an entry with every channel on. */
    bool shouldProcessMidiMessage (const MidiEvent& event);
    /** Switches one MIDI channel (1..16) of a device on or off; a new device gets its entry. */
    void setDeviceChannelEnabled (const juce::String& deviceName, int channel, bool shouldBeEnabled);
    bool isDeviceChannelEnabled (const juce::String& deviceName, int channel) const;
    const juce::Array<MidiDeviceChannelState>& getDeviceChannelStates() const noexcept { return deviceChannelStates; }

    /** Message thread: queues an accepted event for its hand-off to the consumers. */
    void addMidiMessage (const MidiEvent& event);

    /** True while messages received or added are still waiting for their hand-off. */
    bool hasPendingMidi() const noexcept;

private:
    MidiDeviceChannelState& findOrAddChannelState (const juce::String& deviceName, bool& added);
    void drainIntake();
    void postPendingDispatches();
    void runPendingDispatches();

    std::function<void (const MidiEvent&)> onAccepted;
    std::function<void (MidiEvent&)> onDispatch; // may add what it learns (the meaning)
    InputCallback inputCallback { *this };
    juce::Array<MidiDeviceChannelState> deviceChannelStates;

    // The intake queue is filled by input threads; the dispatch list and its flag belong to
    // the message thread.
    MidiIntakeQueue intakeQueue;
    std::vector<MidiEvent> pendingDispatches;
    size_t nextDispatch = 0;
    bool dispatchPosted = false;

    // Made on the message thread before any input is opened, so that input threads only copy it.
    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiIntake)
    const juce::WeakReference<MidiIntake> weakThis { this };

    JUCE_DECLARE_NON_COPYABLE (MidiIntake)
};
} // namespace Corvane
