/*
 * Tests the repair of a MIDI data file whose last run may have stopped mid-write. Depending on the
 * damage, the repair leaves the file intact, closes the open document, moves an unusable tail into
 * a MidiData.damaged-*.json file beside it, or does both; it fails without touching anything when
 * that side file cannot be written. A helper splits the result into documents with the repair's
 * own endsWithCompleteDocument, and both JUCE's parser and the strict isJsonDocument must accept
 * each one. The last test checks that opening AIMidiManager repairs the file before moving earlier
 * runs to MidiData.1.json.
 */
#include "TestHelpers.h"

#include <services/AIMidiManager.h>
#include <services/MidiDataFileRepair.h>

#include <csignal>
#include <sys/resource.h>

namespace Corvane
{
namespace
{
// This is the opening text a run writes before its first event.
const juce::String header = "{\n  \"midi_events\": [\n";

juce::String event (int note, const juce::String& device = "Keys \"1\"")
{
    // A fixed time makes each call for the same note and device give the same text.
    return AIMidiManager::formatEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), device, juce::Time (2026, 11, 13, 3, 0));
}

juce::String completeDocument (const juce::String& device = "Keys \"1\"")
{
    // Two events followed by the repair's own closing make up the whole document a finished run
    // leaves.
    return header + event (60, device) + ",\n" + event (61, device) + MidiDataFileRepair::documentClosing;
}

/** Parses the text as a stream of JSON documents, each strictly valid; -1 when any part is
    not one. lastEvents, when given, is set to the number of events of the last document. */
int countDocuments (const juce::String& text, int* lastEvents = nullptr)
{
    // The text is handled as UTF-8 bytes because the repair's checks take a byte pointer and a
    // length.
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
        // The candidate grows one byte at a time until the repair sees balanced braces ending on
        // '}'; the first such length is the document. When no length qualifies, the tail never
        // closes and the function returns -1.
        for (; end <= utf8.size(); ++end)
            if (MidiDataFileRepair::endsWithCompleteDocument (utf8.data() + start, end - start) && utf8[end - 1] == '}')
                break;

        if (end > utf8.size())
            return -1;

        juce::var parsed;
        // Both JUCE's parser and the repair's strict checker must accept each document.
        if (juce::JSON::parse (juce::String::fromUTF8 (utf8.data() + start, static_cast<int> (end - start)), parsed).failed()
            || ! MidiDataFileRepair::isJsonDocument (utf8.data() + start, end - start))
            return -1;

        if (lastEvents != nullptr)
            *lastEvents = parsed["midi_events"].size();

        ++documents;
        // Trailing white space after the last document ends the loop at the find above.
        start = end;
    }

    return documents;
}

// Each case gives the text a last run left after a finished run, the outcome repair must report
// and the event count of the repaired last document; a negative count would expect a single
// document of two events.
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
    // The first 40 characters of an event stop inside the object.
    const auto cutEvent = event (62).substring (0, 40);
    const RepairCase cases[] = {
        { "finished", completeDocument(), MidiDataFileRepair::Outcome::intact, 2 },
        { "stopped between events", header + event (60) + ",\n" + event (61), MidiDataFileRepair::Outcome::closed, 2 },
        { "stopped before its first event", header, MidiDataFileRepair::Outcome::closed, 0 },
        { "cut inside an event", header + event (60) + ",\n" + cutEvent, MidiDataFileRepair::Outcome::closedAndMovedTail, 1 },
        { "cut inside its first event", header + cutEvent, MidiDataFileRepair::Outcome::closedAndMovedTail, 0 },
        { "cut right after a comma", header + event (60) + ",", MidiDataFileRepair::Outcome::closed, 1 },
        { "cut after a comma and a line break", header + event (60) + ",\n", MidiDataFileRepair::Outcome::closed, 1 },
        { "garbage after a whole document", completeDocument() + "\x01garbage {", MidiDataFileRepair::Outcome::movedTail, 2 },
        { "a run of unclosed brackets", header + event (60) + ",\n" + juce::String::repeatedString ("[", 100000),
        MidiDataFileRepair::Outcome::closedAndMovedTail, 1 },
        // A repair that ignored backslash escapes would see an open brace here and break a good file.
        { "an escaped quote beside a brace, whole", completeDocument ("Pads \"{Live"), MidiDataFileRepair::Outcome::intact, 2 },
        { "an escaped quote beside a brace, cut", header + event (60, "Pads \"{Live") + ",\n" + event (61, "Pads \"{Live").substring (0, 60),
        MidiDataFileRepair::Outcome::closedAndMovedTail, 1 },
        { "a string cut after a brace", header + event (60).replace ("Keys", "K}]{") + ",\n" + event (61).substring (0, 60),
        MidiDataFileRepair::Outcome::closedAndMovedTail, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto folder = work.getChildFile (juce::String (c.what).replaceCharacter (' ', '-'));
        folder.createDirectory();
        const auto file = folder.getChildFile ("MidiData.json");
        // The finished earlier run placed before each case must come through untouched.
        const auto before = completeDocument() + c.lastRun;
        ASSERT_TRUE (file.replaceWithText (before, false, false, "\n"));

        juce::String report;
        EXPECT_EQ (MidiDataFileRepair::repair (file, report), c.outcome);
        // A report is written exactly when something was changed.
        EXPECT_EQ (report.isEmpty(), c.outcome == MidiDataFileRepair::Outcome::intact) << report;

        const auto after = file.loadFileAsString();
        const auto expectedDocuments = c.eventsKept < 0 ? 1 : 2;
        int lastEvents = -1;
        EXPECT_EQ (countDocuments (after, &lastEvents), expectedDocuments) << after;
        EXPECT_EQ (lastEvents, c.eventsKept < 0 ? 2 : c.eventsKept);

        // What was cut off is beside the file, byte for byte.
        juce::String moved;
        for (const auto& side : folder.findChildFiles (juce::File::findFiles, false, "MidiData.damaged-*.json"))
            moved += side.loadFileAsString();

        // Closing only appends, so it moves nothing; any other change must move aside exactly a
        // tail of the original.
        if (c.outcome == MidiDataFileRepair::Outcome::intact || c.outcome == MidiDataFileRepair::Outcome::closed)
            EXPECT_TRUE (moved.isEmpty());
        else
            EXPECT_TRUE (before.endsWith (moved)) << moved;

        // Everything before the last closing must be an unchanged prefix of the original file.
        const auto kept = after.upToLastOccurrenceOf (MidiDataFileRepair::documentClosing, false, false);
        EXPECT_TRUE (before.startsWith (kept.isEmpty() ? after : kept) || c.eventsKept < 0);

        // The next run can append to it and the file stays a stream of documents.
        ASSERT_TRUE (file.appendText (completeDocument(), false, false, nullptr));
        // Appending a whole document must add exactly one more.
        EXPECT_EQ (countDocuments (file.loadFileAsString()), expectedDocuments + 1);
    }
}

TEST_F (MidiDataFileRepairTest, ARecordCutAnywhereInAnEventKeepsEveryWholeEventAndEveryByte)
{
    // From the event's first brace (before it the cut is white space after a comma: the
    // record is simply closed) to its last byte but one.
    const auto cut = event (61);
    // Each length runs from just past the first brace to one byte short of the whole event.
    for (int length = cut.indexOfChar ('{') + 1; length < cut.length(); ++length)
    {
        SCOPED_TRACE (length);
        const auto file = work.getChildFile (juce::String (length)).getChildFile ("MidiData.json");
        file.getParentDirectory().createDirectory();
        const auto before = completeDocument() + header + event (60) + ",\n" + cut.substring (0, length);
        ASSERT_TRUE (file.replaceWithText (before, false, false, "\n"));

        juce::String report;
        const auto outcome = MidiDataFileRepair::repair (file, report);
        EXPECT_TRUE (outcome == MidiDataFileRepair::Outcome::closedAndMovedTail) << report;

        int lastEvents = -1;
        const auto after = file.loadFileAsString();
        ASSERT_EQ (countDocuments (after, &lastEvents), 2) << after;
        EXPECT_EQ (lastEvents, 1);

        // What was kept and what was moved aside make up the file as it was.
        const auto kept = after.upToLastOccurrenceOf (MidiDataFileRepair::documentClosing, false, false);
        const auto sides = file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "MidiData.damaged-*.json");
        ASSERT_EQ (sides.size(), 1);
        // The kept text plus the one side file rebuild the original byte for byte, so the cut
        // falls exactly where the closing was added.
        EXPECT_EQ (kept + sides[0].loadFileAsString(), before);
    }
}

TEST_F (MidiDataFileRepairTest, WhenTheMovedBytesCannotBeWrittenTheFileIsLeftAsItWas)
{
    const auto file = work.getChildFile ("MidiData.json");
    const auto before = completeDocument() + header + event (60) + ",\n" + event (61).substring (0, 60);
    ASSERT_TRUE (file.replaceWithText (before, false, false, "\n"));

    // A full disk, as the process sees it: no file may grow past a few bytes.
    struct rlimit old
    {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old;
    tiny.rlim_cur = 16;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &tiny), 0);

    juce::String report;
    const auto outcome = MidiDataFileRepair::repair (file, report);

    // The limit and handler are restored right after the repair, before any check can stop the
    // test.
    setrlimit (RLIMIT_FSIZE, &old);
    std::signal (SIGXFSZ, oldHandler);

    EXPECT_EQ (outcome, MidiDataFileRepair::Outcome::failed);
    EXPECT_TRUE (report.contains ("could not be written")) << report;
    EXPECT_TRUE (report.contains ("left as it was")) << report;
    EXPECT_FALSE (report.contains ("moved to")) << report;
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (work.findChildFiles (juce::File::findFiles, false, "MidiData.damaged-*").size(), 0) << "no empty side file is left";
}

// The strict checker accepts only one object with white space around it. Trailing commas, control
// characters, bad escapes, leading zeros, cut or run-on literals, a second value, a top-level
// array and empty input all fail, while 100,000 nested brackets pass when closed and fail when
// not.
TEST (MidiDataFileRepair, KnowsStrictJson)
{
    const struct
    {
        std::string text;
        bool valid;
    } cases[] = {
        { "{}", true },
        { " {\"a\": [1, -2.5e+3, {\"b\": null}, [], true, false], \"c\": \"x\\u00e9\\n\\\"\"} \n", true },
        { "{\"a\": 1,}", false },
        { "{\"a\": [1,]}", false },
        { "{\"a\": 1} x", false },
        { "{\"a\": 1}{}", false },
        { "{\"a\": \"\x01\"}", false },
        { "{\"a\": \"\\q\"}", false },
        { "{\"a\": \"\\u12g4\"}", false },
        { "{\"a\": 01}", false },
        { "{\"a\": 1.}", false },
        { "{\"a\": tru}", false },
        { "{\"a\": truenull}", false },
        { "{\"a\" 1}", false },
        { "{,}", false },
        { "[1]", false },
        { "", false },
        { "{\"a\": " + std::string (100000, '['), false },
        { "{\"a\": " + std::string (100000, '[') + std::string (100000, ']') + "}", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.substr (0, 60));
        EXPECT_EQ (MidiDataFileRepair::isJsonDocument (c.text.data(), c.text.size()), c.valid);
    }
}

TEST_F (MidiDataFileRepairTest, TheDataFileIsRepairedWhenCorvaneOpensIt)
{
    const auto file = appDataFolder().getChildFile ("MidiData.json");
    appDataFolder().createDirectory();
    ASSERT_TRUE (file.replaceWithText (completeDocument() + header + event (60), false, false, "\n"));

    {
        // Opening the manager repairs the file and moves earlier runs aside; leaving the scope
        // ends this run's document.
        AIMidiManager manager;
        manager.recordMidiData (MidiEvent::make (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), "Pads"));
    }

    // The repaired earlier runs moved on whole; this run's document starts the file.
    EXPECT_EQ (countDocuments (file.getSiblingFile ("MidiData.1.json").loadFileAsString()), 2);
    EXPECT_EQ (countDocuments (file.loadFileAsString()), 1);
}
} // namespace
} // namespace Corvane
