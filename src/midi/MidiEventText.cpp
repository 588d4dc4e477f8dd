/*
 * Turns a MidiEvent into display text in three styles (traffic log, cascade and row), plus a view
 * form that follows the user's note-naming and hex settings. write fills a caller's fixed char
 * buffer through snprintf. format wraps that buffer into a juce::String. formatForView spells
 * note, controller, pressure and program kinds itself, and for other kinds it falls back to the
 * traffic-log text, or to the row text when that is empty. Note names come either from a shared
 * table built once (middle C in octave 4, sharps) or are spelled on demand from a Naming.
 */
#include "midi/MidiEventText.h"

#include <array>
#include <cstdio>

namespace Corvane
{
namespace
{
// Each name starts with a space, and other numbers give "", so the result can always be appended
// with %s.
const char* controllerName (int controller) noexcept
{
    switch (controller)
    {
        case 1: return " (Mod Wheel)";
        case 7: return " (Volume)";
        case 10: return " (Pan)";
        case 11: return " (Expression)";
        case 64: return " (Sustain Pedal)";
        case 74: return " (Filter Cutoff)";
        default: return "";
    }
}

/** "<name><octave>" of a note, middle C (60) in the given octave, into out (at least 8 bytes). */
void writeNoteName (char* out, size_t capacity, int note, int middleCOctave, bool flats) noexcept
{
    // The twelve notes of an octave, spelled with sharps and with flats, in one table of
    // characters (GCC 12's AddressSanitizer build read every entry of a pair of pointer
    // tables chosen by a conditional as the first one).
    static constexpr char names[2][12][3] = { { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" },
        { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" } };
    // Out-of-range numbers are clamped, so they are named as note 0 or note 127.
    note = juce::jlimit (0, 127, note);
    // For note 60 with middleCOctave 4, the octave is 60 / 12 - 5 + 4 = 4, giving "C4". Note 0
    // gives "C-1" and note 127 gives "G9".
    std::snprintf (out, capacity, "%s%d", names[flats ? 1 : 0][note % 12], note / 12 - 5 + middleCOctave);
}

using NoteNames = std::array<std::array<char, 8>, 128>;

NoteNames makeNoteNames() noexcept
{
    NoteNames table {};
    // The table is fixed to octave 4 and sharps, so noteName (int) ignores the user's Naming.
    for (int note = 0; note < 128; ++note)
        writeNoteName (table[static_cast<size_t> (note)].data(), table[0].size(), note, 4, false);
    return table;
}
} // namespace

const char* MidiEventText::noteName (int note) noexcept
{
    // The table is built on the first call only; C++ makes this initialisation of a local static
    // thread-safe.
    static const auto table = makeNoteNames();
    return table[static_cast<size_t> (juce::jlimit (0, 127, note))].data();
}

int MidiEventText::write (const MidiEvent& event, Style style, char* out, size_t capacity) noexcept
{
    // With no room, nothing is written, not even a terminator.
    if (capacity == 0)
        return 0;

    // The buffer is terminated first, so a kind that writes nothing leaves an empty string, which
    // the fallback test below checks.
    out[0] = '\0';
    const auto& m = event.message;
    const auto log = style == Style::trafficLog;
    const auto cascade = style == Style::cascade;
    // The channel is worked out for every kind but is printed only for channel messages: status
    // 0xB3 gives 4.
    const auto channel = (event.status() & 0x0F) + 1;
    const auto d1 = event.data1();
    const auto d2 = event.data2();
    int length = 0;

    switch (event.kind)
    {
        case MidiEventKind::noteOn:
            length = log ? std::snprintf (out, capacity, "Note On: %d (%s) Vel=%d Ch=%d", d1, noteName (d1), d2, channel)
                         : std::snprintf (out, capacity, "Note On: %d Vel: %d", d1, d2);
            break;

        case MidiEventKind::noteOff:
        case MidiEventKind::noteOnVelocityZero:
            length = std::snprintf (out, capacity, log ? "Note Off: %d Velocity: %d" : "Note Off: %d Vel: %d", d1, d2);
            break;

        case MidiEventKind::pitchBend:
        {
            const auto value = m.getPitchWheelValue();
            // getPitchWheelValue runs from 0 to 16383 with 8192 as centre. The log and cascade
            // styles print the signed offset (raw 0 prints -8192), while the row style prints the
            // raw value.
            length = log       ? std::snprintf (out, capacity, "Pitch Bend: %d Ch=%d", value - 8192, channel)
                     : cascade ? std::snprintf (out, capacity, "Pitch Bend (Master): %d", value - 8192)
                               : std::snprintf (out, capacity, "Pitch Bend: %d", value);
            break;
        }

        case MidiEventKind::controlChange:
            length = log                   ? std::snprintf (out, capacity, "CC %d Value: %d Ch=%d%s", d1, d2, channel, controllerName (d1))
                     : cascade && d1 == 74 ? std::snprintf (out, capacity, "CC 74 (MPE Timbre): Val: %d", d2)
                                           : std::snprintf (out, capacity, "CC: %d Val: %d", d1, d2);
            break;

        case MidiEventKind::polyPressure:
            length = log       ? std::snprintf (out, capacity, "Poly Aftertouch: Note=%d Value=%d Ch=%d", d1, d2, channel)
                     : cascade ? std::snprintf (out, capacity, "Poly Aftertouch (Per-Note Pressure): Note %d Val: %d", d1, d2)
                               : std::snprintf (out, capacity, "Aftertouch: %d Pressure: %d", d1, d2);
            break;

        case MidiEventKind::channelPressure:
            // Channel pressure has a single data byte, so the amount is d1.
            length = std::snprintf (out, capacity, cascade ? "Pressure (Channel): Val: %d" : "Channel Pressure: %d", d1);
            break;

        case MidiEventKind::programChange:
            length = std::snprintf (out, capacity, "Program Change: %d", d1);
            break;

        case MidiEventKind::clock:
            // Clock stays silent in the log, and the fallback below skips clock too, so a logged
            // clock line remains empty.
            if (! log)
                length = std::snprintf (out, capacity, "MIDI Clock");
            break;

        case MidiEventKind::start: length = std::snprintf (out, capacity, "MIDI Start"); break;
        case MidiEventKind::stop: length = std::snprintf (out, capacity, "MIDI Stop"); break;
        case MidiEventKind::continuePlayback: length = std::snprintf (out, capacity, "MIDI Continue"); break;

        case MidiEventKind::sysEx:
            // The log counts every byte; the views count the bytes between F0 and F7.
            length = log       ? std::snprintf (out, capacity, "SysEx Message: Size=%d bytes", event.size())
                     : cascade ? std::snprintf (out, capacity, "SysEx: %d bytes", m.getSysExDataSize())
                               : std::snprintf (out, capacity, "SysEx (%d bytes)", m.getSysExDataSize());
            break;

        case MidiEventKind::songPosition:
            if (log)
                length = event.size() >= 3 ? std::snprintf (out, capacity, "Song Position Pointer: Beat %.2f", ((d2 & 0x7F) * 128 + (d1 & 0x7F)) / 4.0)
                                           : std::snprintf (out, capacity, "Song Position Pointer (Invalid Size)");
            break;

        case MidiEventKind::activeSensing:
            if (log)
                length = std::snprintf (out, capacity, "Active Sensing Message");
            break;

        case MidiEventKind::reset:
            if (log)
                length = std::snprintf (out, capacity, "System Reset Message");
            break;

        case MidiEventKind::songSelect:
        case MidiEventKind::mtcQuarterFrame:
        case MidiEventKind::tuneRequest:
        case MidiEventKind::undefined:
            // These four kinds write nothing in any style, so they always get the fallback text.
            break;
    }

    if (length == 0 && out[0] == '\0' && event.kind != MidiEventKind::clock)
    {
        // What has no words of its own: the log names its status byte, the cascade asks the
        // framework, a row says it does not know it.
        if (log)
            length = std::snprintf (out, capacity, "Unknown MIDI Message: Status Byte: 0x%X", event.status());
        else if (cascade)
            length = std::snprintf (out, capacity, "%s", m.getDescription().toRawUTF8());
        else
            length = std::snprintf (out, capacity, "Unknown MIDI Message");
    }

    // snprintf returns the length it wanted to write. Clamping to capacity - 1 gives what is
    // really in out: 40 wanted characters in a 16-byte buffer give 15. A negative error result
    // gives 0.
    return juce::jlimit (0, static_cast<int> (capacity) - 1, length);
}

MidiEventText::Naming& MidiEventText::viewNaming() noexcept
{
    // One Naming is shared by every caller, and it is returned by reference so that a change made
    // through it applies everywhere.
    static Naming naming;
    return naming;
}

juce::String MidiEventText::noteName (int note, const Naming& naming)
{
    // snprintf cuts the name to fit these 8 bytes.
    char text[8];
    writeNoteName (text, sizeof (text), note, naming.middleCOctave, naming.flats);
    return juce::String (text);
}

juce::String MidiEventText::formatForView (const MidiEvent& event, const Naming& naming)
{
    const auto number = [&naming] (int value)
    {
        // Hex values are padded to at least two digits: 10 gives "0A" and 127 gives "7F".
        return naming.hexNumbers ? juce::String::toHexString (value).toUpperCase().paddedLeft ('0', 2) : juce::String (value);
    };
    const auto d1 = event.data1();
    const auto d2 = event.data2();

    switch (event.kind)
    {
        case MidiEventKind::noteOn:
            return "Note On: " + number (d1) + " (" + noteName (d1, naming) + ") Vel=" + number (d2);
        case MidiEventKind::noteOff:
        case MidiEventKind::noteOnVelocityZero:
            return "Note Off: " + number (d1) + " (" + noteName (d1, naming) + ") Velocity: " + number (d2);
        case MidiEventKind::controlChange: return "CC " + number (d1) + " Value: " + number (d2);
        case MidiEventKind::polyPressure:
            return "Poly Aftertouch: Note=" + number (d1) + " (" + noteName (d1, naming) + ") Value=" + number (d2);
        case MidiEventKind::channelPressure: return "Channel Pressure: " + number (d1);
        case MidiEventKind::programChange: return "Program Change: " + number (d1);
        default: break;
    }

    // A clock's log text is empty, so a clock falls back to the row text "MIDI Clock".
    auto text = format (event, Style::trafficLog);
    return text.isNotEmpty() ? text : format (event, Style::row);
}

juce::String MidiEventText::format (const MidiEvent& event, Style style)
{
    char text[maxLength];
    const auto length = write (event, style, text, sizeof (text));
    // The explicit length makes the String take exactly the bytes that write reported.
    return juce::String::fromUTF8 (text, length);
}
} // namespace Corvane
