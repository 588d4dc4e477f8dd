#pragma once

#include "midi/MidiEvent.h"

#include <memory>
#include <optional>
#include <vector>

namespace Corvane
{
/** What a run of one device's messages means. */
struct DecodedMessage
{
    juce::String text; // e.g. "NRPN 1/35 = 8192"
    int channel = 0; // 1..16 for channel messages, 0 for system ones
    int partCount = 1; // how many of this device's latest accepted messages, this one included, it was made of
    bool replacesPrevious = false; // it completes the meaning given at an earlier part (an LSB after its MSB): shown in that one's place
};

/** Turns runs of a device's messages into what they mean: registered and non-registered
    parameters, 14-bit controllers, MPE zones and their per-note expression, System Exclusive
    (manufacturer, universal messages, MIDI Machine Control), MIDI Time Code and the song
    position.

    partCount counts only the parts that came one right after the other from the device, up to
    this message: parts sent before anything else came between are not counted, and an LSB
    whose MSB is not right before it stands on its own (replacesPrevious false). So
    replacesPrevious always means that the line it completes (an earlier meaning, or the plain
    line of a 14-bit controller's MSB) belongs to one of the device's partCount - 1 messages
    just before this one.

    A SysEx text counts the bytes between F0 and F7, as the views do.

    State is kept for at most maxDevices devices; the one used least recently makes room. */
class MidiDecoder final
{
public:
    MidiDecoder();
    ~MidiDecoder();

    /** One thread. Feeds one accepted event; returns its meaning when the event completes or changes one, nothing for a plain message or an unfinished part. State is kept per device and channel. */
    std::optional<DecodedMessage> decode (const MidiEvent& event);
    void reset();
    /** The running MTC time code ("01:02:03:04 25 fps", with direction noticed) and song position ("Bar 3 Beat 2 Sixteenth 1 (4/4)" or similar) last decoded from any device; empty before any. */
    const juce::String& getTimecodeText() const noexcept;
    const juce::String& getSongPositionText() const noexcept;

    /** How many devices have state kept now. */
    int getNumDevices() const noexcept;

    static constexpr int maxDevices = 64;

private:
    struct DeviceState;
    struct ChannelState;

    DeviceState& deviceFor (const juce::String& name);

    std::optional<DecodedMessage> decodeController (DeviceState&, const MidiEvent&);
    std::optional<DecodedMessage> decodeParameter (DeviceState&, ChannelState&, int channel, int controller, int value);
    std::optional<DecodedMessage> decodeMpeExpression (DeviceState&, int channel, const char* what, const juce::String& value);
    std::optional<DecodedMessage> decodeQuarterFrame (DeviceState&, const MidiEvent&);
    std::optional<DecodedMessage> decodeSongPosition (const MidiEvent&);
    std::optional<DecodedMessage> decodeSysEx (const MidiEvent&);

    std::vector<std::unique_ptr<DeviceState>> devices;
    juce::uint64 useCounter = 0;
    juce::String timecodeText, songPositionText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDecoder)
};
} // namespace Corvane
