#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace Corvane
{
/** Reads a Standard MIDI File exactly as it is written, and refuses one that is not well
    formed, naming the problem, the track and the byte offset.

    What it holds to: an "MThd" chunk first (format 0, 1 or 2; a division that is not 0; a
    SMPTE division of 24, 25, 29 or 30 frames a second), then as many "MTrk" chunks as the
    header says (chunks of other types are skipped by their length), each inside the file.
    In a track: delta times of at most 4 bytes; running status only after a channel status
    byte of the same track (a SysEx, meta or system common event ends it); data bytes below 0x80; a SysEx
    (F0) whose last byte, inside its length, is its closing F7 and holds no other status
    byte; an F7 escape's bytes taken as they are; a meta event inside the track; an End of
    Track meta event last, with nothing after it. System common messages (F1, F2, F3, F6) are
    read with their data bytes, as the framework's writer puts them into tracks; real-time and
    undefined status bytes are refused. The number of tracks is not limited. */
class StandardMidiFileReader final
{
public:
    struct Event
    {
        juce::uint64 tick = 0; // from the start of its track
        std::vector<juce::uint8> bytes; // a channel message, a SysEx F0..F7, or an escape's raw bytes
        int metaType = -1; // a meta event's type (bytes then hold its data); -1 otherwise
    };

    struct Track
    {
        std::vector<Event> events;
    };

    struct File
    {
        int format = 0;
        int division = 0; // as in the header: ticks a quarter note, or SMPTE when negative
        std::vector<Track> tracks;

        /** The time of a tick in seconds, on the tempo map of all tracks' Set Tempo events
            (120 BPM before the first), or on the SMPTE frame rate. */
        double ticksToSeconds (juce::uint64 tick) const;

        struct TempoChange
        {
            juce::uint64 tick;
            double secondsAtTick;
            juce::uint32 microsPerQuarter;
        };
        std::vector<TempoChange> tempoMap; // made by read()
    };

    /** The file, or nothing with error set to "track N, byte offset B: <problem>" (or
        "header, ..." / "file, ...") naming the first problem found. */
    static std::optional<File> read (const void* data, size_t size, juce::String& error);
};
} // namespace Corvane
