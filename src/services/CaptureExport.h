#pragma once

#include "services/SessionCapture.h"

namespace Corvane
{
/** Writes a session capture to the files other tools read. Each writer replaces its target
    only once the whole file is written (a failed write leaves the old file as it was) and
    says what went wrong; it writes only where SafeFileWriter allows. */
struct CaptureExport final
{
    /** Ticks per quarter note of exported MIDI files; at the files' 120 BPM one tick is
        about half a millisecond. */
    static constexpr int ticksPerQuarterNote = 960;

    /** A Standard MIDI File, format 1: a first track with the tempo (120 BPM), then one track
        per device, named after it, with its messages at their times from the first message
        of the capture. SysEx is kept whole. Real-time messages (clock, start, stop, active
        sensing...) are left out: a MIDI file has no place for them. */
    static juce::Result writeMidiFile (const SessionCapture& capture, const juce::File& target);

    /** The capture as a corvane-replay script: one declaration per device, then one line per
        message, in milliseconds from the first. */
    static juce::Result writeScript (const SessionCapture& capture, const juce::File& target);
    static juce::String toScript (const SessionCapture& capture);

    /** Every SysEx of the capture, whole (F0 ... F7), one after the other. Fails, writing
        nothing, when the capture holds no SysEx. */
    static juce::Result writeSysEx (const SessionCapture& capture, const juce::File& target);
    /** Any text (the shown rows of a list), written the same safe way as the capture's files. */
    static juce::Result writeText (const juce::String& text, const juce::File& target);

    /** Whether a MIDI file export keeps the message. */
    static bool belongsInMidiFile (const juce::MidiMessage& message) noexcept;
};
} // namespace Corvane
