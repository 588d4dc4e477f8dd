/*
 * Tests how raw bytes are classified into an event kind and how the views turn an event into text.
 * One table lists a message of every kind with the log line kind and cascade category it must get,
 * and the test checks that the table covers every kind. Other tests check the timestamps and
 * device an event is made with, compare the note-name table with the framework's own names, and
 * compare the three text styles for the same bytes.
 */
#include "TestHelpers.h"

#include <midi/MidiEvent.h>
#include <midi/MidiEventText.h>
#include <services/MidiLogger.h>
#include <settings/MessageCategory.h>

namespace Corvane
{
namespace
{
// Every event comes from device "Keys" at time 0, so only the bytes vary between cases.
MidiEvent event (std::initializer_list<int> list)
{
    std::vector<juce::uint8> raw;
    for (auto b : list)
        raw.push_back (static_cast<juce::uint8> (b));
    return MidiEvent::make (juce::MidiMessage (raw.data(), static_cast<int> (raw.size())), "Keys", 0, 0);
}

using Kind = MidiEventKind;
using Line = MidiLogger::LineKind;
using Category = MessageCategory;

// Every kind once, with where the log filter and the cascade put it.
struct KindCase
{
    std::initializer_list<int> bytes;
    Kind kind;
    Line line;
    Category category;
};

// Rows that differ only in their data show where the kind alone is not enough. Controller 74
// counts as MPE while 7 is a plain controller. A note-on at velocity 0 has its own kind but is a
// note-off in the cascade.
const KindCase kindCases[] = {
    { { 0x91, 60, 100 }, Kind::noteOn, Line::notes, Category::noteOn },
    { { 0x81, 60, 64 }, Kind::noteOff, Line::notes, Category::noteOff },
    { { 0x91, 60, 0 }, Kind::noteOnVelocityZero, Line::notes, Category::noteOff },
    { { 0xB2, 7, 99 }, Kind::controlChange, Line::controllers, Category::controller },
    { { 0xB2, 74, 99 }, Kind::controlChange, Line::controllers, Category::mpe },
    { { 0xE0, 0, 64 }, Kind::pitchBend, Line::pitchBend, Category::pitchBend },
    { { 0xA0, 60, 30 }, Kind::polyPressure, Line::pressure, Category::mpe },
    { { 0xD0, 30 }, Kind::channelPressure, Line::pressure, Category::pressure },
    { { 0xC5, 12 }, Kind::programChange, Line::program, Category::programChange },
    { { 0xF8 }, Kind::clock, Line::clock, Category::clock },
    { { 0xFA }, Kind::start, Line::realtime, Category::clock },
    { { 0xFC }, Kind::stop, Line::realtime, Category::clock },
    { { 0xFB }, Kind::continuePlayback, Line::realtime, Category::clock },
    { { 0xFE }, Kind::activeSensing, Line::realtime, Category::other },
    { { 0xFF }, Kind::reset, Line::realtime, Category::other },
    { { 0xF2, 8, 0 }, Kind::songPosition, Line::other, Category::other },
    { { 0xF3, 4 }, Kind::songSelect, Line::other, Category::other },
    { { 0xF1, 0x21 }, Kind::mtcQuarterFrame, Line::other, Category::other },
    { { 0xF6 }, Kind::tuneRequest, Line::other, Category::other },
    { { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 }, Kind::sysEx, Line::sysEx, Category::sysEx },
    { { 0xF9 }, Kind::undefined, Line::other, Category::other },
    { { 0xFD }, Kind::undefined, Line::other, Category::other },
};

TEST (MidiEvent, OneClassifierAndTheTablesOfTheViews)
{
    // Counts rows per kind, indexed by the enum's value, so a kind with no row fails below.
    int kindsSeen[numMidiEventKinds] = {};

    for (const auto& c : kindCases)
    {
        const auto e = event (c.bytes);
        SCOPED_TRACE (juce::String::toHexString (e.bytes(), e.size()));
        EXPECT_EQ (e.kind, c.kind);
        EXPECT_EQ (MidiLogger::kindOf (e.kind), c.line);
        EXPECT_EQ (categoryOf (e.kind, e.data1()), c.category);
        ++kindsSeen[static_cast<int> (c.kind)];
    }

    for (int i = 0; i < numMidiEventKinds; ++i)
        EXPECT_GT (kindsSeen[i], 0) << "kind " << i << " has no case";

    // Empty input classifies as undefined.
    EXPECT_EQ (MidiEvent::classify (nullptr, 0), Kind::undefined);
}

TEST (MidiEvent, IsStampedOnceForEveryConsumer)
{
    // The stamps are checked against bounds taken before and after make, not exact values, because
    // the clocks keep moving.
    const auto before = MidiEvent::steadyMicrosNow();
    const auto wallBefore = juce::Time::currentTimeMillis();
    // No times are passed here, so make stamps the event itself.
    const auto e = MidiEvent::make (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 1), "Pads");

    EXPECT_GE (e.steadyMicros, before);
    EXPECT_LE (e.steadyMicros, MidiEvent::steadyMicrosNow());
    EXPECT_GE (e.wallMillis, wallBefore);
    EXPECT_EQ (e.channel(), 3);
    EXPECT_EQ (e.device, "Pads");
}

TEST (MidiEventText, NamesNotesFromOneTable)
{
    const std::pair<int, const char*> names[] = { { 0, "C-1" }, { 60, "C4" }, { 61, "C#4" }, { 69, "A4" }, { 127, "G9" } };
    // Note 0 is C-1 and 127 is G9 with sharps. The loop after this one compares all 128 notes with
    // the framework's names, using sharps, the octave shown and middle C in octave 4.
    for (const auto& [note, name] : names)
        EXPECT_STREQ (MidiEventText::noteName (note), name);

    // The data file used the framework's names: the table must give the same.
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (juce::String (MidiEventText::noteName (note)), juce::MidiMessage::getMidiNoteName (note, true, true, 4));
}

TEST (MidiEventText, TheViewsNameNotesAndNumbersAsChosen)
{
    using Naming = MidiEventText::Naming;
    struct NamingCase
    {
        Naming naming;
        int note;
        const char* name;
        const char* noteOn; // the words of a note-on of that note at velocity 100
    };
    // As the cases show, the first number is the octave given to note 60: 3 makes it C3, and 5
    // makes note 0 C0. The second switches numbers to hex (61 is 3D, velocity 100 is 64), and the
    // third spells flats (70 is Bb4). An empty Naming gives C4.
    const NamingCase cases[] = {
        { {}, 60, "C4", "Note On: 60 (C4) Vel=100" },
        { { 3, false, false }, 60, "C3", "Note On: 60 (C3) Vel=100" },
        { { 5, false, false }, 0, "C0", "Note On: 0 (C0) Vel=100" },
        { { 4, false, true }, 70, "Bb4", "Note On: 70 (Bb4) Vel=100" },
        { { 4, true, false }, 61, "C#4", "Note On: 3D (C#4) Vel=64" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.noteOn);
        EXPECT_EQ (MidiEventText::noteName (c.note, c.naming), c.name);
        EXPECT_EQ (MidiEventText::formatForView (event ({ 0x90, c.note, 100 }), c.naming), c.noteOn);
    }

    // Hex applies to the controller number and value too, but the SysEx size stays decimal.
    EXPECT_EQ (MidiEventText::formatForView (event ({ 0xB3, 74, 127 }), { 4, true, false }), "CC 4A Value: 7F");
    EXPECT_EQ (MidiEventText::formatForView (event ({ 0xF0, 1, 0xF7 }), { 4, true, false }), "SysEx Message: Size=3 bytes");
}

TEST (MidiEventText, EachStyleSaysTheSameMessageInItsOwnWords)
{
    struct StyleCase
    {
        std::initializer_list<int> bytes;
        const char* log;
        const char* cascade;
        const char* row;
    };

    // The log counts every SysEx byte, while the cascade and row count only those between F0 and
    // F7. Pitch bend with MSB 0x40 is 0 in the log and cascade but the raw 8192 in the row. A
    // clock gives an empty log line.
    const StyleCase cases[] = {
        { { 0x90, 60, 100 }, "Note On: 60 (C4) Vel=100 Ch=1", "Note On: 60 Vel: 100", "Note On: 60 Vel: 100" },
        { { 0xE0, 0, 0x40 }, "Pitch Bend: 0 Ch=1", "Pitch Bend (Master): 0", "Pitch Bend: 8192" },
        { { 0xB0, 74, 5 }, "CC 74 Value: 5 Ch=1 (Filter Cutoff)", "CC 74 (MPE Timbre): Val: 5", "CC: 74 Val: 5" },
        { { 0xF0, 1, 2, 0xF7 }, "SysEx Message: Size=4 bytes", "SysEx: 2 bytes", "SysEx (2 bytes)" },
        { { 0xF8 }, "", "MIDI Clock", "MIDI Clock" },
        { { 0xF9 }, "Unknown MIDI Message: Status Byte: 0xF9", nullptr, "Unknown MIDI Message" },
    };

    for (const auto& c : cases)
    {
        const auto e = event (c.bytes);
        SCOPED_TRACE (c.row);
        EXPECT_EQ (MidiEventText::format (e, MidiEventText::Style::trafficLog), juce::String (c.log));
        // nullptr marks a message whose cascade text is not checked.
        if (c.cascade != nullptr)
        {
            EXPECT_EQ (MidiEventText::format (e, MidiEventText::Style::cascade), juce::String (c.cascade));
        }
        EXPECT_EQ (MidiEventText::format (e, MidiEventText::Style::row), juce::String (c.row));
    }
}
} // namespace
} // namespace Corvane
