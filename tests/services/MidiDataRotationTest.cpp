#include "TestHelpers.h"

#include <services/AIMidiManager.h>
#include <services/FileRotation.h>
#include <services/MidiDataFileRepair.h>

#include <csignal>
#include <sys/wait.h>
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

    /** The documents of one file, each checked strictly; a failure names the file. */
    std::vector<juce::var> documentsOf (const juce::File& file)
    {
        const auto text = file.loadFileAsString();
        const juce::String end ("\n  ]\n}");
        std::vector<juce::var> parsed;

        for (int start = 0; start < text.length();)
        {
            const auto close = text.indexOf (start, end);
            EXPECT_GE (close, 0) << file.getFileName() << " ends inside a document";
            if (close < 0)
                break;

            const auto document = text.substring (start, close + end.length()).trimStart();
            const auto utf8 = document.toStdString();
            EXPECT_TRUE (MidiDataFileRepair::isJsonDocument (utf8.data(), utf8.size())) << file.getFileName() << "\n"
                                                                                        << document;
            juce::var value;
            juce::JSON::parse (document, value);
            parsed.push_back (value);
            start = close + end.length();
        }

        EXPECT_TRUE (text.substring (text.lastIndexOf (end) + end.length()).trim().isEmpty()) << file.getFileName();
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

TEST_F (MidiDataRotationTest, AKillAtAnyMomentOfRecordingAndRotatingLeavesEveryFileValidAfterTheNextStart)
{
    // The child records with a small limit, so that it rotates every few hundred events, and is
    // killed somewhere in the middle: in an event, in a completion, between renames.
    for (const auto delayMicros : { 3000, 17000, 41000, 90000, 150000 })
    {
        SCOPED_TRACE (delayMicros);
        appDataFolder().deleteRecursively();
        appDataFolder().createDirectory();

        const auto child = ::fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            AIMidiManager manager ({ 65536, 3 });
            for (int i = 0;; ++i)
            {
                manager.processMidiMessage (numberedMessage (i), "Keys");
                manager.flushPendingEvents();
            }
        }

        ::usleep (static_cast<useconds_t> (delayMicros));
        ::kill (child, SIGKILL);
        int status = 0;
        ::waitpid (child, &status, 0);

        {
            AIMidiManager next ({ 65536, 3 });
        }

        const auto files = dataFiles();
        EXPECT_GE (files.size(), 2);
        EXPECT_LE (files.size(), 4);
        for (const auto& file : files)
            EXPECT_GE (documentsOf (file).size(), 1u) << file.getFileName();
    }
}
} // namespace
} // namespace Corvane
