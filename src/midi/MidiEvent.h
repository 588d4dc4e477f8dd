#pragma once

#include "midi/MidiEventKind.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace Corvane
{
/** One accepted MIDI message as every part of Corvane sees it: its bytes, the device that
    sent it, when it arrived and what it is. Made once at intake; consumers only read it. */
struct MidiEvent
{
    /** The bytes, with the input's own time stamp in seconds (what tempo and the capture use). */
    juce::MidiMessage message;
    /** The device's display name, the string its input hands on (shared, not copied). */
    juce::String device;
    /** Wall clock at arrival, milliseconds since 1970: what the files print. */
    juce::int64 wallMillis = 0;
    /** Steady clock at arrival, microseconds: for latency and clock jitter. */
    juce::int64 steadyMicros = 0;
    MidiEventKind kind = MidiEventKind::undefined;

    /** What a run of a device's messages means, given to the event that completes it. */
    struct Meaning
    {
        juce::String text; // "NRPN 1/35 = 8192"
        int channel = 0; // 1..16, 0 for system messages
        juce::StringArray parts; // the hex bytes of each message it was made of, oldest first
        bool replacesPrevious = false; // it completes the meaning given at an earlier part
    };
    /** Set once the decoder has read the event; null for a plain message. */
    std::shared_ptr<const Meaning> meaning;
    /** Its number among the device's understood messages, one more for each (0 before the
        decoder read it): the parts of a meaning are the device's messages numbered just before
        its own. */
    juce::uint64 serial = 0;

    /** True when this event is one of the earlier messages the meaning of `whole` was made of:
        a view shows that one decoded row in their place. */
    bool isPartOf (const MidiEvent& whole) const noexcept
    {
        if (whole.meaning == nullptr || serial == 0 || serial >= whole.serial)
            return false;

        return serial + static_cast<juce::uint64> (whole.meaning->parts.size()) > whole.serial
               && (device.getCharPointer() == whole.device.getCharPointer() || device == whole.device);
    }

    /** An event stamped now. */
    static MidiEvent make (const juce::MidiMessage& message, const juce::String& device);
    static MidiEvent make (const juce::MidiMessage& message, const juce::String& device, juce::int64 wallMillis,
    juce::int64 steadyMicros);

    /** The one classifier of Corvane. */
    static MidiEventKind classify (const juce::uint8* bytes, int size) noexcept;
    static MidiEventKind classify (const juce::MidiMessage& message) noexcept
    {
        return classify (message.getRawData(), message.getRawDataSize());
    }

    /** Any thread: the steady clock, in microseconds. */
    static juce::int64 steadyMicrosNow() noexcept;

    const juce::uint8* bytes() const noexcept { return message.getRawData(); }
    int size() const noexcept { return message.getRawDataSize(); }
    juce::uint8 status() const noexcept { return size() > 0 ? bytes()[0] : 0; }
    /** 1..16 for channel messages, 0 for system messages. */
    int channel() const noexcept { return message.getChannel(); }
    /** The first and second data bytes, 0 when the message has none. */
    int data1() const noexcept { return size() > 1 ? bytes()[1] : 0; }
    int data2() const noexcept { return size() > 2 ? bytes()[2] : 0; }
    bool isNote() const noexcept
    {
        return kind == MidiEventKind::noteOn || kind == MidiEventKind::noteOff || kind == MidiEventKind::noteOnVelocityZero;
    }
};
} // namespace Corvane
