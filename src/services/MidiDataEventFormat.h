#pragma once

#include "midi/MidiEvent.h"

#include <string>

namespace Corvane
{
/** Writes the data file's event objects straight into a byte buffer.

    Under a flood every displayed message becomes one event, so this keeps what repeats from
    one event to the next: the escaped name of the last device and the date and time of the
    last second (only the milliseconds change within it). Message thread only. */
class MidiDataEventFormat final
{
public:
    /** Appends the event object for one message (without separators) to out, stamped with
        the event's arrival. */
    void append (std::string& out, const MidiEvent& event);

private:
    /** Writes "YYYY-MM-DD HH:MM:SS.mmm" (dateTimeLength characters, no NUL). */
    void writeTimestamp (char* out, juce::int64 millisSinceEpoch);
    const std::string& escapedDeviceName (const juce::String& deviceName);

    juce::String lastDeviceName;
    std::string lastDeviceNameEscaped;
    bool hasDeviceName = false;

    juce::int64 cachedSecond = 0; // floor (millis / 1000) of cachedDateTime
    char cachedDateTime[32] {}; // "YYYY-MM-DD HH:MM:SS.mmm"
    bool hasCachedSecond = false;
};
} // namespace Corvane
