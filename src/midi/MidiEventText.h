#pragma once

#include "midi/MidiEvent.h"

namespace Corvane
{
/** Every text Corvane makes of a message, from one place: the traffic log's line, the
    cascade's line and a display-window row differ in their words, so each is a style of
    the one formatter, and all of them name notes from one table. */
class MidiEventText final
{
public:
    enum class Style
    {
        trafficLog, // "Note On: 60 (C4) Vel=100 Ch=1" (the log appends " (Channel: 1)")
        cascade, // "Note On: 60 Vel: 100" (the cascade puts "Device (Ch 1): " before it)
        row // "Note On: 60 Vel: 100" (a display window's row puts "(Ch 1) " before it)
    };

    /** Writes the text of an event's message in a style into out (always terminated) and
        returns its length. A clock writes nothing in the traffic log's style: the log writes
        its tempo there instead. */
    static int write (const MidiEvent& event, Style style, char* out, size_t capacity) noexcept;

    /** The same as a string. */
    static juce::String format (const MidiEvent& event, Style style);

    /** "C-1" .. "G9", middle C (60) being "C4". */
    static const char* noteName (int note) noexcept;

    /** How the views name notes and numbers; the traffic log always keeps its own words. */
    struct Naming
    {
        int middleCOctave = 4; // middle C (60) is "C3", "C4" or "C5"
        bool hexNumbers = false; // note numbers, controllers and values in hex ("3C")
        bool flats = false; // "Db4" instead of "C#4"

        bool isDefault() const noexcept { return middleCOctave == 4 && ! hexNumbers && ! flats; }
    };

    /** Message thread: the naming the views use now. */
    static Naming& viewNaming() noexcept;
    static juce::String noteName (int note, const Naming& naming);

    /** The traffic log's words for a channel message as the views name it, without its
        channel (the views show that apart): "Note On: 3C (C3) Vel=64". Other messages keep
        the log's words. */
    static juce::String formatForView (const MidiEvent& event, const Naming& naming);

    /** Room that every text written by write fits in. */
    static constexpr size_t maxLength = 160;
};
} // namespace Corvane
