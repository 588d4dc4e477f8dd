/*
 * Checks that MidiLogger turns each kind of MIDI message into a fixed line of text, works out
 * where its log file goes, and writes a banner followed by one time-stamped line per message.
 * Lines are queued by logMessage and written by a timer, by flushBuffer, by close or by
 * destruction, and none may be lost. The tests also cover tempo measured from clock pulses, moving
 * an earlier log aside, folders that cannot be written, and write failures from a full disk or a
 * file-size limit. Each write failure must be reported once through onWriteProblem.
 * TimestampFormat is checked on its own, and every fixture runs inside the temporary folders that
 * TempHomeTest provides as `work` and `root`.
 */
#include "TestHelpers.h"

#include <services/MidiLogger.h>
#include <services/TimestampFormat.h>

#include <regex>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace Corvane
{
namespace
{
// Builds a message from raw bytes, each int cut to its low eight bits, with `time` as the
// message's own time stamp.
juce::MidiMessage bytes (std::initializer_list<int> list, double time = 0.0)
{
    std::vector<juce::uint8> raw;
    for (auto b : list)
        raw.push_back (static_cast<juce::uint8> (b));
    return juce::MidiMessage (raw.data(), static_cast<int> (raw.size()), time);
}

// A lone 0xF8 timing-clock byte, time-stamped with `seconds`.
juce::MidiMessage clock (double seconds) { return bytes ({ 0xF8 }, seconds); }

class MidiLoggerTest : public TestSupport::TempHomeTest
{
protected:
    // Empty lines are dropped so that the trailing newline does not count as a line; passing false
    // keeps lines made only of whitespace.
    juce::StringArray readLines (const juce::File& file)
    {
        juce::StringArray lines;
        lines.addLines (file.loadFileAsString());
        lines.removeEmptyStrings (false);
        return lines;
    }
};

struct LineCase
{
    juce::MidiMessage message;
    const char* line;
};

TEST_F (MidiLoggerTest, FormatsEachKindOfMessage)
{
    MidiLogger logger ("MidiTraffic.log");

    // The "(Channel: N)" suffix is the status byte's low nibble plus one, even for system messages
    // (0xF2 gives 3, 0xFE gives 15). A Note On with velocity 0 is shown as Note Off. Pitch bend is
    // (msb << 7 | lsb) - 8192, so 0x00,0x40 gives 8192 - 8192 = 0. The song position is the 14-bit
    // count divided by 4, so 0x7F,0x7F gives 16383 / 4 = 4095.75.
    const LineCase cases[] = {
        { bytes ({ 0x90, 60, 100 }), "Note On: 60 (C4) Vel=100 Ch=1 (Channel: 1)" },
        { bytes ({ 0x90, 61, 1 }), "Note On: 61 (C#4) Vel=1 Ch=1 (Channel: 1)" },
        { bytes ({ 0x9F, 0, 127 }), "Note On: 0 (C-1) Vel=127 Ch=16 (Channel: 16)" },
        { bytes ({ 0x91, 60, 0 }), "Note Off: 60 Velocity: 0 (Channel: 2)" },
        { bytes ({ 0x83, 127, 64 }), "Note Off: 127 Velocity: 64 (Channel: 4)" },
        { bytes ({ 0xEF, 0x00, 0x40 }), "Pitch Bend: 0 Ch=16 (Channel: 16)" },
        { bytes ({ 0xE0, 0x00, 0x00 }), "Pitch Bend: -8192 Ch=1 (Channel: 1)" },
        { bytes ({ 0xE0, 0x7F, 0x7F }), "Pitch Bend: 8191 Ch=1 (Channel: 1)" },
        { bytes ({ 0xB0, 64, 127 }), "CC 64 Value: 127 Ch=1 (Sustain Pedal) (Channel: 1)" },
        { bytes ({ 0xB0, 20, 5 }), "CC 20 Value: 5 Ch=1 (Channel: 1)" },
        { bytes ({ 0xB2, 1, 0 }), "CC 1 Value: 0 Ch=3 (Mod Wheel) (Channel: 3)" },
        { bytes ({ 0xB0, 7, 100 }), "CC 7 Value: 100 Ch=1 (Volume) (Channel: 1)" },
        { bytes ({ 0xB0, 10, 64 }), "CC 10 Value: 64 Ch=1 (Pan) (Channel: 1)" },
        { bytes ({ 0xB0, 11, 90 }), "CC 11 Value: 90 Ch=1 (Expression) (Channel: 1)" },
        { bytes ({ 0xB0, 74, 33 }), "CC 74 Value: 33 Ch=1 (Filter Cutoff) (Channel: 1)" },
        { bytes ({ 0xA5, 60, 77 }), "Poly Aftertouch: Note=60 Value=77 Ch=6 (Channel: 6)" },
        { bytes ({ 0xD1, 99 }), "Channel Pressure: 99 (Channel: 2)" },
        { bytes ({ 0xC9, 12 }), "Program Change: 12 (Channel: 10)" },
        { bytes ({ 0xF2, 0x0A, 0x00 }), "Song Position Pointer: Beat 2.50 (Channel: 3)" },
        { bytes ({ 0xF2, 0x7F, 0x7F }), "Song Position Pointer: Beat 4095.75 (Channel: 3)" },
        { bytes ({ 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 }), "SysEx Message: Size=6 bytes (Channel: 1)" },
        { bytes ({ 0xF6 }), "Unknown MIDI Message: Status Byte: 0xF6 (Channel: 7)" },
        { bytes ({ 0xF1, 0x12 }), "Unknown MIDI Message: Status Byte: 0xF1 (Channel: 2)" },
        { bytes ({ 0xFE }), "Active Sensing Message (Channel: 15)" },
        { bytes ({ 0xFF }), "System Reset Message (Channel: 16)" },
        { bytes ({ 0xFA }), "MIDI Start (Channel: 11)" },
        { bytes ({ 0xFB }), "MIDI Continue (Channel: 12)" },
        { bytes ({ 0xFC }), "MIDI Stop (Channel: 13)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        // formatLine returns the message text alone, without the time stamp that logged lines
        // carry in the file.
        EXPECT_EQ (logger.formatLine (c.message, 0.0), juce::String (c.line));
    }
}

TEST_F (MidiLoggerTest, SongPositionWithoutItsDataBytesIsReportedAsInvalid)
{
    MidiLogger logger ("MidiTraffic.log");
    // A song position status with one data byte instead of two cannot be decoded, and the channel
    // suffix is still added.
    EXPECT_EQ (logger.formatLine (bytes ({ 0xF2, 0x0A }), 0.0), "Song Position Pointer (Invalid Size) (Channel: 3)");
}

// An empty name goes to logs/MidiTraffic.log under `work`, a bare name goes straight into `work`,
// and an absolute path is used as given. In the first and third cases the file exists once the
// constructor returns, with any missing folders made.
TEST_F (MidiLoggerTest, ResolvesItsPath)
{
    {
        MidiLogger logger ("");
        EXPECT_EQ (logger.logFile, work.getChildFile ("logs").getChildFile ("MidiTraffic.log"));
        EXPECT_TRUE (logger.logFile.existsAsFile());
    }
    {
        MidiLogger logger ("MidiTraffic.log");
        EXPECT_EQ (logger.logFile, work.getChildFile ("MidiTraffic.log"));
    }
    {
        const auto absolute = root.getChildFile ("a").getChildFile ("b").getChildFile ("t.log");
        MidiLogger logger (absolute.getFullPathName());
        EXPECT_EQ (logger.logFile, absolute);
        EXPECT_TRUE (absolute.existsAsFile());
    }
}

// Leaving the scope destroys the logger, which must write every queued line: the banner plus 52
// messages gives 53 lines.
TEST_F (MidiLoggerTest, WritesTheBannerThenOneTimeStampedLinePerMessageInOrder)
{
    const auto file = work.getChildFile ("MidiTraffic.log");
    {
        MidiLogger logger ("MidiTraffic.log");
        // Each status byte ORs in i % 16, so the channels run 1 to 16 and then start again.
        for (int i = 0; i < 50; ++i)
            logger.logMessage (bytes ({ 0x90 | (i % 16), i, 100 }), 0.0);
        logger.logMessage (clock (1.0), 1.0);
        logger.logMessage (bytes ({ 0xF0, 1, 2, 0xF7 }), 0.0);
    }

    const auto lines = readLines (file);
    ASSERT_EQ (lines.size(), 53);

    const std::regex banner (R"(=== Corvane Log Started: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d ===)");
    EXPECT_TRUE (std::regex_match (lines[0].toStdString(), banner)) << lines[0];

    // Group 1 captures the channel number, which is checked against the message that produced the
    // line.
    const std::regex line (R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} .* \(Channel: (\d+)\))");
    for (int i = 1; i < lines.size(); ++i)
    {
        std::smatch match;
        const auto text = lines[i].toStdString();
        ASSERT_TRUE (std::regex_match (text, match, line)) << text;

        if (i <= 50)
        {
            EXPECT_EQ (std::stoi (match[1]), (i - 1) % 16 + 1);
            EXPECT_TRUE (lines[i].contains ("Note On: " + juce::String (i - 1) + " ")) << text;
        }
    }

    // A single clock pulse is not enough to measure a tempo, and the clock's 0xF8 status gives
    // channel 9.
    EXPECT_TRUE (lines[51].contains ("MIDI Clock - Calculating... (Channel: 9)"));
    EXPECT_TRUE (lines[52].contains ("SysEx Message: Size=4 bytes (Channel: 1)"));
}

// The first part shows that the timer writes without being forced, and the second that destruction
// drains whatever is still queued, including lines logged while a write may be in progress.
TEST_F (MidiLoggerTest, TheTimerWritesWithinASecondAndDestructionLosesNothing)
{
    const auto file = work.getChildFile ("MidiTraffic.log");
    constexpr int total = 20000;
    {
        MidiLogger logger ("MidiTraffic.log");
        logger.logMessage (bytes ({ 0x90, 0, 1 }), 0.0);

        // The timer's writer gets the first line to the file without a destructor.
        ASSERT_TRUE (TestSupport::runMessageLoopUntil ([&]
        {
            // Two lines means the banner plus the first note.
            return readLines (file).size() == 2;
        },
        3000));

        // More lines while a writer may be running; the destructor must wait and finish them.
        for (int i = 1; i < total; ++i)
        {
            logger.logMessage (bytes ({ 0x90, i % 128, 1 }), 0.0);
            // Every 5000 messages, flushBuffer hands a batch over while the timer may also be
            // writing.
            if (i % 5000 == 0)
                logger.flushBuffer();
        }
    }

    const auto lines = readLines (file);
    ASSERT_EQ (lines.size(), total + 1);
    for (int i = 1; i <= total; ++i)
        ASSERT_TRUE (lines[i].contains ("Note On: " + juce::String ((i - 1) % 128) + " ")) << i;
}

// The timer runs at idleIntervalMs while nothing is queued, switches to writeDelayMs as soon as a
// line is logged, and switches back once the queue is empty. onLinesWritten is called only after
// the lines are in the file.
TEST_F (MidiLoggerTest, ALineIsWrittenAtTheNextShortTickAndTheFileIsThenSaidToHaveGrown)
{
    MidiLogger logger ("MidiTraffic.log");
    EXPECT_EQ (logger.getTimerInterval(), MidiLogger::idleIntervalMs) << "quiet: the timer only watches for problems";

    // Whoever is told finds the line already in the file.
    bool lineWasThere = false;
    int told = 0;
    logger.onLinesWritten = [&]
    {
        ++told;
        // The file is read inside the callback, so this checks the order: the line is in the file
        // before anyone is told.
        lineWasThere = logger.logFile.loadFileAsString().contains ("CC 7 Value: 99");
    };

    logger.logMessage (juce::MidiMessage::controllerEvent (1, 7, 99), 0.0);
    EXPECT_EQ (logger.getTimerInterval(), MidiLogger::writeDelayMs) << "a line brings the next write forward";

    ASSERT_TRUE (TestSupport::runMessageLoopUntil ([&]
    {
        return told > 0;
    },
    3000));
    EXPECT_TRUE (lineWasThere);

    // Nothing more to write: back to the quiet interval.
    EXPECT_TRUE (TestSupport::runMessageLoopUntil ([&]
    {
        return logger.getTimerInterval() == MidiLogger::idleIntervalMs;
    },
    3000));
}

// A new logger on an existing file renames the old file to MidiTraffic.1.log, unchanged, and
// starts the log again with only a banner.
TEST_F (MidiLoggerTest, ASecondLoggerOnTheSameFileKeepsTheFirstOnesLinesAsThePreviousLog)
{
    const auto file = work.getChildFile ("MidiTraffic.log");
    {
        MidiLogger first ("MidiTraffic.log");
        first.logMessage (bytes ({ 0x90, 60, 100 }), 0.0);
    }
    ASSERT_EQ (readLines (file).size(), 2);
    const auto firstRun = file.loadFileAsString();

    {
        MidiLogger second ("MidiTraffic.log");
        const auto lines = readLines (file);
        ASSERT_EQ (lines.size(), 1);
        EXPECT_TRUE (lines[0].startsWith ("=== Corvane Log Started: "));

        // The first run's traffic, byte for byte, one name further.
        EXPECT_EQ (work.getChildFile ("MidiTraffic.1.log").loadFileAsString(), firstRun);
    }
}

// Neither path can be opened, so the logger has no file and no timer running. Logging must still
// work: it queues nothing, and it still tracks the tempo.
TEST_F (MidiLoggerTest, AFolderThatCannotBeMadeOrWrittenLeavesALoggerWithoutAFileThatKeepsWorking)
{
    // A plain file where the folder should be: no folder can be made there, whoever runs this.
    const auto blocker = work.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));

    juce::Array<juce::File> paths { blocker.getChildFile ("MidiTraffic.log") };

    const auto locked = work.getChildFile ("locked");
    ASSERT_TRUE (locked.createDirectory());
    ASSERT_TRUE (locked.setReadOnly (true));
    // The read-only folder is tested only when the current user really cannot write there.
    if (! locked.hasWriteAccess()) // a privileged user writes anywhere
        paths.add (locked.getChildFile ("MidiTraffic.log"));

    for (const auto& path : paths)
    {
        SCOPED_TRACE (path.getFullPathName());
        MidiLogger logger (path.getFullPathName());
        EXPECT_FALSE (logger.hasOpenFile());
        EXPECT_FALSE (logger.isTimerRunning());

        for (int i = 0; i < 1000; ++i)
            logger.logMessage (clock (i / 48.0), i / 48.0);

        // Nothing could ever write them, so the lines are not kept; the tempo still works.
        EXPECT_EQ (logger.getNumPendingLines(), 0u);
        EXPECT_EQ (logger.getCurrentBPMString(), "MIDI Clock - BPM: 120.0");
        logger.flushBuffer();
        // Even a forced flush must not create anything at the path.
        EXPECT_FALSE (path.exists());
    }

    // Write access is restored so that the temporary folder can be removed afterwards.
    locked.setReadOnly (false);
}

TEST (TimestampFormat, WritesRealMillisecondsWithThreeDigits)
{
    const auto t = juce::Time (2026, 11, 12, 23, 52, 30, 7); // month is zero-based: December
    // The 7 ms are padded to three digits, giving "007".
    EXPECT_EQ (TimestampFormat::dateTimeMillis (t), "2026-12-12 23:52:30.007");
    EXPECT_EQ (TimestampFormat::timeMillis (t), "23:52:30.007");
    EXPECT_EQ (TimestampFormat::dateTimeMillis (juce::Time (2027, 0, 1, 0, 0, 0, 999)), "2027-01-01 00:00:00.999");
}

//==============================================================================
TEST_F (MidiLoggerTest, ClockAt120BpmGivesCalculatingThenTheTempo)
{
    MidiLogger logger ("MidiTraffic.log");

    // The first pulse only sets the reference time. The second arrives 1/48 s later: 60 / (24 ×
    // 1/48) = 120.
    logger.updateBPM (10.0);
    EXPECT_EQ (logger.getCurrentBPMString(), "MIDI Clock - Calculating...");

    logger.updateBPM (10.0 + 1.0 / 48.0);
    EXPECT_EQ (logger.getCurrentBPMString(), "MIDI Clock - BPM: 120.0");
}

TEST_F (MidiLoggerTest, TheTempoIsSmoothed)
{
    MidiLogger logger ("MidiTraffic.log");
    double t = 1.0;
    for (int i = 0; i < 10; ++i, t += 1.0 / 48.0)
        logger.updateBPM (t);
    EXPECT_EQ (logger.getCurrentBPMString(), "MIDI Clock - BPM: 120.0");

    // One pulse at 60 BPM: 0.1 * 60 + 0.9 * 120.
    t += 1.0 / 24.0 - 1.0 / 48.0;
    logger.updateBPM (t);
    EXPECT_EQ (logger.getCurrentBPMString(), "MIDI Clock - BPM: 114.0");
}

// A gap of zero, a negative gap or one of several seconds leaves the tempo unchanged. Only the
// long gap replaces the reference time, so the next pulse is measured from it.
TEST_F (MidiLoggerTest, IntervalsOutsideTheRangeOnlyMoveTheReference)
{
    MidiLogger logger ("MidiTraffic.log");
    logger.updateBPM (1.0);
    logger.updateBPM (1.0 + 1.0 / 48.0);
    ASSERT_EQ (logger.getCurrentBPMString(), "MIDI Clock - BPM: 120.0");

    const auto afterSteady = 1.0 + 1.0 / 48.0;

    // Same time stamp: ignored, reference unchanged in value.
    logger.updateBPM (afterSteady);
    EXPECT_EQ (logger.getCurrentBPMString(), "MIDI Clock - BPM: 120.0");

    // Three seconds of silence: nothing but the reference changes...
    logger.updateBPM (afterSteady + 3.0);
    EXPECT_EQ (logger.getCurrentBPMString(), "MIDI Clock - BPM: 120.0");

    // ...and the next pulse is measured from it (at 60 BPM here).
    logger.updateBPM (afterSteady + 3.0 + 1.0 / 24.0);
    EXPECT_EQ (logger.getCurrentBPMString(), "MIDI Clock - BPM: 114.0");

    // A clock running backwards is ignored too.
    logger.updateBPM (0.5);
    EXPECT_EQ (logger.getCurrentBPMString(), "MIDI Clock - BPM: 114.0");
}

// Clock messages passed to logMessage or to formatLine both feed the tempo measurement. After a
// Start, the text reads "Calculating BPM..." and the earlier 120 BPM is dropped. Measuring then
// begins again: the next pulse only sets a reference, and a pulse 1/96 s later gives 240 BPM.
TEST_F (MidiLoggerTest, StartResetsTheMeasurementAndClockFromTwoDevicesIsOneStream)
{
    MidiLogger logger ("MidiTraffic.log");
    logger.logMessage (clock (1.0), 1.0);
    logger.logMessage (clock (1.0 + 1.0 / 48.0), 1.0 + 1.0 / 48.0);
    ASSERT_EQ (logger.getCurrentBPMString(), "MIDI Clock - BPM: 120.0");

    EXPECT_EQ (logger.formatLine (bytes ({ 0xFA }), 2.0), "MIDI Start (Channel: 11)");
    EXPECT_EQ (logger.getCurrentBPMString(), "MIDI Clock - Calculating BPM...");

    EXPECT_EQ (logger.formatLine (clock (3.0), 3.0), "MIDI Clock - Calculating... (Channel: 9)");
    EXPECT_EQ (logger.formatLine (clock (3.0 + 1.0 / 96.0), 3.0 + 1.0 / 96.0), "MIDI Clock - BPM: 240.0 (Channel: 9)");
}

// After a Stop, forceBpmRecalculationState leaves the tempo measured before the Stop as the
// displayed text.
TEST_F (MidiLoggerTest, ReturningToTheCascadeViewClearsOnlyAPausedText)
{
    MidiLogger logger ("MidiTraffic.log");
    logger.updateBPM (1.0);
    logger.updateBPM (1.0 + 1.0 / 48.0);
    logger.formatLine (bytes ({ 0xFC }), 2.0);

    logger.forceBpmRecalculationState();
    EXPECT_EQ (logger.getCurrentBPMString(), "MIDI Clock - BPM: 120.0");
}
} // namespace
} // namespace Corvane

namespace Corvane
{
namespace
{
class MidiLoggerSafetyTest : public TestSupport::TempHomeTest
{
};

// 300000 lines keep the writer busy past the next timer tick, and the CC line logged after them
// must still reach the file with no further traffic to trigger a write.
TEST_F (MidiLoggerSafetyTest, ALineLoggedWhileTheWriterIsBusyStillArrivesWithinAboutASecond)
{
    MidiLogger logger ("busy.log");
    const auto note = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);

    // A large batch keeps the writer busy across the next tick.
    for (int i = 0; i < 300000; ++i)
        logger.logMessage (note, 0.0);
    logger.flushBuffer();
    logger.logMessage (juce::MidiMessage::controllerEvent (1, 7, 99), 0.0);

    EXPECT_TRUE (TestSupport::runMessageLoopUntil ([&]
    {
        return logger.logFile.loadFileAsString().contains ("CC 7 Value: 99");
    },
    4000))
    << "the last line reaches the file without any later traffic";
}

// Every write to /dev/full fails with ENOSPC, so the first write must set hasWriteFailed and
// report once, with the path in the message.
TEST_F (MidiLoggerSafetyTest, AFullDiskIsToldOnceAndStopsTheLog)
{
    if (! juce::File ("/dev/full").exists())
        GTEST_SKIP() << "no /dev/full here";

    MidiLogger logger ("/dev/full");
    juce::StringArray problems;
    logger.onWriteProblem = [&] (const juce::String& problem)
    {
        problems.add (problem);
    };

    logger.logMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    EXPECT_TRUE (TestSupport::runMessageLoopUntil ([&]
    {
        return ! problems.isEmpty();
    },
    4000));
    EXPECT_TRUE (logger.hasWriteFailed());

    logger.logMessage (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), 0.0);
    // Once the log has failed, new messages are dropped instead of queued.
    EXPECT_EQ (logger.getNumPendingLines(), 0u) << "nothing more is queued for a log that cannot be written";
    // The condition is never true, so this just runs the message loop for 1200 ms, which is enough
    // for further timer ticks that must not report the problem again.
    TestSupport::runMessageLoopUntil ([]
    {
        return false;
    },
    1200);
    EXPECT_EQ (problems.size(), 1);
    EXPECT_TRUE (problems[0].contains ("/dev/full"));
}
} // namespace
} // namespace Corvane

namespace Corvane
{
namespace
{
/** A file-size limit (as `ulimit -f` sets) stands for a disk with a little space left: a
    write that crosses it takes what fits and fails (EFBIG, once SIGXFSZ is ignored, as both
    programs do from their start). */
class MidiLoggerLimitTest : public TestSupport::TempHomeTest
{
protected:
    // Saves the current limit to restore later. SIGXFSZ is ignored because its default action ends
    // the process; ignored, a write past the limit fails with EFBIG instead.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &oldLimit), 0);
        oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    }

    void TearDown() override
    {
        ::setrlimit (RLIMIT_FSIZE, &oldLimit);
        std::signal (SIGXFSZ, oldHandler);
        TempHomeTest::TearDown();
    }

    // Only the soft limit changes; the saved hard limit is kept, so the soft limit can always be
    // raised back.
    bool limitFileSize (juce::int64 bytes)
    {
        auto limit = oldLimit;
        limit.rlim_cur = static_cast<rlim_t> (bytes);
        return ::setrlimit (RLIMIT_FSIZE, &limit) == 0;
    }

    rlimit oldLimit {};
    void (*oldHandler) (int) = SIG_DFL;
};

// One run of the test: how many lines are logged, and where the size limit falls in whole lines
// plus a partial line.
struct LimitCase
{
    const char* name;
    int linesLogged;
    int wholeLinesThatFit;
    // -1 stands for one byte less than a full line.
    int bytesOfTheNextLine; // how much of one more line would still fit
};

TEST_F (MidiLoggerLimitTest, AFullFileKeepsEveryWholeLineThatFitsThenStopsAndTellsOnce)
{
    const LimitCase cases[] = {
        { "no room after the banner", 50, 0, 0 },
        { "room for half a line", 50, 0, 20 },
        { "room for three lines exactly", 50, 3, 0 },
        { "room for three lines and all but a byte of the fourth", 50, 3, -1 },
        { "a flood written in several pieces, cut in the middle of one", 3000, 1700, 11 },
    };

    const auto note = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The limit is lifted before each logger is made, so that the banner is always written in
        // full.
        ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &oldLimit), 0);

        juce::StringArray problems;
        auto logger = std::make_unique<MidiLogger> ("limited.log");
        logger->onWriteProblem = [&] (const juce::String& problem)
        {
            problems.add (problem);
        };

        const auto bannerBytes = logger->logFile.getSize();
        // Every line here is the same note, so each one is the time stamp, a space, the text and a
        // newline.
        const auto lineBytes = static_cast<juce::int64> (TimestampFormat::dateTimeLength + 1 + logger->formatLine (note, 0.0).getNumBytesAsUTF8() + 1);
        const auto partial = c.bytesOfTheNextLine < 0 ? lineBytes - 1 : c.bytesOfTheNextLine;
        // For example, "three lines and all but a byte" sets the limit to banner + 3 × lineBytes +
        // (lineBytes - 1). The fourth line fails partway, and its partial bytes must not remain in
        // the file.
        ASSERT_TRUE (limitFileSize (bannerBytes + c.wholeLinesThatFit * lineBytes + partial));

        for (int i = 0; i < c.linesLogged; ++i)
            logger->logMessage (note, 0.0);
        // close writes everything still queued while the limit is in force.
        logger->close();
        ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &oldLimit), 0);

        EXPECT_TRUE (logger->hasWriteFailed());
        // The file must hold exactly the banner and the whole lines that fit, with any partial
        // line removed.
        EXPECT_EQ (logger->logFile.getSize(), bannerBytes + c.wholeLinesThatFit * lineBytes) << "whole lines only";

        juce::StringArray lines;
        lines.addLines (logger->logFile.loadFileAsString());
        lines.removeEmptyStrings();
        ASSERT_EQ (lines.size(), 1 + c.wholeLinesThatFit);
        EXPECT_TRUE (lines[0].startsWith ("=== Corvane Log Started: "));
        for (int i = 1; i < lines.size(); ++i)
            EXPECT_TRUE (lines[i].endsWith ("Note On: 60 (C4) Vel=100 Ch=1 (Channel: 1)")) << lines[i];

        ASSERT_EQ (problems.size(), 1) << "told once";
        EXPECT_TRUE (problems[0].contains (logger->logFile.getFullPathName()));
        EXPECT_TRUE (problems[0].contains (std::strerror (EFBIG))) << problems[0];

        // After the failure, a new message, an explicit reportProblemOnce and destruction must all
        // leave the single report as it is.
        logger->logMessage (note, 0.0);
        logger->reportProblemOnce();
        EXPECT_EQ (problems.size(), 1);
        logger.reset();
        EXPECT_EQ (problems.size(), 1);
    }
}

// The current working folder is deleted, so a relative name cannot be resolved to any file.
TEST_F (MidiLoggerLimitTest, AWorkingFolderThatWasDeletedGivesNoLogAndSaysWhy)
{
    const auto doomed = work.getChildFile ("doomed");
    ASSERT_TRUE (doomed.createDirectory().wasOk());
    ASSERT_TRUE (doomed.setAsCurrentWorkingDirectory());
    ASSERT_TRUE (doomed.deleteRecursively());

    juce::StringArray problems;
    MidiLogger logger ("MidiTraffic.log");
    logger.onWriteProblem = [&] (const juce::String& problem)
    {
        problems.add (problem);
    };
    EXPECT_FALSE (logger.hasOpenFile());
    EXPECT_FALSE (logger.logFile.exists());

    // Called twice, it must report the problem only once.
    logger.reportProblemOnce();
    logger.reportProblemOnce();
    ASSERT_EQ (problems.size(), 1);
    EXPECT_TRUE (problems[0].contains ("MidiTraffic.log"));
    EXPECT_TRUE (problems[0].contains ("working folder no longer exists")) << problems[0];
}
} // namespace
} // namespace Corvane
