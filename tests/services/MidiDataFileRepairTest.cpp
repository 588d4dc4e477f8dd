#include "TestHelpers.h"

#include <services/AIMidiManager.h>
#include <services/MidiDataFileRepair.h>

namespace Corvane
{
namespace
{
const juce::String header = "{\n  \"midi_events\": [\n";

juce::String event (int note)
{
    return AIMidiManager::formatEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), "Keys \"1\"", juce::Time (2026, 11, 13, 3, 0));
}

juce::String completeDocument()
{
    return header + event (60) + ",\n" + event (61) + MidiDataFileRepair::documentClosing;
}

/** Parses the text as a stream of JSON documents; -1 when any part is not one. */
int countDocuments (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    int documents = 0;
    size_t start = 0;

    while (start < utf8.size())
    {
        start = utf8.find_first_not_of (" \t\r\n", start);
        if (start == std::string::npos)
            break;

        // A document ends where its braces balance.
        size_t end = start + 1;
        for (; end <= utf8.size(); ++end)
            if (MidiDataFileRepair::endsWithCompleteDocument (utf8.data() + start, end - start) && utf8[end - 1] == '}')
                break;

        if (end > utf8.size())
            return -1;

        juce::var parsed;
        if (juce::JSON::parse (juce::String::fromUTF8 (utf8.data() + start, static_cast<int> (end - start)), parsed).failed())
            return -1;

        ++documents;
        start = end;
    }

    return documents;
}

struct RepairCase
{
    const char* what;
    juce::String lastRun;
    MidiDataFileRepair::Outcome outcome;
    int eventsKept;
};

class MidiDataFileRepairTest : public TestSupport::TempHomeTest
{
};

TEST_F (MidiDataFileRepairTest, AnUnfinishedRunIsClosedOrMovedAsideWithoutLosingABit)
{
    const auto cutEvent = event (62).substring (0, 40);
    const RepairCase cases[] = {
        { "finished", completeDocument(), MidiDataFileRepair::Outcome::intact, 2 },
        { "stopped between events", header + event (60) + ",\n" + event (61), MidiDataFileRepair::Outcome::closed, 2 },
        { "stopped before its first event", header, MidiDataFileRepair::Outcome::closed, 0 },
        { "cut inside an event", header + event (60) + ",\n" + cutEvent, MidiDataFileRepair::Outcome::closedAndMovedTail, 1 },
        { "cut inside its first event", header + cutEvent, MidiDataFileRepair::Outcome::movedAside, -1 },
        { "a string cut after a brace", header + event (60).replace ("Keys", "K}]{") + ",\n" + event (61).substring (0, 60),
        MidiDataFileRepair::Outcome::closedAndMovedTail, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto folder = work.getChildFile (juce::String (c.what).replaceCharacter (' ', '-'));
        folder.createDirectory();
        const auto file = folder.getChildFile ("MidiData.json");
        const auto before = completeDocument() + c.lastRun;
        ASSERT_TRUE (file.replaceWithText (before, false, false, "\n"));

        juce::String report;
        EXPECT_EQ (MidiDataFileRepair::repair (file, report), c.outcome);
        EXPECT_EQ (report.isEmpty(), c.outcome == MidiDataFileRepair::Outcome::intact) << report;

        const auto after = file.loadFileAsString();
        const auto expectedDocuments = c.eventsKept < 0 ? 1 : 2;
        EXPECT_EQ (countDocuments (after), expectedDocuments) << after;

        // What was cut off is beside the file, byte for byte.
        juce::String moved;
        for (const auto& side : folder.findChildFiles (juce::File::findFiles, false, "MidiData.damaged-*.json"))
            moved += side.loadFileAsString();

        if (c.outcome == MidiDataFileRepair::Outcome::intact || c.outcome == MidiDataFileRepair::Outcome::closed)
            EXPECT_TRUE (moved.isEmpty());
        else
            EXPECT_TRUE (before.endsWith (moved)) << moved;

        const auto kept = after.upToLastOccurrenceOf (MidiDataFileRepair::documentClosing, false, false);
        EXPECT_TRUE (before.startsWith (kept.isEmpty() ? after : kept) || c.eventsKept < 0);

        // The next run can append to it and the file stays a stream of documents.
        ASSERT_TRUE (file.appendText (completeDocument(), false, false, nullptr));
        EXPECT_EQ (countDocuments (file.loadFileAsString()), expectedDocuments + 1);
    }
}

TEST_F (MidiDataFileRepairTest, TheDataFileIsRepairedWhenCorvaneOpensIt)
{
    const auto file = appDataFolder().getChildFile ("MidiData.json");
    appDataFolder().createDirectory();
    ASSERT_TRUE (file.replaceWithText (completeDocument() + header + event (60), false, false, "\n"));

    {
        AIMidiManager manager;
        manager.recordMidiData (MidiEvent::make (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), "Pads"));
    }

    EXPECT_EQ (countDocuments (file.loadFileAsString()), 3);
}
} // namespace
} // namespace Corvane
