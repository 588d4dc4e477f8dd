/*
 * Tests AIMidiManager's recording of MIDI events and insights into a JSON data file in a temporary
 * home, and the MainComponent path that feeds it. The fixture reads the file back by cutting its
 * text at each document's fixed closing text and parsing every piece as its own JSON object,
 * because one file can hold several documents. Most tests build the manager in an inner scope, so
 * its destruction finishes the document before documents() reads it. Others drain the message
 * loop, or depend on a large slice being written at once. Further tests cover moving to another
 * file, a new run moving the earlier file to a numbered name, escaping, model insights, an
 * unwritable folder, and filtering by view mode.
 */
#include "TestHelpers.h"

#include <app/MainComponent.h>
#include <devices/DeclaredMidiDeviceList.h>
#include <services/AIMidiManager.h>

#include <regex>

namespace Corvane
{
namespace
{
// Each test runs with its own temporary home, so the app data folder and its data file start out
// absent.
class AIMidiManagerTest : public TestSupport::TempHomeTest
{
protected:
    // Every test that reads recorded data looks at this path, except the one that moves recording
    // to another file.
    juce::File dataFile() const { return appDataFolder().getChildFile ("MidiData.json"); }

    /** Every document in the data file, each parsed on its own. */
    std::vector<juce::var> documents()
    {
        // Missing or empty files give empty text, so the loop below finds no document and the
        // result is empty.
        const auto text = dataFile().loadFileAsString();
        std::vector<juce::var> parsed;
        // Each finished document ends with a newline, two spaces, the closing bracket of its last
        // array, a newline and the closing brace. Cutting at this text rather than at any brace
        // keeps nested event objects inside one piece, and it depends on the writer's fixed
        // indentation.
        const juce::String end ("\n  ]\n}");

        // start moves past each end marker in turn; text left after the last marker that has no
        // marker of its own is an unfinished document and fails the test.
        for (int start = 0; start < text.length();)
        {
            const auto close = text.indexOf (start, end);
            EXPECT_GE (close, 0) << "an unfinished document";
            if (close < 0)
                break;

            // The piece runs to close + end.length(), so it includes the marker and is one
            // complete JSON object.
            const auto document = text.substring (start, close + end.length());
            juce::var value;
            const auto result = juce::JSON::parse (document, value);
            EXPECT_TRUE (result.wasOk()) << result.getErrorMessage() << "\n"
                                         << document;
            EXPECT_TRUE (value.isObject()) << document;
            parsed.push_back (value);
            start = close + end.length();
        }

        return parsed;
    }
};

// Builds a MidiMessage from the bytes exactly as listed, each int cut to a byte, so tests can send
// raw SysEx and system messages the factory helpers do not make.
juce::MidiMessage bytes (std::initializer_list<int> list)
{
    std::vector<juce::uint8> raw;
    for (auto b : list)
        raw.push_back (static_cast<juce::uint8> (b));
    return juce::MidiMessage (raw.data(), static_cast<int> (raw.size()));
}

// Ten messages of different kinds go through processMidiMessage; the closing brace destroys the
// manager, which finishes the document before it is read.
TEST_F (AIMidiManagerTest, RecordsEachMessageAsAnEventObject)
{
    {
        AIMidiManager manager;
        // The injected clock fixes every timestamp. juce::Time takes a zero-based month and the
        // last argument selects local time, so the written timestamp shows a month one higher than
        // the index passed.
        manager.setClock ([]
        {
            return juce::Time (2026, 11, 13, 3, 4, 5, 678, true);
        });
        // Status 144 is 0x90, note on for channel 1; note 60 is written as C4, the naming that
        // puts middle C in octave 4.
        manager.processMidiMessage (bytes ({ 144, 60, 100 }), "Keys");
        // A timing clock byte is a system message with no channel, so it is written with channel 0
        // and no note field.
        manager.processMidiMessage (bytes ({ 0xF8 }), "Clock");
        manager.processMidiMessage (bytes ({ 0xF0, 0x7E, 0x01, 0xF7 }), "Sys");
        // A note on with velocity 0 is written as NoteOff, and low nibble 1 gives channel 2.
        manager.processMidiMessage (bytes ({ 0x91, 61, 0 }), "Keys");
        manager.processMidiMessage (bytes ({ 0xB2, 74, 9 }), "Keys");
        // Pitch bend data is LSB then MSB, so 0 and 64 combine to 64 * 128 + 0 = 8192, the centre
        // value.
        manager.processMidiMessage (bytes ({ 0xE0, 0, 64 }), "Keys");
        manager.processMidiMessage (bytes ({ 0xC0, 5 }), "Keys");
        manager.processMidiMessage (bytes ({ 0xD0, 33 }), "Keys");
        // Polyphonic aftertouch carries a note, while the channel pressure at 0xD0 does not; both
        // are written as Aftertouch and told apart by the note field.
        manager.processMidiMessage (bytes ({ 0xA0, 60, 44 }), "Keys");
        // A system byte outside the named kinds is written as Other with channel 0.
        manager.processMidiMessage (bytes ({ 0xF2, 1, 2 }), "Keys");
    }

    const auto docs = documents();
    ASSERT_EQ (docs.size(), 1u);
    const auto* events = docs[0]["midi_events"].getArray();
    ASSERT_NE (events, nullptr);
    ASSERT_EQ (events->size(), 10);

    const auto& on = (*events)[0];
    EXPECT_EQ (on["type"].toString(), "NoteOn");
    EXPECT_EQ (on["device"].toString(), "Keys");
    EXPECT_EQ (static_cast<int> (on["channel"]), 1);
    EXPECT_EQ (static_cast<int> (on["note"]), 60);
    EXPECT_EQ (static_cast<int> (on["velocity"]), 100);
    EXPECT_EQ (on["noteName"].toString(), "C4");
    EXPECT_EQ (juce::JSON::toString (on["rawData"], true), "[144, 60, 100]");
    EXPECT_EQ (on["timestamp"].toString(), "2026-12-13 03:04:05.678") << "the injected clock's time, in local time";

    const auto& clock = (*events)[1];
    EXPECT_EQ (clock["type"].toString(), "Clock");
    EXPECT_EQ (static_cast<int> (clock["channel"]), 0);
    EXPECT_EQ (juce::JSON::toString (clock["rawData"], true), "[248]");
    EXPECT_FALSE (clock.hasProperty ("note"));

    EXPECT_EQ ((*events)[2]["type"].toString(), "SysEx");
    EXPECT_EQ (juce::JSON::toString ((*events)[2]["rawData"], true), "[240, 126, 1, 247]");

    struct Expected
    {
        const char* type;
        const char* fields;
    };
    // For events 3 to 9: the type, and every field present from the fixed name list below, joined
    // in that list's order, so a missing or extra field changes the string.
    const Expected rest[] = {
        { "NoteOff", "channel=2 note=61 velocity=0" },
        { "ControlChange", "channel=3 controller=74 value=9" },
        { "PitchBend", "channel=1 value=8192" },
        { "ProgramChange", "channel=1 program=5" },
        { "Aftertouch", "channel=1 pressure=33" },
        { "Aftertouch", "channel=1 note=60 pressure=44" },
        { "Other", "channel=0" },
    };

    for (int i = 0; i < 7; ++i)
    {
        const auto& event = (*events)[i + 3];
        SCOPED_TRACE (rest[i].type);
        EXPECT_EQ (event["type"].toString(), rest[i].type);

        juce::StringArray fields;
        for (const auto& name : { "channel", "note", "velocity", "controller", "value", "program", "pressure" })
            if (event.hasProperty (name))
                fields.add (juce::String (name) + "=" + event[name].toString());
        EXPECT_EQ (fields.joinIntoString (" "), rest[i].fields);
    }

    // No insight was recorded, so the insights array is written but empty.
    EXPECT_EQ (docs[0]["insights"].getArray()->size(), 0);
}

// recordMidiData queues events rather than writing each one; the queued slice is written as one
// piece on the next turn of the message loop, in arrival order.
TEST_F (AIMidiManagerTest, ASliceOfEventsReachesTheFileTogetherOneTurnLater)
{
    AIMidiManager manager;
    // Measured after construction, so whatever the constructor writes to start a document is not
    // counted.
    const auto sizeBefore = dataFile().getSize();

    for (int note = 60; note < 70; ++note)
        manager.recordMidiData (MidiEvent::make (bytes ({ 0x90, note, 100 }), "Keys"));

    EXPECT_EQ (dataFile().getSize(), sizeBefore) << "nothing is written per event";
    // One turn of the message loop is enough for the pending slice to be written.
    TestSupport::drainMessageLoop (1);

    const auto text = dataFile().loadFileAsString();
    EXPECT_TRUE (text.contains ("\"note\": 69")) << "the whole slice is in the file, before the run ends";
    EXPECT_LT (text.indexOf ("\"note\": 60"), text.indexOf ("\"note\": 69"));
}

// Twenty thousand events make a slice large enough to be written while recording goes on, without
// waiting for a turn of the loop; the file is then checked for lost or reordered events.
TEST_F (AIMidiManagerTest, AFloodIsWrittenInLargePiecesWithoutWaitingAndInOrder)
{
    constexpr int count = 20000; // several mebibytes of events
    {
        AIMidiManager manager;
        const auto sizeBefore = dataFile().getSize();

        for (int i = 0; i < count; ++i)
            manager.recordMidiData (MidiEvent::make (bytes ({ 0xB0, i % 128, (i / 128) % 128 }), "Keys"));

        // 1 << 20 is one mebibyte; the file must grow by more than that before the manager is
        // destroyed.
        EXPECT_GT (dataFile().getSize(), sizeBefore + (1 << 20)) << "a large slice does not wait for the loop";
    }

    const auto docs = documents();
    ASSERT_EQ (docs.size(), 1u);
    const auto* events = docs[0]["midi_events"].getArray();
    ASSERT_NE (events, nullptr);
    ASSERT_EQ (events->size(), count);

    for (int i = 0; i < count; ++i)
    {
        const auto& event = events->getReference (i);
        // FAIL ends the test at the first misplaced event rather than reporting thousands.
        if (static_cast<int> (event["controller"]) != i % 128 || static_cast<int> (event["value"]) != (i / 128) % 128)
            FAIL() << "event " << i << " is out of place";
    }
}

// Changing the data file path, or reopening the current file, finishes the open document and
// starts a new one; insights recorded before the change stay in the first document.
TEST_F (AIMidiManagerTest, MovingToAnotherFileFinishesTheDocumentInTheFirst)
{
    const auto other = appDataFolder().getChildFile ("elsewhere").getChildFile ("Other.json");
    {
        AIMidiManager manager;
        manager.processMidiMessage (bytes ({ 0x90, 60, 100 }), "Keys");
        manager.recordInsight ({ AIMidiManager::AIInsight::Type::Style, "steady", 0.5f });
        // The note 60 event and the insight are finished into MidiData.json; later events go to
        // Other.json, in a subfolder the test never creates.
        manager.setMidiDataFilePath (other.getFullPathName());
        manager.processMidiMessage (bytes ({ 0x90, 61, 100 }), "Keys");

        // Reopening the file in use finishes its document too, instead of repairing it while open.
        manager.openMidiDataFile();
        manager.processMidiMessage (bytes ({ 0x90, 62, 100 }), "Keys");
    }

    const auto first = documents();
    ASSERT_EQ (first.size(), 1u) << "the first file holds one finished document";
    ASSERT_EQ (first[0]["midi_events"].getArray()->size(), 1);
    EXPECT_EQ (static_cast<int> (first[0]["midi_events"][0]["note"]), 60);
    EXPECT_EQ (first[0]["insights"].getArray()->size(), 1) << "with the insights recorded into it";

    juce::var second;
    const auto text = other.loadFileAsString();
    // Other.json holds two documents, and the first ends six characters after its end marker
    // starts. If the marker is absent, indexOf gives -1 and split is 5, which the next line
    // rejects.
    const auto split = text.indexOf ("\n  ]\n}") + 6;
    ASSERT_GT (split, 6);
    ASSERT_TRUE (juce::JSON::parse (text.substring (0, split), second).wasOk()) << text;
    EXPECT_EQ (static_cast<int> (second["midi_events"][0]["note"]), 61);
    EXPECT_EQ (second["insights"].getArray()->size(), 0);
    juce::var third;
    ASSERT_TRUE (juce::JSON::parse (text.substring (split), third).wasOk()) << text;
    EXPECT_EQ (static_cast<int> (third["midi_events"][0]["note"]), 62);
}

// A new manager moves the previous run's file to the next numbered name and starts afresh, so even
// a run with no events leaves a well-formed empty document.
TEST_F (AIMidiManagerTest, EachRunStartsTheFileAfreshAndThePreviousRunMovesOn)
{
    {
        AIMidiManager first;
        first.processMidiMessage (bytes ({ 0x90, 60, 100 }), "Keys");
    }
    {
        AIMidiManager second;
    }

    // The empty run's document is the file; the first run's is one name further, whole.
    const auto docs = documents();
    ASSERT_EQ (docs.size(), 1u);
    EXPECT_EQ (docs[0]["midi_events"].getArray()->size(), 0);
    EXPECT_EQ (docs[0]["insights"].getArray()->size(), 0);

    juce::var previous;
    // The moved file must parse whole, so the first run's document was finished before it moved.
    ASSERT_TRUE (juce::JSON::parse (appDataFolder().getChildFile ("MidiData.1.json").loadFileAsString(), previous).wasOk());
    EXPECT_EQ (static_cast<int> (previous["midi_events"][0]["note"]), 60);
}

TEST_F (AIMidiManagerTest, NamesAndDescriptionsFromOutsideAreEscaped)
{
    // A quote, a backslash, a tab, a newline and control character 0x01: each must be escaped for
    // the JSON to parse back to the same name.
    const juce::String name ("Pad \"X\" \\ 2\tnew\nline\x01");
    {
        AIMidiManager manager;
        manager.processMidiMessage (bytes ({ 0x90, 1, 1 }), name);
        manager.recordInsight ({ AIMidiManager::AIInsight::Type::Style, "He said \"fast\" \\ loud", 0.25f });
        // JSON has no number for NaN, so the score reads back as void or undefined; the test
        // accepts either.
        manager.recordInsight ({ AIMidiManager::AIInsight::Type::Performance, "plain", std::numeric_limits<float>::quiet_NaN() });
    }

    const auto docs = documents();
    ASSERT_EQ (docs.size(), 1u);
    EXPECT_EQ ((*docs[0]["midi_events"].getArray())[0]["device"].toString(), name);

    const auto* insights = docs[0]["insights"].getArray();
    ASSERT_EQ (insights->size(), 2);
    EXPECT_EQ ((*insights)[0]["type"].toString(), "Style");
    EXPECT_EQ ((*insights)[0]["description"].toString(), "He said \"fast\" \\ loud");
    EXPECT_FLOAT_EQ (static_cast<float> ((*insights)[0]["score"]), 0.25f);
    EXPECT_EQ ((*insights)[1]["type"].toString(), "Performance");
    EXPECT_TRUE ((*insights)[1]["score"].isVoid() || (*insights)[1]["score"].isUndefined());
}

// A model file under models in the working directory is loaded when the manager is built, and its
// analyses line names the analysis that timerCallback runs over the notes seen.
TEST_F (AIMidiManagerTest, InsightsOfALoadedModelAreGatheredAndRecorded)
{
    const auto model = work.getChildFile ("models").getChildFile ("pattern_recognition.model");
    ASSERT_TRUE (model.getParentDirectory().createDirectory());
    ASSERT_TRUE (model.replaceWithText ("corvane-model 1\ndescription: Range\nversion: 1\nanalyses: range\n"));
    {
        AIMidiManager manager;
        ASSERT_EQ (manager.getLoadedModelIds().size(), 1) << "the model path is relative to the working directory";
        const auto id = manager.getLoadedModelIds()[0];
        EXPECT_EQ (manager.getModelName (id), "models/pattern_recognition.model");
        EXPECT_EQ (manager.getModelDescription (id), "Range");

        manager.processMidiMessage (bytes ({ 0x90, 48, 90 }), "Keys");
        manager.processMidiMessage (bytes ({ 0x90, 60, 90 }), "Keys");
        // Calling timerCallback directly runs the analysis without waiting for the timer; notes 48
        // and 60 give the range C3 to C4.
        manager.timerCallback();
        ASSERT_EQ (manager.getInsights().size(), 1);
        EXPECT_EQ (manager.getInsights()[0].description, "Played range C3 to C4");
        EXPECT_EQ (manager.getInsights()[0].type, AIMidiManager::AIInsight::Type::Style);

        manager.timerCallback(); // too soon: nothing new
        // unloadModel returns true once, then false for an id no longer loaded.
        EXPECT_TRUE (manager.unloadModel (id));
        EXPECT_FALSE (manager.unloadModel (id));
    }

    const auto docs = documents();
    ASSERT_EQ (docs.size(), 1u);
    ASSERT_EQ (docs[0]["insights"].getArray()->size(), 1);
    EXPECT_EQ ((*docs[0]["insights"].getArray())[0]["description"].toString(), "Played range C3 to C4");
}

// A plain file where the app data folder should be makes the data file impossible to create;
// processing and recording must still return, and no data file appears.
TEST_F (AIMidiManagerTest, AnUnwritableDataFileRecordsNothingButAnalysisGoesOn)
{
    appDataFolder().getParentDirectory().createDirectory();
    ASSERT_TRUE (appDataFolder().replaceWithText ("a file where the folder should be"));

    AIMidiManager manager;
    manager.processMidiMessage (bytes ({ 0x90, 60, 100 }), "Keys");
    // A default-built insight goes through recordInsight even though nothing can be written.
    manager.recordInsight ({});
    EXPECT_FALSE (dataFile().exists());
}

// Messages enter through MainComponent's MIDI input callback. All three reach the shared buffer,
// but only those handled while the view is Cascade, the starting view, are recorded.
TEST_F (AIMidiManagerTest, OnlyMessagesShownInTheCascadeViewAreRecorded)
{
    {
        auto devices = std::make_unique<DeclaredMidiDeviceList>();
        MainComponent component (std::move (devices));
        auto& intake = component.getMidiInputCallback();

        intake.receive (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), "Keys");
        // receive only queues the message, so the test waits until nothing is pending; the message
        // is then handled under the current view mode before it changes.
        ASSERT_TRUE (TestSupport::runMessageLoopUntil ([&]
        {
            return ! component.hasPendingMidi();
        }));

        component.setViewMode (ViewMode::Log);
        intake.receive (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), "Keys");
        ASSERT_TRUE (TestSupport::runMessageLoopUntil ([&]
        {
            return ! component.hasPendingMidi();
        }));

        component.setViewMode (ViewMode::Cascade);
        intake.receive (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), "Keys");
        ASSERT_TRUE (TestSupport::runMessageLoopUntil ([&]
        {
            return ! component.hasPendingMidi();
        }));

        EXPECT_EQ (component.getSharedBuffer()->getMessageCount(), 3u) << "the buffer sees every accepted message";
    }

    const auto docs = documents();
    ASSERT_EQ (docs.size(), 1u);
    const auto* events = docs[0]["midi_events"].getArray();
    ASSERT_EQ (events->size(), 2);
    EXPECT_EQ (static_cast<int> ((*events)[0]["note"]), 60);
    EXPECT_EQ (static_cast<int> ((*events)[1]["note"]), 62);
}
} // namespace
} // namespace Corvane
