#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace Corvane
{
/** The MIDI inputs that exist and which of them are enabled.

    Every question Corvane asks about devices goes through this interface, so that the
    same code runs against the real device manager in the app and against declared
    devices in tests and in the replay tool. Message thread only.
*/
class MidiDeviceList
{
public:
    virtual ~MidiDeviceList() = default;

    /** The inputs currently available, in the order the system lists them. */
    virtual juce::Array<juce::MidiDeviceInfo> getAvailableDevices() const = 0;

    virtual bool isInputEnabled (const juce::String& identifier) const = 0;

    /** Asks for an input to be enabled or disabled; an identifier that names no available
        input is passed on and simply has no effect. */
    virtual void setInputEnabled (const juce::String& identifier, bool shouldBeEnabled) = 0;

    /** Broadcasts when inputs appear, disappear, or are enabled or disabled. */
    virtual juce::ChangeBroadcaster& getChangeBroadcaster() = 0;

    /** Why this system cannot offer a virtual input other programs send to; empty when it can. */
    virtual juce::String getVirtualInputProblem() const = 0;

    /** Opens the virtual input under that name; what other programs send it goes to the
        callback (on an input thread). Returns an empty string when it is open, or why not. */
    virtual juce::String openVirtualInput (const juce::String& name, juce::MidiInputCallback& callback) = 0;
    virtual void closeVirtualInput() = 0;
    virtual bool isVirtualInputOpen() const = 0;

    /** The inputs that exist: from the list, or from the system without one. */
    static juce::Array<juce::MidiDeviceInfo> availableDevices (const MidiDeviceList* list);
    /** What a panel's device choice lists: "ALL", then every input's name. */
    static juce::StringArray deviceChoices (const MidiDeviceList* list);
};
} // namespace Corvane
