/*
 * Tests the engine's C interface. Most of the tests cover a byte-capacity event buffer that holds
 * events of MIDI bytes, a 64-bit time and a device name, and returns them in write order. It is
 * checked for wrap-around, refusal when full, events too large for the read area, name cutting,
 * null arguments and a two-thread run. Later tests load a text model file into an analysis context
 * and read back the insights it reports, and one creates and destroys an engine. BufferPtr
 * releases buffers through destroy_shared_midi_buffer, and readEvent copies one event into an
 * Event.
 */
#include <gtest/gtest.h>
#include <midi_engine.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct BufferDeleter
{
    // Lets unique_ptr free a buffer through the engine's destroy function.
    void operator() (MidiEventBuffer* b) const { destroy_shared_midi_buffer (b); }
};
using BufferPtr = std::unique_ptr<MidiEventBuffer, BufferDeleter>;

struct Event
{
    std::vector<uint8_t> bytes;
    int64_t time = 0;
    std::string name;
};

bool writeEvent (MidiEventBuffer* b, const std::vector<uint8_t>& bytes, int64_t time, const char* name)
{
    return write_midi_event (b, bytes.data(), bytes.size(), time, name);
}

// size is in and out: on entry it is the read area's capacity (256 by default, at most the
// 1024-byte array), and on return it is the event's length. time starts at -1 so a read that
// leaves it unset shows up. The name area holds 255 characters plus a terminator.
bool readEvent (MidiEventBuffer* b, Event& out, size_t area = 256)
{
    uint8_t data[1024] = {};
    char name[256] = {};
    size_t size = area;
    int64_t time = -1;

    if (! read_midi_event (b, data, &size, &time, name, sizeof (name)))
        return false;

    out.bytes.assign (data, data + size);
    out.time = time;
    out.name = name;
    return true;
}

// Header + data + name, as documented for the buffer's capacity.
size_t costOf (size_t dataBytes, size_t nameBytes) { return 16 + dataBytes + nameBytes; }
} // namespace

TEST (EngineEventBuffer, ReturnsEventsInWriteOrderWithTheirTimesAndNames)
{
    // The capacity is 1 MiB. The three events include a one-byte clock message, a SysEx and an
    // empty name, and a fourth read fails once the buffer is empty.
    BufferPtr buffer (create_shared_midi_buffer (1 << 20));
    ASSERT_NE (buffer, nullptr);

    ASSERT_TRUE (writeEvent (buffer.get(), { 0x90, 60, 100 }, 1000, "Keys"));
    ASSERT_TRUE (writeEvent (buffer.get(), { 0xF8 }, 2000, "Clock Box"));
    ASSERT_TRUE (writeEvent (buffer.get(), { 0xF0, 1, 2, 3, 0xF7 }, 3000, ""));

    Event e;
    ASSERT_TRUE (readEvent (buffer.get(), e));
    EXPECT_EQ (e.bytes, (std::vector<uint8_t> { 0x90, 60, 100 }));
    EXPECT_EQ (e.time, 1000);
    EXPECT_EQ (e.name, "Keys");

    ASSERT_TRUE (readEvent (buffer.get(), e));
    EXPECT_EQ (e.bytes, (std::vector<uint8_t> { 0xF8 }));
    EXPECT_EQ (e.name, "Clock Box");

    ASSERT_TRUE (readEvent (buffer.get(), e));
    EXPECT_EQ (e.bytes.size(), 5u);
    EXPECT_EQ (e.time, 3000);
    EXPECT_EQ (e.name, "");

    EXPECT_FALSE (readEvent (buffer.get(), e));
}

TEST (EngineEventBuffer, WrapsAroundTheEndOfItsStorage)
{
    // Room for a little over two events: every write after the second crosses the end.
    const auto capacity = costOf (3, 4) * 2 + 5;
    // costOf (3, 4) is 23 bytes per "Pads" event, so the capacity is 51. With each event read back
    // at once, writes advance 23 bytes at a time, and the third, starting at 46, runs past byte
    // 51.
    BufferPtr buffer (create_shared_midi_buffer (capacity));
    ASSERT_NE (buffer, nullptr);

    for (int i = 0; i < 100; ++i)
    {
        const std::vector<uint8_t> bytes { 0x90, static_cast<uint8_t> (i), static_cast<uint8_t> (127 - i) };
        ASSERT_TRUE (writeEvent (buffer.get(), bytes, i, "Pads")) << i;

        Event e;
        ASSERT_TRUE (readEvent (buffer.get(), e)) << i;
        EXPECT_EQ (e.bytes, bytes);
        EXPECT_EQ (e.time, i);
        EXPECT_EQ (e.name, "Pads");
    }
}

TEST (EngineEventBuffer, RefusesAnEventThatDoesNotFitAndKeepsTheOthers)
{
    // costOf (3, 1) is 20, so 60 bytes hold exactly three events and the fourth is refused.
    // Reading back 2, 3, 5 shows that the refused note 4 was never stored and that order is kept.
    const auto capacity = costOf (3, 1) * 3;
    BufferPtr buffer (create_shared_midi_buffer (capacity));

    EXPECT_TRUE (writeEvent (buffer.get(), { 0x90, 1, 1 }, 1, "A"));
    EXPECT_TRUE (writeEvent (buffer.get(), { 0x90, 2, 1 }, 2, "A"));
    EXPECT_TRUE (writeEvent (buffer.get(), { 0x90, 3, 1 }, 3, "A"));
    EXPECT_FALSE (writeEvent (buffer.get(), { 0x90, 4, 1 }, 4, "A"));

    Event e;
    ASSERT_TRUE (readEvent (buffer.get(), e));
    EXPECT_EQ (e.bytes[1], 1);

    // One slot is free again.
    EXPECT_TRUE (writeEvent (buffer.get(), { 0x90, 5, 1 }, 5, "A"));

    std::vector<int> notes;
    while (readEvent (buffer.get(), e))
        notes.push_back (e.bytes[1]);
    EXPECT_EQ (notes, (std::vector<int> { 2, 3, 5 }));
}

// A 300-byte SysEx against a 256-byte area: the read fails and reports the needed 300 in size. The
// area, including 16 guard bytes past 256, is left untouched, and the event is discarded, so the
// next read returns "Small".
TEST (EngineEventBuffer, AnEventLargerThanTheReadAreaIsDroppedWithoutOverrunOrBlocking)
{
    BufferPtr buffer (create_shared_midi_buffer (1 << 16));

    std::vector<uint8_t> sysex (300, 0x11);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;

    ASSERT_TRUE (writeEvent (buffer.get(), sysex, 1, "Big"));
    ASSERT_TRUE (writeEvent (buffer.get(), { 0xF8 }, 2, "Small"));

    uint8_t area[256 + 16];
    std::memset (area, 0xAB, sizeof (area));
    size_t size = 256;
    int64_t time = 0;
    char name[256];

    EXPECT_FALSE (read_midi_event (buffer.get(), area, &size, &time, name, sizeof (name)));
    EXPECT_EQ (size, 300u);

    for (size_t i = 0; i < sizeof (area); ++i)
        ASSERT_EQ (area[i], 0xAB) << "byte " << i << " was written";

    Event e;
    ASSERT_TRUE (readEvent (buffer.get(), e));
    EXPECT_EQ (e.name, "Small");

    // With a large enough area the whole event comes back.
    ASSERT_TRUE (writeEvent (buffer.get(), sysex, 3, "Big"));
    ASSERT_TRUE (readEvent (buffer.get(), e, 1024));
    EXPECT_EQ (e.bytes, sysex);
}

// A 400-character name comes back as 255 characters, which fits a 256-byte area with its
// terminator.
TEST (EngineEventBuffer, LongNamesAreCutSafely)
{
    BufferPtr buffer (create_shared_midi_buffer (1 << 16));

    const std::string longName (400, 'x');
    ASSERT_TRUE (writeEvent (buffer.get(), { 0xF8 }, 1, longName.c_str()));

    Event e;
    ASSERT_TRUE (readEvent (buffer.get(), e));
    EXPECT_EQ (e.name, std::string (255, 'x'));

    // A small name area gets a terminated prefix and nothing beyond it.
    ASSERT_TRUE (writeEvent (buffer.get(), { 0xF8 }, 1, "Keyboard"));
    uint8_t data[256];
    size_t size = 256;
    int64_t time = 0;
    char name[16];
    std::memset (name, 'G', sizeof (name));
    // A name capacity of 5 gives four characters plus a terminator. Bytes 5 to 15 keep their 'G'
    // fill.
    ASSERT_TRUE (read_midi_event (buffer.get(), data, &size, &time, name, 5));
    EXPECT_STREQ (name, "Keyb");
    EXPECT_EQ (std::string (name + 5, 11), std::string (11, 'G')) << "bytes past the given capacity were written";

    // A cut never splits a UTF-8 character: 254 ASCII bytes then a two-byte 'é'.
    std::string accented (254, 'a');
    accented += "\xC3\xA9";
    // 254 'a' plus the two-byte é is 256 bytes. A cut at 255 would fall inside é, so the whole
    // character is dropped and 254 bytes remain.
    ASSERT_TRUE (writeEvent (buffer.get(), { 0xF8 }, 1, accented.c_str()));
    ASSERT_TRUE (readEvent (buffer.get(), e));
    EXPECT_EQ (e.name, std::string (254, 'a'));
}

// A null buffer refuses writes and reads, and a failed read sets size to 0. Destroying null does
// nothing. Null data, zero length and a null size pointer are refused, but a null name is
// accepted. A capacity of 0 creates no buffer.
TEST (EngineEventBuffer, NullHandlesAndArgumentsAreRefused)
{
    const uint8_t bytes[] = { 0x90, 60, 100 };
    uint8_t data[256];
    size_t size = 256;
    int64_t time = 0;
    char name[256];

    EXPECT_FALSE (write_midi_event (nullptr, bytes, 3, 0, "x"));
    EXPECT_FALSE (read_midi_event (nullptr, data, &size, &time, name, sizeof (name)));
    EXPECT_EQ (size, 0u);
    destroy_shared_midi_buffer (nullptr);

    BufferPtr buffer (create_shared_midi_buffer (4096));
    EXPECT_FALSE (write_midi_event (buffer.get(), nullptr, 3, 0, "x"));
    EXPECT_FALSE (write_midi_event (buffer.get(), bytes, 0, 0, "x"));
    EXPECT_TRUE (write_midi_event (buffer.get(), bytes, 3, 0, nullptr));
    EXPECT_FALSE (read_midi_event (buffer.get(), data, nullptr, &time, name, sizeof (name)));

    EXPECT_EQ (create_shared_midi_buffer (0), nullptr);
}

TEST (EngineEventBuffer, OneWriterAndOneReaderOnTwoThreadsLoseAndReorderNothing)
{
    // 4096 bytes hold far fewer than 200000 events, so the writer often finds the buffer full and
    // retries after yielding.
    BufferPtr buffer (create_shared_midi_buffer (4096));
    constexpr int count = 200000;

    std::thread writer ([&]
    {
        for (int i = 0; i < count; ++i)
        {
            // The low 14 bits of i are split across two data bytes of 7 bits each. For example, i
            // = 200 gives bytes 72 and 1, which rebuild to 72 | (1 << 7) = 200.
            const uint8_t bytes[] = { 0x90, static_cast<uint8_t> (i & 0x7F), static_cast<uint8_t> ((i >> 7) & 0x7F) };
            while (! write_midi_event (buffer.get(), bytes, 3, i, (i % 2) != 0 ? "odd" : "even"))
                std::this_thread::yield();
        }
    });

    int expected = 0;
    int mismatches = 0;
    while (expected < count)
    {
        uint8_t data[256];
        size_t size = 256;
        int64_t time = 0;
        char name[256];

        if (! read_midi_event (buffer.get(), data, &size, &time, name, sizeof (name)))
        {
            std::this_thread::yield();
            continue;
        }

        // Counts values above 16383 only modulo 0x3FFF + 1, so the value check uses expected &
        // 0x3FFF. The time carries the full i, and the name alternates with its parity.
        const auto value = data[1] | (data[2] << 7);
        if (time != expected || value != (expected & 0x3FFF) || std::string (name) != ((expected % 2) != 0 ? "odd" : "even"))
            ++mismatches;
        ++expected;
    }

    writer.join();
    EXPECT_EQ (mismatches, 0);
}

TEST (EngineAnalysisContext, ReportsNoModelWithoutAModelFile)
{
    // With no model loaded, every query reports nothing: a negative id for a missing path or a
    // null path, no insights, null descriptions and a failed unload. Processing messages,
    // including with a null context, must not fail.
    auto* context = create_ml_context();
    ASSERT_NE (context, nullptr);

    EXPECT_LT (load_model_ml (context, "models/does-not-exist.model"), 0);
    EXPECT_LT (load_model_ml (context, nullptr), 0);
    EXPECT_LE (get_num_insights (context, 0), 0);
    EXPECT_EQ (get_insight_description (context, 0, 0), nullptr);
    EXPECT_EQ (get_model_description (context, 0), nullptr);
    EXPECT_FALSE (unload_model (context, 0));

    const uint8_t note[] = { 0x90, 60, 100 };
    process_midi_message_ml (context, note, 3, "Keys");
    process_midi_message_ml (nullptr, note, 3, "Keys");

    destroy_ml_context (context);
    destroy_ml_context (nullptr);
    EXPECT_LT (load_model_ml (nullptr, "x"), 0);
}

TEST (EngineAnalysisContext, AModelFileNamesItselfAndReportsInsights)
{
    // The model file is a "corvane-model 1" header followed by key: value lines, and its analyses
    // list names velocity and range.
    const auto path = std::string (::testing::TempDir()) + "corvane-engine-test.model";
    {
        std::ofstream out (path);
        out << "corvane-model 1\n"
               "description: Velocity and range\n"
               "version: 2.0\n"
               "author: Corvane\n"
               "license: GPL-3.0-or-later\n"
               "analyses: velocity, range\n";
    }

    auto* context = create_ml_context();
    const auto id = load_model_ml (context, path.c_str());
    ASSERT_GE (id, 0);
    EXPECT_STREQ (get_model_description (context, id), "Velocity and range");
    EXPECT_STREQ (get_model_version (context, id), "2.0");
    EXPECT_STREQ (get_model_license (context, id), "GPL-3.0-or-later");

    // Insights exist only after messages: none are reported before any note is processed.
    EXPECT_EQ (get_num_insights (context, id), 0);

    const uint8_t low[] = { 0x90, 48, 50 };
    const uint8_t high[] = { 0x90, 72, 100 };
    process_midi_message_ml (context, low, 3, "Keys");
    process_midi_message_ml (context, high, 3, "Keys");

    // Velocities 50 and 100 average 75.0, which gives a score of 75 / 127. Notes 48 and 72 are
    // reported as C3 to C5, so note 60 is named C4. Velocity is type 1 and range is type 2, and
    // index 2 is past the end.
    ASSERT_EQ (get_num_insights (context, id), 2);
    EXPECT_STREQ (get_insight_description (context, id, 0), "Average velocity 75.0 over 2 notes");
    EXPECT_EQ (get_insight_type (context, id, 0), 1);
    EXPECT_NEAR (get_insight_score (context, id, 0), 75.0f / 127.0f, 1e-5);
    EXPECT_STREQ (get_insight_description (context, id, 1), "Played range C3 to C5");
    EXPECT_EQ (get_insight_type (context, id, 1), 2);
    EXPECT_EQ (get_insight_description (context, id, 2), nullptr);

    // Unload succeeds once. A second unload of the same id fails.
    EXPECT_TRUE (unload_model (context, id));
    EXPECT_FALSE (unload_model (context, id));
    destroy_ml_context (context);
    std::remove (path.c_str());
}

TEST (Engine, CreatesAndDestroysAnEngine)
{
    // Creating an engine must give a non-null handle, and destroying null does nothing.
    auto* engine = create_midi_engine();
    EXPECT_NE (engine, nullptr);
    destroy_midi_engine (engine);
    destroy_midi_engine (nullptr);
}
