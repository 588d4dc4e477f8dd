/*
 * Checks the formatter that appends one MIDI event to a string as an indented JSON object. The
 * first test pins the exact bytes of a note-on and then checks that a long SysEx is appended after
 * the earlier text with every byte listed. The second test sends one formatter across second, year
 * and epoch boundaries with changing devices, so anything kept from the previous event would show.
 */
#include "TestHelpers.h"

#include <services/MidiDataEventFormat.h>
#include <services/TimestampFormat.h>

namespace Corvane
{
namespace
{
// Returns the text between the timestamp key's opening quote and the next quote, or an empty
// string when the key is missing.
juce::String timestampOf (const std::string& event)
{
    const juce::String text (event);
    return text.fromFirstOccurrenceOf ("\"timestamp\": \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
}

TEST (MidiDataEventFormat, WritesTheEventObjectByteForByte)
{
    MidiDataEventFormat format;
    std::string out;
    // juce::Time counts months from 0, so 11 is December and the text reads 2026-12-13; true means
    // local time.
    const auto at = juce::Time (2026, 11, 13, 3, 4, 5, 678, true).toMilliseconds();
    // Channel 2 makes the status byte 0x90 + 1 = 145, the first rawData entry; the quotes in the
    // device name must come out escaped.
    format.append (out, MidiEvent::make (juce::MidiMessage::noteOn (2, 61, (juce::uint8) 99), "Keys \"1\"", at, 0));

    EXPECT_EQ (out, "    {\n"
                    "      \"timestamp\": \"2026-12-13 03:04:05.678\",\n"
                    "      \"device\": \"Keys \\\"1\\\"\",\n"
                    "      \"type\": \"NoteOn\",\n"
                    "      \"channel\": 2,\n"
                    "      \"note\": 61,\n"
                    "      \"velocity\": 99,\n"
                    "      \"noteName\": \"C#4\",\n"
                    "      \"rawData\": [145, 61, 99]\n"
                    "    }");

    // Appends: what was there stays, a long SysEx gets all its bytes.
    std::vector<juce::uint8> sysex { 0xF0 };
    // F0, 1000 data bytes and F7 make the 1002 entries counted below.
    for (int i = 0; i < 1000; ++i)
        sysex.push_back (127);
    sysex.push_back (0xF7);
    const auto before = out;
    format.append (out, MidiEvent::make (juce::MidiMessage (sysex.data(), static_cast<int> (sysex.size())), "Dump", at, 0));
    // The earlier object must stay as the unchanged prefix.
    ASSERT_EQ (out.compare (0, before.size(), before), 0);
    const juce::String added (out.substr (before.size()));
    EXPECT_TRUE (added.contains ("\"type\": \"SysEx\",\n      \"channel\": 0,\n"));
    EXPECT_TRUE (added.endsWith (", 127, 247]\n    }"));
    EXPECT_EQ (juce::StringArray::fromTokens (added.fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("]", false, false), ",", {}).size(), 1002);
}

TEST (MidiDataEventFormat, TimeStampsStayRightAcrossSecondsAndDevices)
{
    // One formatter for all: what it keeps from the previous event must never leak into the next.
    MidiDataEventFormat format;
    // Offsets are counted from 23:59:59 on 31 December: 1000 and 1001 cross into the next year, -1
    // steps back a second, 86,400,000 is one day, and -base - 1500 lands 1.5 s before the epoch.
    const auto base = juce::Time (2026, 11, 31, 23, 59, 59, 0, true).toMilliseconds();
    const juce::int64 offsets[] = { 0, 1, 999, 1000, 1001, 999, -1, 86'400'000, 12, -base - 1500 };
    // The literal "A\\B" holds one backslash, which JSON writes doubled; that is why the check
    // below handles i % 5 == 3 apart from the rest.
    const char* devices[] = { "A", "B", "A", "A\\B", "B" };

    for (size_t i = 0; i < std::size (offsets); ++i)
    {
        const auto millis = base + offsets[i];
        SCOPED_TRACE (juce::String (millis));
        std::string out;
        format.append (out, MidiEvent::make (juce::MidiMessage::midiClock(), devices[i % std::size (devices)], millis, 0));

        EXPECT_EQ (timestampOf (out), TimestampFormat::dateTimeMillis (juce::Time (millis)));
        EXPECT_TRUE (juce::String (out).contains (juce::String ("\"device\": \"") + (i % 5 == 3 ? "A\\\\B" : devices[i % 5]) + "\""));
    }
}
} // namespace
} // namespace Corvane
