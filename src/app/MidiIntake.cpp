/*
 * Takes MIDI from any thread, filters it by device and channel, and passes it to the consumers on
 * the message thread. receive() pushes a stamped copy onto the lock-free intake queue and posts a
 * drain only when that push found the queue empty. drainIntake() runs the channel filter, reports
 * each accepted event to onAccepted at once, and appends it to pendingDispatches.
 * runPendingDispatches() hands the events to onDispatch in time-bounded slices and reposts itself
 * until the list is used up. Posted calls go through weakThis, so calls that run after destruction
 * do nothing.
 */
#include "app/MidiIntake.h"

namespace Corvane
{
namespace
{
// A dispatch run hands over the message thread after this long, so that timers and
// repaints keep running under a flood.
constexpr double dispatchSliceMs = 8.0;
} // namespace

MidiIntake::InputCallback::InputCallback (MidiIntake& o)
    : owner (o)
{
}

// MIDI input thread: copy and hand over, nothing else.
void MidiIntake::InputCallback::handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message)
{
    // A null source gives an empty device name, which the channel filter then treats as a device
    // of its own.
    receive (message, source != nullptr ? source->getName() : juce::String());
}

// Any thread: stamp, copy and hand over, nothing else.
void MidiIntake::InputCallback::receive (const juce::MidiMessage& message, const juce::String& deviceName)
{
    // Only the push that finds the queue empty posts a drain; later pushes join the batch that
    // drain will take.
    if (owner.intakeQueue.push (MidiEvent::make (message, deviceName)))
    {
        // The weak reference makes the call a no-op when the intake is destroyed before the
        // message thread runs it.
        juce::MessageManager::callAsync ([target = owner.weakThis]
        {
            if (auto* intake = target.get())
                intake->drainIntake();
        });
    }
}

//==============================================================================
MidiIntake::MidiIntake (std::function<void (const MidiEvent&)> accepted, std::function<void (MidiEvent&)> dispatch)
    : onAccepted (std::move (accepted))
    , onDispatch (std::move (dispatch))
{
}

MidiIntake::~MidiIntake() = default;

// Linear search by name. The returned reference stays valid only until another entry is added to
// the array.
MidiIntake::MidiDeviceChannelState& MidiIntake::findOrAddChannelState (const juce::String& deviceName, bool& added)
{
    for (auto& state : deviceChannelStates)
    {
        if (state.deviceName == deviceName)
        {
            added = false;
            return state;
        }
    }

    MidiDeviceChannelState state;
    state.deviceName = deviceName;
    deviceChannelStates.add (state);
    added = true;
    return deviceChannelStates.getReference (deviceChannelStates.size() - 1);
}

bool MidiIntake::shouldProcessMidiMessage (const MidiEvent& event)
{
    bool added = false;
    const auto& state = findOrAddChannelState (event.device, added);

    // A device that was just added has every channel on, so its flags need no lookup.
    if (added)
        return true;

    const auto channel = event.channel();
    // A channel value outside 1..16 always passes the filter.
    return channel >= 1 && channel <= 16 ? state.channelEnabled[channel - 1] : true;
}

void MidiIntake::setDeviceChannelEnabled (const juce::String& deviceName, int channel, bool shouldBeEnabled)
{
    if (channel < 1 || channel > 16)
        return;

    bool added = false;
    findOrAddChannelState (deviceName, added).channelEnabled[channel - 1] = shouldBeEnabled;
}

bool MidiIntake::isDeviceChannelEnabled (const juce::String& deviceName, int channel) const
{
    // An out-of-range channel or an unknown device reads as enabled, the same answer the filter
    // gives.
    if (channel < 1 || channel > 16)
        return true;

    for (const auto& state : deviceChannelStates)
        if (state.deviceName == deviceName)
            return state.channelEnabled[channel - 1];

    return true;
}

void MidiIntake::drainIntake()
{
    // Runs on the message thread. onAccepted fires as each event is filtered, while its hand-off
    // to onDispatch may come in a later slice.
    intakeQueue.drain ([this] (const MidiEvent& event)
    {
        if (! shouldProcessMidiMessage (event))
            return;

        addMidiMessage (event);

        if (onAccepted)
            onAccepted (event);
    });
}

void MidiIntake::addMidiMessage (const MidiEvent& event)
{
    pendingDispatches.push_back (event);

    // At most one run is posted at a time; the flag stays set until that run starts.
    if (! dispatchPosted)
        postPendingDispatches();
}

bool MidiIntake::hasPendingMidi() const noexcept
{
    // Also true for events that are still in the intake queue and have not been filtered yet.
    return ! intakeQueue.isEmpty() || dispatchPosted || nextDispatch < pendingDispatches.size();
}

void MidiIntake::postPendingDispatches()
{
    dispatchPosted = true;
    juce::MessageManager::callAsync ([target = weakThis]
    {
        if (auto* intake = target.get())
            intake->runPendingDispatches();
    });
}

void MidiIntake::runPendingDispatches()
{
    // The flag is cleared before dispatching, so an addMidiMessage made from inside onDispatch
    // posts a follow-up run.
    dispatchPosted = false;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    while (nextDispatch < pendingDispatches.size())
    {
        // Moved out first: a consumer may add messages, which can grow the list.
        auto event = std::move (pendingDispatches[nextDispatch++]);
        onDispatch (event);

        // The clock is read only every 64 events (when nextDispatch is 64, 128 and so on), and the
        // run stops once more than 8 ms have passed.
        if ((nextDispatch & 63) == 0 && juce::Time::getMillisecondCounterHiRes() - started > dispatchSliceMs)
            break;
    }

    // The list and the index are kept, so the reposted run resumes at the first event not yet
    // dispatched.
    if (nextDispatch < pendingDispatches.size())
    {
        postPendingDispatches();
        return;
    }

    // The list is cleared only after every entry has been consumed, and the index goes back to
    // zero.
    pendingDispatches.clear();
    nextDispatch = 0;

    // A flood can leave a very large list behind; give its memory back.
    if (pendingDispatches.capacity() > 4096)
        std::vector<MidiEvent>().swap (pendingDispatches);
}
} // namespace Corvane
