/*
 * Keeps a hand-filled list of MIDI inputs and their enabled state, records every enable request in
 * order, and imitates a virtual input by passing messages straight to the callback given on
 * opening. declareDevice and setInputEnabled broadcast a change after altering the state. A
 * request for an identifier that no declared device has is recorded, but it changes nothing and
 * broadcasts nothing.
 */
#include "devices/DeclaredMidiDeviceList.h"

namespace Corvane
{
void DeclaredMidiDeviceList::declareDevice (const juce::String& name, const juce::String& identifier, bool enabled)
{
    // Duplicates are not checked: declaring the same identifier twice lists it twice.
    devices.add (juce::MidiDeviceInfo (name, identifier));

    if (enabled)
        enabledIdentifiers.addIfNotAlreadyThere (identifier);

    sendChangeMessage();
}

juce::Array<juce::MidiDeviceInfo> DeclaredMidiDeviceList::getAvailableDevices() const
{
    return devices;
}

bool DeclaredMidiDeviceList::isInputEnabled (const juce::String& identifier) const
{
    return enabledIdentifiers.contains (identifier);
}

void DeclaredMidiDeviceList::setInputEnabled (const juce::String& identifier, bool shouldBeEnabled)
{
    // Recorded before the availability check, so ignored requests still appear in getRequests.
    requests.push_back ({ identifier, shouldBeEnabled });

    const auto available = std::any_of (devices.begin(), devices.end(),
    [&] (const juce::MidiDeviceInfo& d)
    {
        return d.identifier == identifier;
    });
    if (! available)
        return;

    if (shouldBeEnabled)
        enabledIdentifiers.addIfNotAlreadyThere (identifier);
    else
        enabledIdentifiers.removeString (identifier);

    sendChangeMessage();
}

juce::String DeclaredMidiDeviceList::getVirtualInputProblem() const
{
    return virtualInputAvailable ? juce::String() : juce::String ("No MIDI sequencer on this system.");
}

juce::String DeclaredMidiDeviceList::openVirtualInput (const juce::String&, juce::MidiInputCallback& callback)
{
    // While no sequencer is declared available, opening is refused and any callback already stored
    // stays in place.
    if (const auto problem = getVirtualInputProblem(); problem.isNotEmpty())
        return problem;

    virtualInputCallback = &callback;
    return {};
}

bool DeclaredMidiDeviceList::sendToVirtualInput (const juce::MidiMessage& message)
{
    if (virtualInputCallback == nullptr)
        return false;

    // The source is nullptr because the message comes from no MidiInput object.
    virtualInputCallback->handleIncomingMidiMessage (nullptr, message);
    return true;
}
} // namespace Corvane
