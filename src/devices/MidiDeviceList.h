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
};
} // namespace Corvane
