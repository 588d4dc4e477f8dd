/*
 * Tests the decoder that turns one message, or a run of related messages, into a single described
 * meaning. Each case feeds a list of Steps through a MidiDecoder with expectSequence, which checks
 * for each message whether anything is said, its text, how many messages it was built from,
 * whether it replaces an earlier meaning, and its channel. State carries from one decode to the
 * next, so the order of steps in a case is what is under test: parameter selections, 14-bit pairs,
 * MPE zones, quarter-frame sets and per-device state all depend on what came before. Later tests
 * cover timecode, song position, the device limit and random bytes.
 */
#include "TestHelpers.h"

#include <midi/MidiDecoder.h>

#include <algorithm>

namespace Corvane
{
namespace
{
// Builds an event from device "Keys" at time 0 from plain ints, so cases can be written as brace
// lists; each int is narrowed to one byte.
MidiEvent event (const std::vector<int>& list, const juce::String& device = "Keys")
{
    std::vector<juce::uint8> raw;
    for (auto b : list)
        raw.push_back (static_cast<juce::uint8> (b));
    return MidiEvent::make (juce::MidiMessage (raw.data(), static_cast<int> (raw.size())), device, 0, 0);
}

/** One message of a sequence and what the decoder must say to it: nothing (text nullptr), or
    a text made of parts messages, replacing the meaning given at an earlier one or not. */
struct Step
{
    std::vector<int> bytes;
    // nullptr means the decoder must say nothing for this message; otherwise this is the exact
    // expected text.
    const char* text = nullptr;
    // The number of messages the meaning was built from; it defaults to 1, so a case writes it
    // only for meanings built from several messages.
    int parts = 1;
    bool replaces = false;
    // The decoder keeps separate state per device, so cases that interleave devices set this.
    const char* device = "Keys";
};

struct SequenceCase
{
    const char* name;
    std::vector<Step> steps;
};

// Decodes the steps in order on one decoder, so each expectation sees the state left by the steps
// before it.
void expectSequence (MidiDecoder& decoder, const std::vector<Step>& steps)
{
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const auto& step = steps[i];
        const auto e = event (step.bytes, step.device);
        // Traces the step index and its hex bytes, so a failure names the message that caused it.
        SCOPED_TRACE ("message " + std::to_string (i) + ": " + juce::String::toHexString (e.bytes(), e.size()).toStdString());

        const auto decoded = decoder.decode (e);
        if (step.text == nullptr)
        {
            // The streamed text is evaluated only when the check fails, and that happens only when
            // a value is present.
            EXPECT_FALSE (decoded.has_value()) << "said: " << decoded->text;
            continue;
        }

        // This is an ASSERT rather than an EXPECT because the checks below dereference decoded.
        ASSERT_TRUE (decoded.has_value()) << "expected: " << step.text;
        EXPECT_EQ (decoded->text, juce::String (step.text));
        EXPECT_EQ (decoded->partCount, step.parts);
        EXPECT_EQ (decoded->replacesPrevious, step.replaces);
        // The channel is 1-16 for channel messages and 0 for system ones: status 0xB3 gives 3 + 1
        // = 4, and 0xF8 gives 0.
        EXPECT_EQ (decoded->channel, e.status() < 0xF0 ? (e.status() & 0x0F) + 1 : 0);
    }
}

void runCases (const std::vector<SequenceCase>& cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets a fresh decoder, so no selection or pair from one case reaches the next.
        MidiDecoder decoder;
        expectSequence (decoder, c.steps);
    }
}

// Selecting RPN 0/0 (Pitch Bend Sensitivity) on channel 1: CC 101 = 0, CC 100 = 0.
const Step selectBendRange[] = { { { 0xB0, 101, 0 } }, { { 0xB0, 100, 0 } } };

// Puts the two silent selection steps in front, so a case lists only what follows them.
std::vector<Step> afterBendRangeSelection (std::initializer_list<Step> rest)
{
    std::vector<Step> steps (std::begin (selectBendRange), std::end (selectBendRange));
    steps.insert (steps.end(), rest);
    return steps;
}
} // namespace

// The part counts trace the messages a meaning uses: 101, 100 and 6 give 3, and adding LSB 38
// gives 4 and replaces the MSB's meaning. An LSB after an unrelated message stands alone with the
// default single part, but still adds its cents to the last MSB. An increment on a 14-bit value
// steps the LSB, so 50 cents becomes 51. Fine tuning shows the 14-bit scale: MSB 32 alone reads
// 32, and with LSB 0 it reads 32*128 = 4096, the same -50.0 cents.
TEST (MidiDecoder, RegisteredAndNonRegisteredParameters)
{
    // In the NRPN case, MSB 64 with LSB 0 reads 64*128 = 8192. After the switch to RPN 0/2, CC 98
    // alone reselects NRPN and keeps MSB 1, so its data entry counts 2 parts. The null selection
    // (127/127) and CC 121 both leave data entry and increment meaning nothing. An LSB sent just
    // before its MSB joins it without replacing anything; one separated from it by another
    // controller does not join.
    runCases ({
    { "MSB only: a 7-bit value at once",
    afterBendRangeSelection ({ { { 0xB0, 6, 2 }, "RPN 0/0 Pitch Bend Sensitivity = 2 semitones 0 cents", 3 } }) },
    { "MSB then LSB: the LSB completes the MSB's meaning",
    afterBendRangeSelection ({ { { 0xB0, 6, 12 }, "RPN 0/0 Pitch Bend Sensitivity = 12 semitones 0 cents", 3 },
    { { 0xB0, 38, 50 }, "RPN 0/0 Pitch Bend Sensitivity = 12 semitones 50 cents", 4, true } }) },
    { "an LSB after something else stands alone",
    afterBendRangeSelection ({ { { 0xB0, 6, 2 }, "RPN 0/0 Pitch Bend Sensitivity = 2 semitones 0 cents", 3 },
    { { 0x90, 60, 100 } },
    { { 0xB0, 38, 50 }, "RPN 0/0 Pitch Bend Sensitivity = 2 semitones 50 cents" } }) },
    { "increment and decrement step the last value",
    afterBendRangeSelection ({ { { 0xB0, 6, 2 }, "RPN 0/0 Pitch Bend Sensitivity = 2 semitones 0 cents", 3 },
    { { 0xB0, 96, 127 }, "RPN 0/0 Pitch Bend Sensitivity = 3 semitones 0 cents (increment)" },
    { { 0xB0, 97, 127 }, "RPN 0/0 Pitch Bend Sensitivity = 2 semitones 0 cents (decrement)" } }) },
    { "increment of a 14-bit value steps its LSB",
    afterBendRangeSelection ({ { { 0xB0, 6, 12 }, "RPN 0/0 Pitch Bend Sensitivity = 12 semitones 0 cents", 3 },
    { { 0xB0, 38, 50 }, "RPN 0/0 Pitch Bend Sensitivity = 12 semitones 50 cents", 4, true },
    { { 0xB0, 96, 0 }, "RPN 0/0 Pitch Bend Sensitivity = 12 semitones 51 cents (increment)" } }) },
    { "increment with no value yet",
    afterBendRangeSelection ({ { { 0xB0, 96, 127 }, "RPN 0/0 Pitch Bend Sensitivity Increment", 3 } }) },
    { "the null selection closes the parameter",
    afterBendRangeSelection ({ { { 0xB0, 6, 2 }, "RPN 0/0 Pitch Bend Sensitivity = 2 semitones 0 cents", 3 },
    { { 0xB0, 101, 127 } },
    { { 0xB0, 100, 127 } },
    { { 0xB0, 6, 5 } },
    { { 0xB0, 38, 0 } },
    { { 0xB0, 96, 127 } } }) },
    { "Reset All Controllers closes it too",
    afterBendRangeSelection ({ { { 0xB0, 121, 0 } }, { { 0xB0, 6, 5 } } }) },
    { "NRPN, then RPN without the null selection: the last selection wins",
    { { { 0xB0, 99, 1 } },
    { { 0xB0, 98, 35 } },
    { { 0xB0, 6, 64 }, "NRPN 1/35 = 64", 3 },
    { { 0xB0, 38, 0 }, "NRPN 1/35 = 8192", 4, true },
    { { 0xB0, 101, 0 } },
    { { 0xB0, 100, 2 } },
    { { 0xB0, 6, 64 }, "RPN 0/2 Coarse Tuning = 64 (+0 semitones)", 3 },
    { { 0xB0, 98, 36 } },
    { { 0xB0, 6, 1 }, "NRPN 1/36 = 1", 2 } } },
    { "an LSB right before its MSB belongs to it",
    { { { 0xB0, 99, 1 } },
    { { 0xB0, 98, 35 } },
    { { 0xB0, 38, 0 } },
    { { 0xB0, 6, 64 }, "NRPN 1/35 = 8192", 4 },
    { { 0xB0, 99, 2 } },
    { { 0xB0, 38, 5 } },
    { { 0xB0, 7, 100 } },
    { { 0xB0, 6, 64 }, "NRPN 2/35 = 64" } } },
    { "fine tuning, 7 and 14 bits",
    { { { 0xB3, 101, 0 } },
    { { 0xB3, 100, 1 } },
    { { 0xB3, 6, 32 }, "RPN 0/1 Fine Tuning = 32 (-50.0 cents)", 3 },
    { { 0xB3, 38, 0 }, "RPN 0/1 Fine Tuning = 4096 (-50.0 cents)", 4, true } } },
    { "a parameter selected on one channel is not selected on another",
    afterBendRangeSelection ({ { { 0xB1, 6, 2 } } }) },
    { "selection alone says nothing; data entry with no selection is a plain controller",
    { { { 0xB0, 6, 2 } }, { { 0xB0, 38, 2 } }, { { 0xB0, 101, 0 } }, { { 0xB0, 6, 2 } } } },
    });
}

// An MSB of 96 and an LSB of 57 combine as 96*128 + 57 = 12345. MSB 64 with LSB 0 gives 8192, and
// a later LSB of 1 alone gives 8193. Only the LSB completes a pair. An MSB with no pair, or an LSB
// on another channel or with no MSB before it, says nothing.
TEST (MidiDecoder, FourteenBitControllers)
{
    runCases ({
    { "MSB then its LSB: one 14-bit value in the MSB's place",
    { { { 0xB0, 7, 96 } }, { { 0xB0, 39, 57 }, "CC 7/39 Volume = 12345 (14-bit)", 2, true } } },
    { "a lone MSB is a plain controller",
    { { { 0xB2, 1, 64 } }, { { 0xB2, 2, 64 } }, { { 0xB2, 7, 100 } } } },
    { "an LSB whose MSB came on another channel, or never, is plain",
    { { { 0xB0, 1, 64 } }, { { 0xB1, 33, 10 } }, { { 0xB0, 35, 10 } } } },
    { "a later LSB alone changes the fine part",
    { { { 0xB0, 1, 64 } },
    { { 0xB0, 33, 0 }, "CC 1/33 Modulation Wheel = 8192 (14-bit)", 2, true },
    { { 0xB0, 33, 1 }, "CC 1/33 Modulation Wheel = 8193 (14-bit)" } } },
    { "an unnamed controller by its numbers",
    { { { 0xBF, 3, 1 } }, { { 0xBF, 35, 1 }, "CC 3/35 = 129 (14-bit)", 2, true } } },
    });
}

// Member counts map to channels: a lower zone mastered on channel 1 with 15 members covers 2-16,
// and an upper zone mastered on 16 with 3 members covers 13-15. Pitch bend is centred at 8192, so
// bytes 0,68 give 68*128 - 8192 = +512, and 127,127 give +8191. Expression names the note held on
// its member channel until that note's velocity-0 note-on. When the lower zone grows to 2-13,
// channel 13 leaves the upper zone. Once the lower zone is off, channel 13 says nothing while 14
// still belongs to the upper zone.
TEST (MidiDecoder, MpeZonesAndPerNoteExpression)
{
    // MPE configuration: RPN 0/6 on the zone's master channel, the MSB the member count.
    runCases ({
    { "lower zone with 15 members, then a note's expression on member channel 2",
    { { { 0xB0, 101, 0 } },
    { { 0xB0, 100, 6 } },
    { { 0xB0, 6, 15 }, "MPE Lower Zone: 15 member channels (2-16)", 3 },
    { { 0xE1, 0, 64 }, "MPE Ch 2 Pitch Bend = +0" },
    { { 0x91, 60, 100 } },
    { { 0xE1, 0, 68 }, "MPE Ch 2 Note C4 Pitch Bend = +512" },
    { { 0xD1, 64 }, "MPE Ch 2 Note C4 Pressure = 64" },
    { { 0xB1, 74, 90 }, "MPE Ch 2 Note C4 Timbre (CC 74) = 90" },
    { { 0x9F, 62, 100 } },
    { { 0xEF, 0, 0 }, "MPE Ch 16 Note D4 Pitch Bend = -8192" },
    { { 0x91, 60, 0 } },
    { { 0xE1, 127, 127 }, "MPE Ch 2 Pitch Bend = +8191" },
    { { 0xE0, 0, 68 } } } },
    { "upper zone, then the lower one shrinking it, then off",
    { { { 0xBF, 101, 0 } },
    { { 0xBF, 100, 6 } },
    { { 0xBF, 6, 3 }, "MPE Upper Zone: 3 member channels (13-15)", 3 },
    { { 0xB0, 101, 0 } },
    { { 0xB0, 100, 6 } },
    { { 0xB0, 6, 12 }, "MPE Lower Zone: 12 member channels (2-13)", 3 },
    { { 0xDC, 5 }, "MPE Ch 13 Pressure = 5" },
    { { 0xB0, 6, 0 }, "MPE Lower Zone off" },
    { { 0xDC, 5 } },
    { { 0xDD, 5 }, "MPE Ch 14 Pressure = 5" },
    { { 0xD1, 5 } } } },
    { "RPN 0/6 off a master channel only names itself",
    { { { 0xB4, 101, 0 } }, { { 0xB4, 100, 6 } }, { { 0xB4, 6, 3 }, "RPN 0/6 MPE Configuration = 3", 3 }, { { 0xD5, 5 } } } },
    });
}

// Each SysEx here is decoded alone as one part. Byte counts leave out F0 and F7 where present: the
// 11-byte message reads as 9 bytes. A message cut off before F7 is still read, a three-byte ID too
// short to complete is shown by its first byte, and F0 F7 is called empty.
TEST (MidiDecoder, SystemExclusive)
{
    runCases ({
    { "universal messages",
    { { { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 }, "Identity Request (device 7F)" },
    { { 0xF0, 0x7E, 0x10, 0x06, 0x02, 0x41, 0x1A, 0x02, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0xF7 },
    "Identity Reply (device 10): Roland, family 1A 02, model 05 00, version 01 00 00 00" },
    { { 0xF0, 0x7E, 0x00, 0x06, 0x02, 0x00, 0x20, 0x29, 0x13, 0x01, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0xF7 },
    "Identity Reply (device 00): Focusrite/Novation, family 13 01, model 00 00, version 00 01 02 03" },
    { { 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7 }, "GM System On (device 7F)" },
    { { 0xF0, 0x7E, 0x7F, 0x09, 0x02, 0xF7 }, "GM System Off (device 7F)" },
    { { 0xF0, 0x7E, 0x7F, 0x09, 0x03, 0xF7 }, "GM2 System On (device 7F)" },
    { { 0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x7F, 0x7F, 0xF7 }, "Master Volume = 16383 (device 7F)" },
    { { 0xF0, 0x7F, 0x7F, 0x04, 0x02, 0x00, 0x40, 0xF7 }, "Master Balance = +0 (device 7F)" },
    { { 0xF0, 0x7E, 0x7F, 0x08, 0x02, 0x00, 0xF7 }, "SysEx Universal Non-Real Time 5 bytes" } } },
    { "MIDI Machine Control",
    { { { 0xF0, 0x7F, 0x7F, 0x06, 0x01, 0xF7 }, "MMC Stop (device 7F)" },
    { { 0xF0, 0x7F, 0x7F, 0x06, 0x02, 0xF7 }, "MMC Play (device 7F)" },
    { { 0xF0, 0x7F, 0x01, 0x06, 0x03, 0xF7 }, "MMC Deferred Play (device 01)" },
    { { 0xF0, 0x7F, 0x7F, 0x06, 0x06, 0xF7 }, "MMC Record Strobe (device 7F)" },
    { { 0xF0, 0x7F, 0x7F, 0x06, 0x09, 0xF7 }, "MMC Pause (device 7F)" },
    { { 0xF0, 0x7F, 0x7F, 0x06, 0x44, 0x06, 0x01, 0x21, 0x02, 0x03, 0x04, 0x00, 0xF7 }, "MMC Locate 01:02:03:04 25 fps (device 7F)" },
    { { 0xF0, 0x7F, 0x7F, 0x06, 0x7C, 0xF7 }, "MMC Command 7C (device 7F)" } } },
    { "manufacturers by name or by their bytes",
    { { { 0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7 }, "SysEx Roland 9 bytes" },
    { { 0xF0, 0x00, 0x20, 0x32, 0x01, 0xF7 }, "SysEx Behringer 4 bytes" },
    { { 0xF0, 0x00, 0x7A, 0x12, 0x01, 0xF7 }, "SysEx [00 7A 12] 4 bytes" },
    { { 0xF0, 0x5D, 0x01, 0xF7 }, "SysEx [5D] 2 bytes" },
    { { 0xF0, 0x00, 0x20 }, "SysEx [00] 2 bytes" },
    { { 0xF0, 0xF7 }, "SysEx (empty)" } } },
    });
}

// The hours byte carries the rate in bits 5-6 above the hour, so 0x21 is rate 1 with hour 1, which
// reads as 25 fps. A full frame both says its text and sets the timecode text, which starts empty.
TEST (MidiDecoder, TimeCodeFullFrameAtEachRate)
{
    struct RateCase
    {
        int hoursByte;
        const char* time;
    };
    const RateCase cases[] = {
        { 0x01, "01:02:03:04 24 fps" },
        { 0x21, "01:02:03:04 25 fps" },
        { 0x41, "01:02:03:04 29.97 fps drop" },
        { 0x61, "01:02:03:04 30 fps" },
    };

    MidiDecoder decoder;
    EXPECT_TRUE (decoder.getTimecodeText().isEmpty());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.time);
        const auto decoded = decoder.decode (event ({ 0xF0, 0x7F, 0x7F, 0x01, 0x01, c.hoursByte, 0x02, 0x03, 0x04, 0xF7 }));
        ASSERT_TRUE (decoded.has_value());
        EXPECT_EQ (decoded->text, "MTC Full Frame " + juce::String (c.time) + " (device 7F)");
        EXPECT_EQ (decoder.getTimecodeText(), juce::String (c.time));
    }
}

namespace
{
/** The eight quarter frames of a time (pieces 0..7), rate as in the hours byte's bits 5-6. */
std::vector<std::vector<int>> quarterFrames (int hours, int minutes, int seconds, int frames, int rate)
{
    // Nibble 7 holds the hour's top bit in bit 0 and the rate in bits 1-2. So hours 1 at rate 1
    // gives 2, which is the high half of hours byte 0x21.
    const int nibbles[] = { frames & 15, frames >> 4, seconds & 15, seconds >> 4, minutes & 15, minutes >> 4, hours & 15, (hours >> 4) | rate << 1 };
    std::vector<std::vector<int>> messages;
    for (int piece = 0; piece < 8; ++piece)
        messages.push_back ({ 0xF1, piece << 4 | nibbles[piece] });
    return messages;
}
} // namespace

// A set of eight quarter frames spans two frames, so the running time is the encoded time plus two
// frames, or minus two when the pieces arrive in reverse. For example, 00:00:59:28 at the drop
// rate plus two is 00:01:00:00, which drop frame skips to 00:01:00:02, while at minute 10 frame 00
// is kept. At 24 fps, 01:02:03:00 minus two is 01:02:02:22.
TEST (MidiDecoder, QuarterFramesMakeTheRunningTime)
{
    struct QuarterFrameCase
    {
        const char* name;
        int hours, minutes, seconds, frames, rate;
        bool backward;
        const char* running;
    };
    const QuarterFrameCase cases[] = {
        { "forward: two frames later", 1, 2, 3, 4, 1, false, "01:02:03:06 25 fps" },
        { "frames carry into seconds, minutes, hours", 1, 59, 59, 23, 0, false, "02:00:00:01 24 fps" },
        { "a day wraps", 23, 59, 59, 29, 3, false, "00:00:00:01 30 fps" },
        { "drop frame skips frames 0 and 1 of a minute", 0, 0, 59, 28, 2, false, "00:01:00:02 29.97 fps drop" },
        { "but not of a tenth minute", 0, 9, 59, 28, 2, false, "00:10:00:00 29.97 fps drop" },
        { "backward: two frames earlier", 1, 2, 3, 4, 1, true, "01:02:03:02 25 fps (backward)" },
        { "backward across a second", 1, 2, 3, 0, 0, true, "01:02:02:22 24 fps (backward)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiDecoder decoder;
        auto messages = quarterFrames (c.hours, c.minutes, c.seconds, c.frames, c.rate);
        if (c.backward)
            std::reverse (messages.begin(), messages.end());

        std::vector<Step> steps;
        // Only the last piece completes the set, so the first seven must say nothing.
        for (size_t i = 0; i + 1 < messages.size(); ++i)
            steps.push_back ({ messages[i] });
        // The text is held in a named String so the pointer from toRawUTF8 stays valid until
        // expectSequence runs.
        const auto expected = juce::String ("MTC ") + c.running;
        // The eighth piece carries all 8 parts.
        steps.push_back ({ messages.back(), expected.toRawUTF8(), 8 });

        expectSequence (decoder, steps);
        EXPECT_EQ (decoder.getTimecodeText(), juce::String (c.running));
    }
}

TEST (MidiDecoder, QuarterFramesDecodeOncePerCompleteSet)
{
    MidiDecoder decoder;
    const auto first = quarterFrames (1, 2, 3, 4, 1);
    const auto second = quarterFrames (1, 2, 3, 6, 1);

    std::vector<Step> steps;
    // Half a set, then a jump: nothing until a whole set has come in order.
    for (int i = 0; i < 4; ++i)
        steps.push_back ({ first[static_cast<size_t> (i)] });
    // Pieces 0-3 followed by piece 0 again break the order, so the set counts only from this
    // second piece 0.
    for (size_t i = 0; i < 7; ++i)
        steps.push_back ({ first[i] });
    // The result is the encoded 01:02:03:04 plus two frames.
    steps.push_back ({ first[7], "MTC 01:02:03:06 25 fps", 8 });
    // The next set, with a clock among its pieces: its parts are the pieces since the clock.
    for (size_t i = 0; i < 7; ++i)
    {
        steps.push_back ({ second[i] });
        // The clock after piece 4 does not stop piece 7 from decoding 03:06 plus two, but only
        // pieces 5, 6 and 7 count as its 3 parts.
        if (i == 4)
            steps.push_back ({ { 0xF8 } });
    }
    steps.push_back ({ second[7], "MTC 01:02:03:08 25 fps", 3 });

    expectSequence (decoder, steps);
}

TEST (MidiDecoder, SongPosition)
{
    MidiDecoder decoder;
    // The text stays empty until a song position has been seen.
    EXPECT_TRUE (decoder.getSongPositionText().isEmpty());

    // 36 sixteenths: two bars of 16, then one beat of 4.
    expectSequence (decoder, { { { 0xF2, 36, 0 }, "Song Position 3.2.1 (4/4)" } });
    EXPECT_EQ (decoder.getSongPositionText(), "Bar 3 Beat 2 Sixteenth 1 (4/4)");

    // The largest value, 16383 sixteenths, is 1023 bars of 16 plus 15, which reads as bar 1024
    // beat 4 sixteenth 4. The short F2 after it says nothing and leaves the text as it was.
    expectSequence (decoder, { { { 0xF2, 0x7F, 0x7F }, "Song Position 1024.4.4 (4/4)" }, { { 0xF2, 1 } } });
    EXPECT_EQ (decoder.getSongPositionText(), "Bar 1024 Beat 4 Sixteenth 4 (4/4)");
}

// Two devices interleave on the same channel with different selections, so each device's RPN,
// NRPN, 14-bit and quarter-frame state must stay apart. A's LSB of 1 completes A's RPN, while B's
// CC 39 completes B's CC 7. The timecode text reports whichever device completed a set last.
TEST (MidiDecoder, DevicesInterleavedKeepSeparateState)
{
    MidiDecoder decoder;
    const auto framesA = quarterFrames (1, 2, 3, 4, 1);
    const auto framesB = quarterFrames (10, 0, 0, 0, 3);

    std::vector<Step> steps = {
        { { 0xB0, 101, 0 }, nullptr, 1, false, "A" },
        { { 0xB0, 99, 1 }, nullptr, 1, false, "B" },
        { { 0xB0, 100, 0 }, nullptr, 1, false, "A" },
        { { 0xB0, 98, 35 }, nullptr, 1, false, "B" },
        { { 0xB0, 6, 2 }, "RPN 0/0 Pitch Bend Sensitivity = 2 semitones 0 cents", 3, false, "A" },
        { { 0xB0, 7, 96 }, nullptr, 1, false, "B" },
        { { 0xB0, 38, 1 }, "RPN 0/0 Pitch Bend Sensitivity = 2 semitones 1 cent", 4, true, "A" },
        { { 0xB0, 39, 57 }, "CC 7/39 Volume = 12345 (14-bit)", 2, true, "B" },
        { { 0xB0, 6, 64 }, "NRPN 1/35 = 64", 1, false, "B" },
    };
    // Pieces alternate between the devices, and each device's eighth piece completes only its own
    // set.
    for (size_t i = 0; i < 8; ++i)
    {
        steps.push_back ({ framesA[i], i == 7 ? "MTC 01:02:03:06 25 fps" : nullptr, 8, false, "A" });
        steps.push_back ({ framesB[i], i == 7 ? "MTC 10:00:00:02 30 fps" : nullptr, 8, false, "B" });
    }

    expectSequence (decoder, steps);
    EXPECT_EQ (decoder.getNumDevices(), 2);
    EXPECT_EQ (decoder.getTimecodeText(), "10:00:00:02 30 fps");
}

TEST (MidiDecoder, KeepsStateForAtMostMaxDevicesDroppingTheLeastRecentlyUsed)
{
    MidiDecoder decoder;
    auto deviceName = [] (int i)
    {
        return "Device " + juce::String (i);
    };
    auto select = [&] (const juce::String& device)
    {
        decoder.decode (event ({ 0xB0, 101, 0 }, device));
        decoder.decode (event ({ 0xB0, 100, 0 }, device));
    };
    auto dataEntry = [&] (const juce::String& device)
    {
        return decoder.decode (event ({ 0xB0, 6, 2 }, device)).has_value();
    };

    // Each selection creates one device's state, filling the decoder up to its limit.
    for (int i = 0; i < MidiDecoder::maxDevices; ++i)
        select (deviceName (i));
    EXPECT_EQ (decoder.getNumDevices(), MidiDecoder::maxDevices);

    // Device 0 is used again, so device 1 is now the least recently used and makes room.
    decoder.decode (event ({ 0xF8 }, deviceName (0)));
    // Any message refreshes its device, so after device 0's clock the least recently used is
    // device 1, and the newcomer evicts it.
    select ("Newcomer");

    EXPECT_EQ (decoder.getNumDevices(), MidiDecoder::maxDevices);
    // Data entry says something only where the device's RPN selection survived.
    EXPECT_TRUE (dataEntry (deviceName (0)));
    EXPECT_TRUE (dataEntry ("Newcomer"));
    EXPECT_TRUE (dataEntry (deviceName (2)));
    EXPECT_FALSE (dataEntry (deviceName (1))) << "device 1's selection should have gone with it";

    // New devices beyond the limit keep evicting others, so the count never grows past maxDevices.
    for (int i = 0; i < 1000; ++i)
        decoder.decode (event ({ 0x90, 60, 1 }, "Flood " + juce::String (i)));
    EXPECT_EQ (decoder.getNumDevices(), MidiDecoder::maxDevices);

    // reset drops the state of every device.
    decoder.reset();
    EXPECT_EQ (decoder.getNumDevices(), 0);
}

TEST (MidiDecoder, AnyBytesAreSafe)
{
    // Every length of every status with random data, and data bytes with the top bit set:
    // nothing may read past the message or say something malformed.
    juce::Random random (20261213);
    MidiDecoder decoder;
    const juce::String devices[] = { "A", "B", "C" };

    for (int round = 0; round < 20000; ++round)
    {
        std::vector<int> bytes;
        // Every seventh round allows up to 40 bytes and the others up to 14, so long SysEx is
        // tried as well.
        const auto size = 1 + random.nextInt (round % 7 == 0 ? 40 : 14);
        bytes.push_back (0x80 + random.nextInt (128));
        for (int i = 1; i < size; ++i)
            bytes.push_back (random.nextInt (8) == 0 ? random.nextInt (256) : random.nextInt (128));
        if (bytes[0] == 0xF0 && random.nextBool())
            bytes.back() = 0xF7;

        const auto e = event (bytes, devices[random.nextInt (3)]);
        if (const auto decoded = decoder.decode (e))
        {
            SCOPED_TRACE (juce::String::toHexString (e.bytes(), e.size()).toStdString());
            EXPECT_TRUE (decoded->text.isNotEmpty());
            EXPECT_GE (decoded->partCount, 1);
            // A meaning can only span messages already decoded, and there are at most round + 1 of
            // them.
            EXPECT_LE (decoded->partCount, round + 1);
            EXPECT_TRUE (decoded->channel >= 0 && decoded->channel <= 16);
            // A replacement needs the earlier message plus this one, so it always has at least 2
            // parts.
            EXPECT_TRUE (! decoded->replacesPrevious || decoded->partCount > 1);
        }
    }
}
} // namespace Corvane
