/*
 * Tests SharedMidiBuffer, which stores MIDI messages with a microsecond timestamp and a device
 * name for a reader, counts every write, and drops some messages at random once the message rate
 * is above a threshold. The clock and the random source are injected as plain function pointers to
 * the globals below, so timestamps, the one-second rate window and every random draw are fixed by
 * the test. These globals persist across tests in this file, so each test resets the parts it
 * relies on.
 */
#include "TestHelpers.h"

#include <services/SharedMidiBuffer.h>

#include <deque>

namespace Corvane
{
namespace
{
// Fake clock in microseconds; tests advance it by hand to move past a one-second rate window.
juce::int64 fakeMicros = 1'000'000'000;
juce::int64 fakeClock() { return fakeMicros; }

std::deque<float> scriptedDraws;
int numDraws = 0;
// Returns the next scripted draw, or 0 once the script runs out, and counts every call so a test
// can check when the buffer asks for a number.
float scriptedRandom()
{
    ++numDraws;
    const auto r = scriptedDraws.empty() ? 0.0f : scriptedDraws.front();
    if (! scriptedDraws.empty())
        scriptedDraws.pop_front();
    return r;
}

// The note number wraps at 128, so any int index gives a valid note-on.
juce::MidiMessage note (int i) { return juce::MidiMessage::noteOn (1, i % 128, (juce::uint8) 100); }

TEST (SharedMidiBuffer, WithoutABufferNothingIsWrittenOrCounted)
{
    // With the largest possible size requested, the test expects no buffer at all; every write and
    // read then fails without being counted.
    SharedMidiBuffer buffer (std::numeric_limits<size_t>::max());
    ASSERT_FALSE (buffer.hasBuffer());
    EXPECT_FALSE (buffer.write (note (1), "Keys"));
    EXPECT_EQ (buffer.getMessageCount(), 0u);

    SharedMidiBuffer::MidiEvent event;
    EXPECT_FALSE (buffer.read (event));
}

TEST (SharedMidiBuffer, WritesWithTimeAndNameAndReadsBack)
{
    SharedMidiBuffer buffer (1024);
    buffer.setClock (&fakeClock);
    ASSERT_TRUE (buffer.write (note (60), "Keys \"1\""));

    SharedMidiBuffer::MidiEvent event;
    ASSERT_TRUE (buffer.read (event));
    EXPECT_EQ (event.data, (std::vector<juce::uint8> { 0x90, 60, 100 }));
    EXPECT_EQ (event.timestamp, fakeMicros);
    EXPECT_EQ (event.deviceName, "Keys \"1\"");
    // The single message has already been read, so a second read finds nothing.
    EXPECT_FALSE (buffer.read (event));
}

TEST (SharedMidiBuffer, AboveTheThresholdEveryTenthMessageIsAChanceToDrop)
{
    SharedMidiBuffer buffer (1024);
    buffer.setClock (&fakeClock);
    buffer.setRandomSource (&scriptedRandom);
    numDraws = 0;

    // 600 messages in one second: nothing is throttled while the rate is not known yet.
    for (int i = 0; i < 600; ++i)
        ASSERT_TRUE (buffer.write (note (i), "Keys"));
    // During the first window the rate is not known yet, so no numbers are drawn.
    EXPECT_EQ (numDraws, 0);

    SharedMidiBuffer::MidiEvent event;
    // Drains the buffer so the next 30 writes have room and their survivors can be listed on their
    // own.
    while (buffer.read (event))
    {}

    // The next second: at counts 0, 10, 20 a number is drawn; above the factor 0.5 drops it.
    fakeMicros += 1'100'000;
    scriptedDraws = { 0.9f, 0.1f, 0.6f };

    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE (buffer.write (note (i), "Keys")) << "a dropped message is reported as handled";

    EXPECT_EQ (buffer.getMessagesPerSecond(), 600u);
    EXPECT_EQ (numDraws, 3);
    // All 30 writes are counted, including the two that were dropped.
    EXPECT_EQ (buffer.getMessageCount(), 30u);

    std::vector<int> stored;
    while (buffer.read (event))
        stored.push_back (event.data[1]);

    std::vector<int> expected;
    for (int i = 0; i < 30; ++i)
        if (i != 0 && i != 20)
            expected.push_back (i);
    // The draw of 0.9 at message 0 and of 0.6 at message 20 are above 0.5, so those two messages
    // are dropped. The draw of 0.1 at message 10 keeps it, as are all messages with no draw.
    EXPECT_EQ (stored, expected);
}

TEST (SharedMidiBuffer, ConfiguringClampsTheFactorAndRestartsTheRate)
{
    SharedMidiBuffer buffer (1024);
    buffer.setClock (&fakeClock);

    buffer.configureThrottling (true, 500, 0.0f);
    // A factor of 0 is raised to 0.01, and a factor of 2 is lowered to 1.0.
    EXPECT_FLOAT_EQ (buffer.getThrottleFactor(), 0.01f);
    buffer.configureThrottling (true, 500, 2.0f);
    EXPECT_FLOAT_EQ (buffer.getThrottleFactor(), 1.0f);

    // At 1.0 nothing is dropped, whatever is drawn.
    buffer.setRandomSource (&scriptedRandom);
    for (int i = 0; i < 700; ++i)
        buffer.write (note (i), "Keys");
    fakeMicros += 1'100'000;
    scriptedDraws = { 0.99f, 0.99f };
    numDraws = 0;
    for (int i = 0; i < 20; ++i)
        buffer.write (note (i), "Keys");
    // The 20 writes draw at counts 0 and 10; 0.99 is not above 1.0, so nothing is dropped.
    EXPECT_EQ (numDraws, 2);

    buffer.configureThrottling (false, 800, 0.4f);
    EXPECT_FALSE (buffer.isThrottlingEnabled());
    EXPECT_EQ (buffer.getThrottleThreshold(), 800u);
    // Reconfiguring clears both the measured rate and the message count.
    EXPECT_EQ (buffer.getMessagesPerSecond(), 0u);
    EXPECT_EQ (buffer.getMessageCount(), 0u);

    // With throttling off the window never moves.
    fakeMicros += 5'000'000;
    buffer.write (note (1), "Keys");
    // Even 5 s later the rate stays 0, because the window only moves while throttling is on.
    EXPECT_EQ (buffer.getMessagesPerSecond(), 0u);
}

TEST (SharedMidiBuffer, AMessageTheEngineRefusesStillCounts)
{
    SharedMidiBuffer buffer (1024);
    buffer.configureThrottling (false, 500, 0.5f);

    int written = 0;
    // write is called before the bound is checked, so the loop stops at the first refused write,
    // and written counts the accepted ones.
    while (buffer.write (note (written), "Keys") && written < 1'000'000)
        ++written;

    ASSERT_LT (written, 1'000'000) << "the 1 MiB buffer fills up";
    const auto counted = buffer.getMessageCount();
    // The refused write is counted too, hence written + 1.
    EXPECT_EQ (counted, static_cast<juce::uint64> (written + 1));
    EXPECT_FALSE (buffer.write (note (1), "Keys"));
    EXPECT_EQ (buffer.getMessageCount(), counted + 1);
}
} // namespace
} // namespace Corvane
