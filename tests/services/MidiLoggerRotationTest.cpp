/*
 * Tests MidiLogger's size-based rotation of a text log. Each file starts with a banner and holds
 * only whole timestamped lines; a full file moves to a numbered name (.1, .2, placed before any
 * extension), and keep sets how many numbered files remain. A foreign file or a named pipe at a
 * rotation name is moved to a foreign-* name, not deleted or read, and the move is reported on
 * stderr. Helpers measure the exact bytes of a banner and a line so a limit can sit on a line
 * boundary. Numbered pitch-bend messages let the flood and line-detail tests trace every line back
 * to its message.
 */
#include "TestHelpers.h"

#include <services/FileRotation.h>
#include <services/MidiLogger.h>
#include <services/TimestampFormat.h>

#include <map>
#include <sys/stat.h>

namespace Corvane
{
namespace
{
// Every line the same length: "CC 20 Value: 100 Ch=1 (Channel: 1)" (no controller with a name).
juce::MidiMessage sameLengthMessage (int i) { return juce::MidiMessage::controllerEvent (1, 20 + i % 40, 100 + i % 28); }

// Each message names its number: a pitch bend value and channel.
juce::MidiMessage numberedMessage (int i) { return juce::MidiMessage::pitchWheel (1 + (i / 16384) % 16, i % 16384); }

// This inverts numberedMessage: data1 holds the low 7 bits and data2 the high 7 bits of the bend,
// and each channel above 1 adds 16384. For example, channel 2 with data1 1 and data2 0 gives
// 16385.
int numberOf (const MidiEvent& event) { return (event.channel() - 1) * 16384 + event.data1() + event.data2() * 128; }

juce::String expectedLine (int i)
{
    // Pitch bend is shown centred, so i = 0 shows -8192 and i = 8192 shows 0; the channel steps
    // every 16384 messages.
    const auto channel = juce::String (1 + (i / 16384) % 16);
    return "Pitch Bend: " + juce::String (i % 16384 - 8192) + " Ch=" + channel + " (Channel: " + channel + ")";
}

juce::StringArray linesOf (const juce::File& file)
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    // Blank lines are dropped, so a trailing newline adds no entry.
    lines.removeEmptyStrings (false);
    return lines;
}

// The banner plus its newline.
juce::int64 bannerBytes() { return MidiLogger::makeBanner (juce::Time::getCurrentTime()).getNumBytesAsUTF8() + 1; }

juce::int64 lineBytes (MidiLogger& logger, const juce::MidiMessage& message)
{
    // The bytes one logged line takes: timestamp, one space, the formatted message and a newline.
    return TimestampFormat::dateTimeLength + 1 + static_cast<juce::int64> (logger.formatLine (message, 0.0).getNumBytesAsUTF8()) + 1;
}

/** Checks every file of the history: a banner, then whole lines only. */
void expectWholeLogFile (const juce::File& file)
{
    const auto text = file.loadFileAsString();
    ASSERT_TRUE (text.startsWith ("=== Corvane Log Started: ")) << file.getFullPathName();
    ASSERT_TRUE (text.endsWithChar ('\n')) << file.getFullPathName();

    const auto lines = linesOf (file);
    for (int i = 1; i < lines.size(); ++i)
        ASSERT_TRUE (TimestampFormat::startsWithDateTime (lines[i]) && lines[i].endsWithChar (')') && lines[i].contains (" (Channel: ")) << lines[i];
}

class MidiLoggerRotationTest : public TestSupport::TempHomeTest
{
};

// In each scenario the limit is the banner, plus linesPerFile lines, plus limitShift bytes.
struct RotationCase
{
    const char* name;
    const char* path; // as the user gives it
    int keep;
    int linesPerFile; // the limit is the banner and this many lines...
    int limitShift; // ... plus this many bytes
    int lines; // logged
    std::vector<int> expected; // lines in the current file, then in ".1", ".2", ...; nothing after
    std::vector<const char*> names; // the files expected, current first
};

TEST_F (MidiLoggerRotationTest, RotatesByTheTable)
{
    // At least 65536 bytes per file, so about 1,100 lines of 59 bytes.
    const std::vector<RotationCase> cases = {
        { "exactly at the limit stays", "MidiTraffic.log", 5, 1200, 0, 1200, { 1200 }, { "MidiTraffic.log" } },
        { "one line past the limit rotates", "MidiTraffic.log", 5, 1200, 0, 1201, { 1, 1200 }, { "MidiTraffic.log", "MidiTraffic.1.log" } },
        { "a limit one byte short of a line", "MidiTraffic.log", 5, 1200, -1, 1200, { 1, 1199 }, { "MidiTraffic.log", "MidiTraffic.1.log" } },
        { "keep 0 deletes the full file", "MidiTraffic.log", 0, 1200, 0, 3601, { 1 }, { "MidiTraffic.log" } },
        { "keep 1", "MidiTraffic.log", 1, 1200, 0, 3601, { 1, 1200 }, { "MidiTraffic.log", "MidiTraffic.1.log" } },
        { "keep 5 of seven files", "MidiTraffic.log", 5, 1200, 0, 7201, { 1, 1200, 1200, 1200, 1200, 1200 },
        { "MidiTraffic.log", "MidiTraffic.1.log", "MidiTraffic.2.log", "MidiTraffic.3.log", "MidiTraffic.4.log", "MidiTraffic.5.log" } },
        { "custom path with an extension", "sub/traffic.txt", 2, 1200, 0, 2401, { 1, 1200, 1200 }, { "sub/traffic.txt", "sub/traffic.1.txt", "sub/traffic.2.txt" } },
        { "custom path without an extension", "sub/traffic", 2, 1200, 0, 2401, { 1, 1200, 1200 }, { "sub/traffic", "sub/traffic.1", "sub/traffic.2" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each folder is named after the case's index in the table.
        const auto folder = work.getChildFile (juce::String ("case-") + juce::String (&c - cases.data()));
        folder.createDirectory();
        // A relative log path resolves against this folder; the working directory is restored
        // after the case.
        folder.setAsCurrentWorkingDirectory();

        {
            // This logger only formats a sample line so the limit can be sized.
            MidiLogger probe ("probe.log");
            // With limitShift 0, exactly 1200 lines fit: 1200 lines stay in one file and the
            // 1201st rotates. With -1 only 1199 fit, giving 1 + 1199. Keep 0 with 3601 lines
            // rotates three times and drops each full file, leaving 1 line.
            const auto limit = bannerBytes() + c.linesPerFile * lineBytes (probe, sameLengthMessage (0)) + c.limitShift;
            MidiLogger logger (c.path, { limit, c.keep });

            for (int i = 0; i < c.lines; ++i)
            {
                logger.logMessage (sameLengthMessage (i), 0.0);
                if (i % 500 == 0)
                    logger.flushBuffer();
            }

            // The files are read only after the logger is closed.
            logger.close();

            for (size_t i = 0; i < c.expected.size(); ++i)
            {
                const auto file = MidiLogger::rotatedFile (logger.logFile, static_cast<int> (i));
                EXPECT_EQ (file, folder.getChildFile (c.names[i]));
                // The count includes one extra line for the banner.
                EXPECT_EQ (linesOf (file).size(), c.expected[i] + 1) << file.getFileName();
                EXPECT_LE (file.getSize(), limit) << file.getFileName();
                expectWholeLogFile (file);
            }

            // No file may exist past the last expected one.
            EXPECT_FALSE (MidiLogger::rotatedFile (logger.logFile, static_cast<int> (c.expected.size())).exists());
        }

        work.setAsCurrentWorkingDirectory();
    }
}

TEST_F (MidiLoggerRotationTest, AForeignFileAtARotationNameIsMovedAsideNotDeleted)
{
    for (const auto keep : { 1, 3 })
    {
        SCOPED_TRACE (keep);
        const auto folder = work.getChildFile ("keep" + juce::String (keep));
        folder.createDirectory();

        // An earlier Corvane log and, where its first rotation goes, a user's own notes.
        const auto log = folder.getChildFile ("MidiTraffic.log");
        // An earlier log in the logger's own format, which opening the logger moves to .1.
        log.replaceWithText ("=== Corvane Log Started: 2026-01-01 10:00:00 ===\n2026-01-01 10:00:01.000 MIDI Start (Channel: 11)\n");
        const auto earlier = log.loadFileAsString();
        const auto foreign = MidiLogger::rotatedFile (log, 1);
        ASSERT_TRUE (foreign.replaceWithText ("my notes\n"));
        const auto notes = foreign.loadFileAsString();

        // The logger must name on stderr both the rotation path and where the notes went.
        testing::internal::CaptureStderr();
        {
            MidiLogger logger (log.getFullPathName(), { MidiLogger::Rotation::defaultMaxBytes, keep });
        }
        const auto said = juce::String (testing::internal::GetCapturedStderr());

        // The earlier log takes the .1 name, and the notes sit unchanged under a foreign-* name.
        EXPECT_EQ (foreign.loadFileAsString(), earlier);
        const auto aside = folder.findChildFiles (juce::File::findFiles, false, "MidiTraffic.1.foreign-*.log");
        ASSERT_EQ (aside.size(), 1);
        EXPECT_EQ (aside[0].loadFileAsString(), notes);
        EXPECT_TRUE (said.contains (foreign.getFullPathName()) && said.contains (aside[0].getFileName())) << said;
    }
}

TEST_F (MidiLoggerRotationTest, ANamedPipeAtARotationNameIsMovedAsideWithoutBeingRead)
{
    // Reading a pipe to see whose it is would wait for a writer that never comes.
    const auto log = work.getChildFile ("MidiTraffic.log");
    log.replaceWithText ("=== Corvane Log Started: 2026-01-01 10:00:00 ===\n2026-01-01 10:00:01.000 MIDI Start (Channel: 11)\n");
    const auto earlier = log.loadFileAsString();
    const auto pipe = MidiLogger::rotatedFile (log, 1);
    // A named pipe at the .1 name, which a read would block on.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);

    testing::internal::CaptureStderr();
    {
        MidiLogger logger (log.getFullPathName(), { MidiLogger::Rotation::defaultMaxBytes, 3 });
    }
    const auto said = juce::String (testing::internal::GetCapturedStderr());

    // The file is readable here because the pipe was moved off and the earlier log put in its
    // place.
    EXPECT_EQ (pipe.loadFileAsString(), earlier) << "the previous log took its place";
    EXPECT_EQ (work.findChildFiles (juce::File::findFiles, false, "MidiTraffic.1.foreign-*.log").size(), 1);
    EXPECT_TRUE (said.contains (pipe.getFullPathName())) << said;
}

TEST_F (MidiLoggerRotationTest, AFloodAcrossManyRotationsLosesAndSplitsNoLine)
{
    constexpr int total = 30000;
    // The smallest allowed file size makes the flood rotate many times.
    MidiLogger::Rotation rotation { MidiLogger::Rotation::minMaxBytes, 99 };
    juce::File log;

    {
        MidiLogger logger ("MidiTraffic.log", rotation);
        log = logger.logFile;

        for (int i = 0; i < total; ++i)
        {
            logger.logMessage (numberedMessage (i), 0.0);

            // Writers run while lines keep coming, as the timer starts them under a flood.
            if (i % 700 == 0)
                logger.flushBuffer();
        }
    }

    // Oldest file first, lines in order: each message exactly once, each line whole.
    juce::StringArray all;
    int files = 0;
    // From the highest rotation index down to the current file, which is oldest to newest.
    for (int index = FileRotation::maxKeep; index >= 0; --index)
    {
        const auto file = MidiLogger::rotatedFile (log, index);
        if (! file.existsAsFile())
            continue;

        ++files;
        EXPECT_LE (file.getSize(), rotation.maxBytes);
        expectWholeLogFile (file);
        auto lines = linesOf (file);
        // The banner is dropped.
        lines.remove (0);
        all.addArray (lines);
    }

    EXPECT_GE (files, 20);
    ASSERT_EQ (all.size(), total);
    for (int i = 0; i < total; ++i)
        ASSERT_EQ (all[i].substring (TimestampFormat::dateTimeLength + 1), expectedLine (i)) << i;
}

TEST_F (MidiLoggerRotationTest, LineDetailsNameTheFileTheLineWentTo)
{
    MidiLogger logger ("MidiTraffic.log", { MidiLogger::Rotation::minMaxBytes, 5 });
    const auto log = logger.logFile;
    constexpr int total = 3000;

    for (int i = 0; i < total; ++i)
        logger.logMessage (MidiEvent::make (numberedMessage (i), "Keys"));
    logger.close();

    // Every line of every file, found by its generation and offset, is the message it shows.
    std::map<int, int> found;
    // Generation 0 is the first file written, now at .2; generation 2 is the current file.
    for (int generation = 0; generation < 3; ++generation)
    {
        const auto file = MidiLogger::rotatedFile (log, 2 - generation);
        const auto text = file.loadFileAsString().toStdString();
        // The banner line is skipped; offsets count bytes from the start of each file.
        size_t start = text.find ('\n') + 1;

        while (start < text.size())
        {
            // The key built from generation and line-start offset must lead back to the event
            // written on that line.
            const auto* detail = logger.findLineDetail (MidiLogger::lineKey (generation, static_cast<juce::int64> (start)));
            ASSERT_NE (detail, nullptr) << generation << " " << start;
            const auto end = text.find ('\n', start);
            const auto line = juce::String (text.substr (start, end - start));
            EXPECT_EQ (line.substring (TimestampFormat::dateTimeLength + 1), expectedLine (numberOf (detail->event)));
            ++found[generation];
            start = end + 1;
        }
    }

    // All 3000 lines lie in these three files.
    EXPECT_EQ (found[0] + found[1] + found[2], total);
}
} // namespace
} // namespace Corvane
