/*
 * Tests StandardMidiFileReader on hand-built Standard MIDI Files, assembled by header, track and
 * bigEndian. Each malformed file must be refused with a message naming the header, the file or a
 * track, plus the byte offset of the fault. ReplayScript::fromMidiFile must refuse the same files
 * with the reader's message after a fixed prefix. played reduces an accepted file to one "device,
 * hex bytes and time" line per command for exact comparison.
 */
#include <gtest/gtest.h>

#include <ReplayScript.h>
#include <StandardMidiFileReader.h>

namespace Corvane
{
namespace
{
// Writes the low `bytes` bytes of value most significant first, as the file format stores numbers:
// 6 over 4 bytes gives 00 00 00 06.
std::string bigEndian (juce::uint32 value, int bytes)
{
    std::string out;
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char> ((value >> (8 * i)) & 0xFF);
    return out;
}

// The tag, a length of 6, then format, track count and division at two bytes each, 14 bytes in
// all. The default division of 96 is ticks per quarter note.
std::string header (int format, int tracks, int division = 96)
{
    return "MThd" + bigEndian (6, 4) + bigEndian (static_cast<juce::uint32> (format), 2) + bigEndian (static_cast<juce::uint32> (tracks), 2)
           + bigEndian (static_cast<juce::uint32> (division), 2);
}

// The tag and a 4-byte body length, 8 bytes ahead of the body.
std::string track (const std::string& body)
{
    return "MTrk" + bigEndian (static_cast<juce::uint32> (body.size()), 4) + body;
}

// Delta 0 and the End of Track meta event, whose length is 0.
const std::string endOfTrack ("\x00\xFF\x2F\x00", 4);
// Delta 0 and a three-byte channel message, 4 bytes that later offsets count on.
const std::string noteOn ("\x00\x90\x3C\x40", 4);

// Bytes count from the file's start: the header is 14 bytes, a track's header 8 more, so the
// first track's events start at byte 22.
struct BadFile
{
    const char* what;
    std::string bytes;
    const char* error;
};

TEST (StandardMidiFileReader, RefusesAMalformedFileNamingTheProblemTrackAndOffset)
{
    // Offsets traced: format sits at 8 and division at 8 + 2 + 2 = 12. Track 1's body of noteOn
    // and endOfTrack ends at 30, so track 2's header fills 30 to 37 and its stray data byte lands
    // at 39. In the SysEx case, after noteOn (22 to 25) come delta 26, F0 27, length 28, 7E 29, F7
    // 30 and delta 31, putting 3E at 32. Running status carries neither into a new track nor past
    // a SysEx or system common message.
    const BadFile cases[] = {
        { "division 0", header (1, 1, 0) + track (noteOn + endOfTrack), "header, byte offset 12: division 0" },
        { "delta time of 5 bytes", header (0, 1) + track (std::string ("\x80\x80\x80\x80\x00\x90\x3C\x40", 8) + endOfTrack),
        "track 1, byte offset 22: a variable-length number longer than 4 bytes" },
        { "meta length past the chunk", header (0, 1) + track (std::string ("\x00\xFF\x03\x10Keys", 8)),
        "track 1, byte offset 23: a meta event of 16 bytes runs past the end of the track" },
        { "running status with no status byte", header (0, 1) + track (std::string ("\x00\x3C\x40", 3) + endOfTrack),
        "track 1, byte offset 23: data byte 0x3C with no status byte before it" },
        { "running status carried into the next track", header (1, 2) + track (noteOn + endOfTrack) + track (std::string ("\x00\x3E\x40", 3) + endOfTrack),
        "track 2, byte offset 39: data byte 0x3E with no status byte before it" },
        { "running status after a SysEx", header (0, 1) + track (noteOn + std::string ("\x00\xF0\x02\x7E\xF7\x00\x3E\x40", 8) + endOfTrack),
        "track 1, byte offset 32: data byte 0x3E with no status byte before it" },
        { "bytes after the End of Track", header (0, 1) + track (noteOn + endOfTrack + std::string ("\x00\x00", 2)),
        "track 1, byte offset 30: 2 bytes after the End of Track event" },
        { "SysEx longer than the file", header (0, 1) + track (std::string ("\x00\xF0\x7F\x01\x02", 5)),
        "track 1, byte offset 23: a SysEx of 127 bytes runs past the end of the track" },
        { "SysEx without F7 inside its length", header (0, 1) + track (std::string ("\x00\xF0\x02\x7E\x01", 5) + noteOn + std::string ("\xF7", 1) + endOfTrack),
        "track 1, byte offset 23: a SysEx without its closing F7 inside its length" },
        { "SysEx with a status byte inside", header (0, 1) + track (std::string ("\x00\xF0\x03\x7E\x90\xF7", 6) + endOfTrack),
        "track 1, byte offset 23: byte 0x90 inside a SysEx" },
        { "no End of Track", header (0, 1) + track (noteOn), "track 1, byte offset 26: the track has no End of Track event" },
        { "message cut off", header (0, 1) + track (std::string ("\x00\x90\x3C", 3)), "track 1, byte offset 23: a channel message cut off" },
        { "data byte that is a status", header (0, 1) + track (std::string ("\x00\x90\x3C\x80", 4) + endOfTrack),
        "track 1, byte offset 25: byte 0x80 where a data byte of status 0x90 belongs" },
        { "real-time in a track", header (0, 1) + track (std::string ("\x00\xF8", 2) + endOfTrack),
        "track 1, byte offset 23: status byte 0xF8 does not belong in a track" },
        { "undefined status in a track", header (0, 1) + track (std::string ("\x00\xF4", 2) + endOfTrack),
        "track 1, byte offset 23: status byte 0xF4 does not belong in a track" },
        { "running status after a system common message", header (0, 1) + track (noteOn + std::string ("\x00\xF6\x00\x3E\x40", 5) + endOfTrack),
        "track 1, byte offset 29: data byte 0x3E with no status byte before it" },
        { "fewer tracks than announced", header (1, 2) + track (noteOn + endOfTrack), "file, byte offset 30: the header announces 2 tracks, the file holds 1" },
        { "more tracks than announced", header (0, 1) + track (noteOn + endOfTrack) + track (endOfTrack),
        "file, byte offset 30: more track chunks than the 1 the header announces" },
        { "chunk past the end of the file", header (0, 1) + "MTrk" + bigEndian (256, 4) + noteOn + endOfTrack,
        "file, byte offset 14: a chunk of 256 bytes runs past the end of the file (8 bytes left)" },
        { "a piece of a chunk at the end", header (0, 1) + track (noteOn + endOfTrack) + "MTr", "file, byte offset 30: 3 bytes after the last chunk" },
        { "format 3", header (3, 1) + track (noteOn + endOfTrack), "header, byte offset 8: format 3" },
        { "SMPTE at 23 frames", header (0, 1, 0xE928) + track (noteOn + endOfTrack), "header, byte offset 12: a SMPTE division of 23 frames" },
        { "header cut off", "MThd" + bigEndian (6, 4) + "\x00", "header, byte offset 0: no complete MThd header" },
        { "tempo of 2 bytes", header (0, 1) + track (std::string ("\x00\xFF\x51\x02\x07\xA1", 6) + noteOn + endOfTrack),
        "track 1, byte offset 23: a Set Tempo event of 2 bytes, not 3" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String error;
        EXPECT_FALSE (StandardMidiFileReader::read (c.bytes.data(), c.bytes.size(), error).has_value());
        EXPECT_TRUE (error.startsWith (c.error)) << error;

        // The replay tool says the same, after what the file is not.
        juce::String replayError;
        // The replay tool's message must equal the reader's in full, after its prefix.
        EXPECT_FALSE (ReplayScript::fromMidiFile (c.bytes.data(), c.bytes.size(), 1.0, replayError).has_value());
        EXPECT_EQ (replayError, "not a valid Standard MIDI File: " + error);
    }
}

/** Each played message of a script as "<device> <hex bytes> @<ms>". */
juce::StringArray played (const std::string& bytes)
{
    juce::String error;
    const auto script = ReplayScript::fromMidiFile (bytes.data(), bytes.size(), 1.0, error);
    EXPECT_TRUE (script.has_value()) << error;
    juce::StringArray lines;
    if (script)
        for (const auto& c : script->commands)
            lines.add (c.deviceName + " " + juce::String::toHexString (c.message.getRawData(), c.message.getRawDataSize()) + " @"
                       + juce::String (c.timeMs));
    return lines;
}

TEST (StandardMidiFileReader, PlaysExactlyTheEventsInTheFile)
{
    const struct
    {
        const char* what;
        std::string bytes;
        juce::StringArray expected;
    } cases[] = {
        // Two Note Ons on one key, by running status: no Note Off is invented between them.
        { "a repeated note", header (0, 1) + track (noteOn + std::string ("\x60\x3C\x40\x60\x80\x3C\x00", 7) + endOfTrack),
        { "Track 1 90 3c 40 @0", "Track 1 90 3c 40 @500", "Track 1 80 3c 00 @1000" } },
        // An F7 escape's bytes go out as they are; an empty one sends nothing.
        { "escapes", header (0, 1) + track (std::string ("\x00\xF7\x01\xF8\x00\xF7\x00\x00\xF0\x03\x7E\x01\xF7", 13) + endOfTrack),
        { "Track 1 f8 @0", "Track 1 f0 7e 01 f7 @0" } },
        // 25 frames a second, 40 ticks a frame: 1000 ticks a second.
        { "SMPTE division", header (0, 1, 0xE728) + track (std::string ("\x83\x74\x90\x3C\x40", 5) + endOfTrack), { "Track 1 90 3c 40 @500" } },
        // System common messages, as the framework's writer (and "Export MIDI File...") puts them.
        { "system common", header (0, 1) + track (std::string ("\x00\xF2\x01\x02\x00\xF1\x31\x00\xF6", 9) + endOfTrack),
        { "Track 1 f2 01 02 @0", "Track 1 f1 31 @0", "Track 1 f6 @0" } },
        // Chunks of other kinds are skipped; a named track plays under its name.
        { "an alien chunk and a name", header (0, 1) + "XFIH" + bigEndian (2, 4) + "ab" + track (std::string ("\x00\xFF\x03\x04Keys", 8) + noteOn + endOfTrack),
        { "Keys 90 3c 40 @0" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (played (c.bytes), c.expected);
    }
}

TEST (StandardMidiFileReader, AFileWithNothingToPlaySaysSo)
{
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        { "no tracks", header (1, 0) },
        { "only meta events", header (1, 2) + track (std::string ("\x00\xFF\x03\x04Keys", 8) + endOfTrack) + track (endOfTrack) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String error;
        EXPECT_FALSE (ReplayScript::fromMidiFile (c.bytes.data(), c.bytes.size(), 1.0, error).has_value());
        EXPECT_TRUE (error.startsWith ("the file has no MIDI events to play")) << error;
    }
}

TEST (StandardMidiFileReader, ReadsMoreTracksThanAShortCanCount)
{
    // 40,000 tracks: past the 32,767 a 16-bit signed count holds; the last one plays.
    constexpr int tracks = 40000;
    // 39,999 empty tracks are followed by one with a note. The device name must carry the full
    // count of 40000 for the test to pass.
    auto bytes = header (1, tracks);
    for (int i = 1; i < tracks; ++i)
        bytes += track (endOfTrack);
    bytes += track (noteOn + endOfTrack);

    EXPECT_EQ (played (bytes), juce::StringArray { "Track 40000 90 3c 40 @0" });
}
} // namespace
} // namespace Corvane
