#include "TestHelpers.h"

#include <services/AIMidiManager.h>
#include <services/FileRotation.h>
#include <services/MidiDataFileRepair.h>

#include <cstdlib>
#include <unistd.h>

namespace Corvane
{
namespace
{
// Each message names its number: controller and value are its digits base 128.
juce::MidiMessage numberedMessage (int i) { return juce::MidiMessage::controllerEvent (1, (i / 128) % 128, i % 128); }

class MidiDataRotationTest : public TestSupport::TempHomeTest
{
protected:
    juce::File dataFile() const { return appDataFolder().getChildFile ("MidiData.json"); }

    /** The documents of one file, each checked strictly; a failure names the file. The writer
        and the repair end a document differently, so documents are found by their braces. */
    std::vector<juce::var> documentsOf (const juce::File& file)
    {
        const auto text = file.loadFileAsString().toStdString();
        std::vector<juce::var> parsed;
        size_t start = 0;
        int depth = 0;
        bool inString = false, escaped = false;

        for (size_t i = 0; i < text.size(); ++i)
        {
            const auto c = text[i];
            if (inString)
            {
                escaped = ! escaped && c == '\\';
                inString = escaped || c != '"';
                continue;
            }

            if (c == '"')
                inString = true;
            else if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
            {
                const auto document = text.substr (start, i + 1 - start);
                EXPECT_TRUE (MidiDataFileRepair::isJsonDocument (document.data(), document.size())) << file.getFileName() << "\n"
                                                                                                    << document;
                juce::var value;
                juce::JSON::parse (juce::String (document), value);
                parsed.push_back (value);
                start = i + 1;
            }
        }

        EXPECT_EQ (depth, 0) << file.getFileName() << " ends inside a document";
        EXPECT_TRUE (juce::String (text.substr (start)).trim().isEmpty()) << file.getFileName();
        return parsed;
    }

    /** Every data file there is, oldest first. */
    juce::Array<juce::File> dataFiles() const
    {
        juce::Array<juce::File> files;
        for (int index = FileRotation::maxKeep; index >= 0; --index)
            if (const auto file = FileRotation::numbered (dataFile(), index); file.existsAsFile())
                files.add (file);
        return files;
    }
};

TEST_F (MidiDataRotationTest, AFullDocumentIsCompletedAndRotatedAndEveryFileStaysWithinItsLimit)
{
    constexpr int total = 4000;
    const AIMidiManager::Rotation rotation { 65536, 3 };
    {
        AIMidiManager manager (rotation);
        for (int i = 0; i < total; ++i)
        {
            manager.processMidiMessage (numberedMessage (i), "Keys");
            if (i % 100 == 0)
                manager.recordInsight ({ AIMidiManager::AIInsight::Type::Pattern, "insight " + juce::String (i), 0.5f });
        }
    }

    const auto files = dataFiles();
    ASSERT_EQ (files.size(), rotation.keep + 1);
    EXPECT_EQ (files.getLast(), dataFile());

    // One document per file; the events of the kept files are the newest, in order, each once.
    int expected = -1;
    int insights = 0;
    for (const auto& file : files)
    {
        EXPECT_LE (file.getSize(), rotation.maxBytes) << file.getFileName();
        const auto docs = documentsOf (file);
        ASSERT_EQ (docs.size(), 1u) << file.getFileName();

        const auto* events = docs[0]["midi_events"].getArray();
        ASSERT_NE (events, nullptr);
        ASSERT_FALSE (events->isEmpty());
        insights += docs[0]["insights"].getArray()->size();

        for (const auto& event : *events)
        {
            const auto number = static_cast<int> (event["controller"]) * 128 + static_cast<int> (event["value"]);
            if (expected >= 0)
            {
                ASSERT_EQ (number, expected) << file.getFileName();
            }
            expected = number + 1;
        }
    }

    EXPECT_EQ (expected, total);
    EXPECT_GT (insights, 0) << "insights are written into the document they were gathered for";
}

TEST_F (MidiDataRotationTest, KeepZeroLeavesOnlyTheCurrentFile)
{
    {
        AIMidiManager manager ({ 65536, 0 });
        for (int i = 0; i < 3000; ++i)
            manager.processMidiMessage (numberedMessage (i), "Keys");
    }

    ASSERT_EQ (dataFiles().size(), 1);
    EXPECT_EQ (documentsOf (dataFile()).size(), 1u);
}

// Run by the next test in a process of its own (a fork of a process with threads may hang),
// with the test's HOME: records into its data file until it is killed.
TEST (MidiDataRecorder, RecordsUntilKilledForTheKillTest)
{
    if (std::getenv ("CORVANE_TEST_RECORDER") == nullptr)
        GTEST_SKIP() << "run by the kill test";

    AIMidiManager manager ({ 65536, 3 });
    for (int i = 0;; ++i)
    {
        manager.processMidiMessage (numberedMessage (i), "Keys");
        manager.flushPendingEvents();
    }
}

TEST_F (MidiDataRotationTest, AKillAtAnyMomentOfRecordingAndRotatingLeavesEveryFileValidAfterTheNextStart)
{
    // The recorder rotates every few hundred events and is killed somewhere in the middle:
    // in an event, in a completion, between renames.
    for (const auto delayMicros : { 0, 7000, 23000, 61000, 130000 })
    {
        SCOPED_TRACE (delayMicros);
        appDataFolder().deleteRecursively();
        appDataFolder().createDirectory();

        juce::ChildProcess recorder;
        ::setenv ("CORVANE_TEST_RECORDER", "1", 1);
        const auto started = recorder.start (juce::StringArray { juce::File ("/proc/self/exe").getLinkedTarget().getFullPathName(),
                                             "--gtest_filter=MidiDataRecorder.RecordsUntilKilledForTheKillTest" },
        0);
        ::unsetenv ("CORVANE_TEST_RECORDER");
        ASSERT_TRUE (started);

        // Once it records, it is given the delay, then killed (SIGKILL).
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        while (dataFile().getSize() < 4096 && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (1);
        ASSERT_GE (dataFile().getSize(), 4096);
        ::usleep (static_cast<useconds_t> (delayMicros));
        recorder.kill();
        recorder.waitForProcessToFinish (5000);

        {
            AIMidiManager next ({ 65536, 3 });
        }

        const auto files = dataFiles();
        EXPECT_GE (files.size(), 2);
        EXPECT_LE (files.size(), 4);
        for (const auto& file : files)
        {
            EXPECT_LE (file.getSize(), 65536) << file.getFileName();
            EXPECT_GE (documentsOf (file).size(), 1u) << file.getFileName();
        }
    }
}
} // namespace
} // namespace Corvane
