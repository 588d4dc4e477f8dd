/*
 * Exercises SessionCapture, a bounded store of timestamped MIDI messages tagged by device name,
 * and the CaptureExport writers that turn it into a MIDI file, a replay script or a raw SysEx
 * file. The fixture fills one capture with five messages from three devices, starting at 100 s.
 * The export tests read the written output back and compare it with that capture. The
 * bounded-capture tests build their own small captures to check which messages survive when the
 * message count or the byte limit is reached, and that dropped messages are counted.
 */
#include "TestHelpers.h"

#include <ReplayScript.h>
#include <services/CaptureExport.h>

namespace Corvane
{
namespace
{
// Builds a message from literal bytes with a timestamp in seconds, so each test can state exact
// status and data bytes; each value is narrowed to a byte, so it must lie in 0 to 255.
juce::MidiMessage at (double seconds, std::initializer_list<int> bytes)
{
    std::vector<juce::uint8> raw;
    for (auto b : bytes)
        raw.push_back (static_cast<juce::uint8> (b));
    return juce::MidiMessage (raw.data(), static_cast<int> (raw.size()), seconds);
}

// Gives space-separated lowercase hex of the raw bytes, the form the export expectations below are
// written in; a note-on for key 60 at velocity 100 reads as "90 3c 64".
juce::String hexOf (const juce::MidiMessage& m)
{
    return juce::String::toHexString (m.getRawData(), m.getRawDataSize());
}

class SessionCaptureTest : public TestSupport::TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // Two devices, interleaved, a SysEx and clock; the session starts at 100 s.
        capture.add (at (100.000, { 0x90, 60, 100 }), "Keys");
        // A one-byte clock message 0.4 ms after the first; the MIDI file test expects it to be
        // left out, while the script test expects it kept with a time of 0 ms.
        capture.add (at (100.0004, { 0xF8 }), "Clock Box");
        // The quotes in the name check that a device name survives escaping, both as a MIDI track
        // name and in the script.
        capture.add (at (100.0106, { 0xB1, 7, 90 }), "Pads \"Live\"");
        // A SysEx framed by F0 and F7, 250.3 ms into the session; the MIDI file and the .syx
        // export must both keep it byte for byte.
        capture.add (at (100.2503, { 0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7 }), "Keys");
        capture.add (at (101.5, { 0x80, 60, 0 }), "Keys");
    }

    // Default-sized capture; the script test shows that all five messages from SetUp are kept.
    SessionCapture capture;
};

TEST_F (SessionCaptureTest, KeepsTheNewestWhenFull)
{
    // Room for three messages, so of the eight added the first five are dropped and counted.
    SessionCapture small (3);
    for (int i = 0; i < 8; ++i)
        small.add (at (i, { 0x90, 60 + i, 100 }), i % 2 == 0 ? "A" : "B");

    EXPECT_EQ (small.size(), 3u);
    EXPECT_EQ (small.getNumDropped(), 5u);

    std::vector<int> notes;
    small.forEach ([&] (const juce::MidiMessage& m, int device)
    {
        notes.push_back (m.getNoteNumber());
        // Even i gives device "A" and the even note 60 + i, so a note's parity tells which name
        // each kept message must still map to.
        EXPECT_EQ (small.getDeviceNames()[device], m.getNoteNumber() % 2 == 0 ? "A" : "B");
    });
    // Notes 65 to 67 come from i = 5 to 7, the last three added.
    EXPECT_EQ (notes, (std::vector<int> { 65, 66, 67 })) << "oldest first";
}

TEST_F (SessionCaptureTest, AFullCaptureFreesTheSysExItDrops)
{
    // SysEx too long to be kept inside a message, over and over into a full capture: the
    // leak checker of the sanitizer build finds any that is dropped and not freed.
    SessionCapture small (2);
    // Six 11-byte SysEx messages go into room for two; byte 5 carries i, so the survivors can be
    // told apart.
    for (int i = 0; i < 6; ++i)
        small.add (at (i, { 0xF0, 0x7E, 0x7F, 0x06, 0x01, i, 0x00, 0x00, 0x00, 0x00, 0xF7 }), "Keys");

    std::vector<int> kept;
    small.forEach ([&] (const juce::MidiMessage& m, int)
    {
        // ASSERT inside the lambda returns only from the lambda, but it still fails the test.
        ASSERT_EQ (m.getRawDataSize(), 11);
        kept.push_back (m.getRawData()[5]);
    });
    // Only i = 4 and i = 5 remain.
    EXPECT_EQ (kept, (std::vector<int> { 4, 5 }));
}

TEST_F (SessionCaptureTest, LongMessagesAreBoundedInBytesTooAndTheNewestIsAlwaysKept)
{
    // Room for 100 messages, and 1,000 bytes of SysEx.
    SessionCapture small (100, 1000);
    // Makes a SysEx of the given size whose inner bytes all equal tag, so byte 1 identifies the
    // message.
    auto sysEx = [] (int size, int tag)
    {
        std::vector<juce::uint8> raw (static_cast<size_t> (size), static_cast<juce::uint8> (tag));
        raw.front() = 0xF0;
        raw.back() = 0xF7;
        return juce::MidiMessage (raw.data(), size, 0.0);
    };
    // Lists byte 1 of each kept message, oldest first: the tag of a SysEx, or the note number of a
    // note-on.
    auto kept = [&small]
    {
        std::vector<int> tags;
        small.forEach ([&] (const juce::MidiMessage& m, int)
        {
            tags.push_back (m.getRawData()[1]);
        });
        return tags;
    };

    small.add (at (0, { 0x90, 1, 100 }), "Keys");
    for (int tag = 2; tag <= 4; ++tag)
        small.add (sysEx (400, tag), "Keys");
    // Trace: the third 400-byte SysEx brings the long bytes to 1,200, over the 1,000 bound. The
    // oldest messages go, first the note and then tag 2, until 800 bytes remain.
    EXPECT_EQ (kept(), (std::vector<int> { 3, 4 })) << "the note and the first SysEx made room";
    EXPECT_EQ (small.getLongBytes(), 800u);
    EXPECT_EQ (small.getNumDropped(), 2u);

    // One longer than the whole bound is kept alone, and makes room for what comes after it.
    small.add (sysEx (5000, 5), "Keys");
    // The 5,000-byte SysEx pushes out both earlier SysEx and stays as the only message, even
    // though it alone is over the bound.
    EXPECT_EQ (kept(), (std::vector<int> { 5 }));
    for (int note = 10; note < 60; ++note)
        small.add (at (0, { 0x90, note, 100 }), "Keys");

    // Emptied, the capture grows on to its full count.
    std::vector<int> notes;
    for (int note = 10; note < 60; ++note)
        notes.push_back (note);
    // After the 50 notes the large SysEx is gone as well, so only notes 10 to 59 remain.
    EXPECT_EQ (kept(), notes);
    for (int note = 60; note < 200; ++note)
        small.add (at (0, { 0x90, note % 128, 100 }), "Keys");
    // 190 notes have been added in all (10 to 199) into room for 100, so the kept notes are 100 to
    // 199. With no SysEx left, the long byte count is zero.
    EXPECT_EQ (small.size(), 100u);
    EXPECT_EQ (small.getLongBytes(), 0u);
    EXPECT_EQ (kept().front(), 100);
}

TEST_F (SessionCaptureTest, AMidiFileHasOneNamedTrackPerDeviceWithTheBytesInOrderAndTime)
{
    const auto file = work.getChildFile ("session.mid");
    // writeMidiFile returns a juce::Result; the file is then read back with JUCE's own MidiFile
    // reader rather than compared byte for byte.
    ASSERT_TRUE (CaptureExport::writeMidiFile (capture, file).wasOk());

    juce::FileInputStream in (file);
    juce::MidiFile midi;
    int format = -1;
    ASSERT_TRUE (midi.readFrom (in, true, &format));
    // Format 1 is the multi-track form, with all tracks played together.
    EXPECT_EQ (format, 1);
    // Converts ticks to seconds, so event times can be compared with the capture times minus the
    // 100 s session start.
    midi.convertTimestampTicksToSeconds();
    ASSERT_EQ (midi.getNumTracks(), 4) << "tempo track and three devices";

    struct Expected
    {
        const char* name;
        std::vector<std::pair<double, juce::String>> events;
    };
    const Expected expected[] = {
        { "Keys", { { 0.0, "90 3c 64" }, { 0.2503, "f0 43 10 4c 00 00 7e 00 f7" }, { 1.5, "80 3c 00" } } },
        { "Clock Box", {} }, // clock has no place in a MIDI file
        { "Pads \"Live\"", { { 0.0106, "b1 07 5a" } } },
    };

    for (int t = 0; t < 3; ++t)
    {
        // Track 0 is the tempo track, so device t is on track t + 1, with devices in order of
        // first appearance.
        const auto& track = *midi.getTrack (t + 1);
        juce::String name;
        std::vector<std::pair<double, juce::String>> events;
        for (const auto* e : track)
        {
            if (e->message.isTrackNameEvent())
                name = e->message.getTextFromTextMetaEvent();
            else if (! e->message.isMetaEvent())
                events.emplace_back (e->message.getTimeStamp(), hexOf (e->message));
        }

        EXPECT_EQ (name, expected[t].name);
        ASSERT_EQ (events.size(), expected[t].events.size()) << name;
        for (size_t i = 0; i < events.size(); ++i)
        {
            EXPECT_EQ (events[i].second, expected[t].events[i].second) << name;
            // A 1 ms tolerance allows for tick rounding in the file.
            EXPECT_NEAR (events[i].first, expected[t].events[i].first, 0.001) << name;
        }
    }
}

TEST_F (SessionCaptureTest, AScriptParsesBackToTheSameDevicesMessagesAndTimes)
{
    juce::String error;
    // Round trip: the script text made from the capture is parsed by the same ReplayScript parser
    // that replay uses.
    const auto script = ReplayScript::parse (CaptureExport::toScript (capture), error);
    ASSERT_TRUE (script.has_value()) << error;

    ASSERT_EQ (script->devices.size(), 3u);
    // Devices are numbered in order of first appearance: Keys, Clock Box, then the quoted pad
    // name.
    EXPECT_EQ (script->devices[2].name, "Pads \"Live\"");

    std::vector<juce::String> original, replayed;
    capture.forEach ([&] (const juce::MidiMessage& m, int device)
    {
        original.push_back (capture.getDeviceNames()[device] + ": " + hexOf (m));
    });
    for (const auto& c : script->commands)
        replayed.push_back (c.deviceName + ": " + hexOf (c.message));
    EXPECT_EQ (replayed, original);

    // Times are whole milliseconds from the session start, rounded to the nearest: 0.4 ms gives 0,
    // 10.6 ms gives 11, and 250.3 ms gives 250.
    const juce::int64 times[] = { 0, 0, 11, 250, 1500 };
    for (size_t i = 0; i < script->commands.size(); ++i)
        EXPECT_EQ (script->commands[i].timeMs, times[i]);
}

TEST_F (SessionCaptureTest, SysExFilesHoldEverySysExWholeAndFailuresLeaveNoFile)
{
    // A second SysEx from another device, so the .syx file must hold both, in time order.
    capture.add (at (102.0, { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 }), "Pads \"Live\"");
    const auto file = work.getChildFile ("dump.syx");
    ASSERT_TRUE (CaptureExport::writeSysEx (capture, file).wasOk());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (juce::String::toHexString (bytes.getData(), static_cast<int> (bytes.getSize())),
    "f0 43 10 4c 00 00 7e 00 f7 f0 7e 7f 06 01 f7");

    // Nothing to write, or nowhere to write it: an error, and no file.
    SessionCapture noSysEx;
    noSysEx.add (at (0, { 0x90, 1, 1 }), "Keys");
    const auto none = work.getChildFile ("none.syx");
    // A capture without any SysEx is an error for writeSysEx, and no empty file is left behind.
    EXPECT_TRUE (CaptureExport::writeSysEx (noSysEx, none).failed());
    EXPECT_FALSE (none.exists());

    const auto nowhere = work.getChildFile ("missing-folder").getChildFile ("x.mid");
    const auto result = CaptureExport::writeMidiFile (capture, nowhere);
    EXPECT_TRUE (result.failed());
    // A missing parent folder is not created; the error message names the problem instead.
    EXPECT_TRUE (result.getErrorMessage().contains ("does not exist"));

    // An existing file is replaced whole, never left half-written.
    ASSERT_TRUE (file.replaceWithText ("old"));
    // Overwrites the .syx file with a script. The header counts the five fixture messages plus the
    // SysEx added above, six in all.
    ASSERT_TRUE (CaptureExport::writeScript (capture, file).wasOk());
    EXPECT_TRUE (file.loadFileAsString().startsWith ("# Corvane capture: 6 messages\n"));
}
} // namespace
} // namespace Corvane
