/*
 * Reads a Standard MIDI File held in memory into tracks of timed events plus a tempo map. read
 * checks the MThd header and walks the chunks that follow. Each MTrk chunk goes to a TrackParser
 * bounded to that chunk, which decodes delta times, running status, meta, SysEx, escape and system
 * common events and stops at the first malformed byte; other chunk types are skipped. After all
 * tracks are read, the Set Tempo events of every track are merged into one tempo map, which
 * ticksToSeconds uses. SMPTE divisions bypass that map. Errors name the header, the file or a
 * track, plus a byte offset from the start of the file.
 */
#include "StandardMidiFileReader.h"

#include <algorithm>
#include <cstring>

namespace Corvane
{
namespace
{
// For example, 10 gives "0x0A".
juce::String hexByte (int value)
{
    return "0x" + juce::String::toHexString (value).paddedLeft ('0', 2).toUpperCase();
}

/** Reads one chunk's bytes; every read checks that it stays inside the chunk. */
class TrackParser
{
public:
    // fileStart is the whole file, and begin and end are absolute offsets around the chunk's data,
    // so every offset an error reports is counted from the start of the file.
    TrackParser (const juce::uint8* fileStart, size_t begin, size_t end, int trackNumber)
        : file (fileStart)
        , pos (begin)
        , limit (end)
        , track (trackNumber)
    {
    }

    /** The track's events, or nothing with error set. */
    std::optional<StandardMidiFileReader::Track> parse (juce::String& error)
    {
        StandardMidiFileReader::Track result;
        // 64 bits: summed delta times, each at most 28 bits, cannot overflow.
        juce::uint64 tick = 0;
        // 0 means no running status. Meta, SysEx, escape and system common events clear it, so a
        // data byte after one of them is an error.
        int runningStatus = 0;
        bool ended = false;

        while (pos < limit)
        {
            // Checked at the top of the loop, so any byte left after End of Track fails.
            if (ended)
                return fail (error, pos, juce::String (static_cast<juce::int64> (limit - pos)) + " bytes after the End of Track event");

            const auto eventStart = pos;
            juce::uint32 delta = 0;
            if (! readVariableLength (delta, error))
                return std::nullopt;
            tick += delta;

            if (pos >= limit)
                return fail (error, eventStart, "the track ends after a delta time, without its event");

            StandardMidiFileReader::Event event;
            event.tick = tick;
            const auto statusAt = pos;
            // Read without advancing: under running status this byte is the first data byte and is
            // consumed as such below.
            int status = file[pos];

            if (status == 0xFF)
            {
                ++pos;
                runningStatus = 0;
                if (pos >= limit)
                    return fail (error, statusAt, "a meta event cut off at the end of the track");
                event.metaType = file[pos++];
                if (event.metaType >= 0x80)
                    return fail (error, statusAt + 1, "meta event type " + hexByte (event.metaType) + " is not below 0x80");
                if (! readBlock (event.bytes, "a meta event", statusAt, error))
                    return std::nullopt;

                // End of Track must be empty. It is still stored as an event, and ended makes any
                // later byte an error.
                if (event.metaType == 0x2F)
                {
                    if (! event.bytes.empty())
                        return fail (error, statusAt, "an End of Track event with data");
                    ended = true;
                }
                else if (event.metaType == 0x51)
                {
                    // Three bytes of big-endian microseconds a quarter note, read later into the
                    // tempo map; zero is rejected.
                    if (event.bytes.size() != 3)
                        return fail (error, statusAt, "a Set Tempo event of " + juce::String (static_cast<int> (event.bytes.size())) + " bytes, not 3");
                    if (event.bytes[0] == 0 && event.bytes[1] == 0 && event.bytes[2] == 0)
                        return fail (error, statusAt, "a Set Tempo event of 0 microseconds a beat");
                }
            }
            else if (status == 0xF0 || status == 0xF7)
            {
                ++pos;
                runningStatus = 0;
                std::vector<juce::uint8> body;
                if (! readBlock (body, status == 0xF0 ? "a SysEx" : "an F7 escape", statusAt, error))
                    return std::nullopt;

                if (status == 0xF0)
                {
                    // Whole: its data bytes, then F7 as the last byte inside its length.
                    if (body.empty() || body.back() != 0xF7)
                        return fail (error, statusAt, "a SysEx without its closing F7 inside its length (a SysEx split into packets is not played)");
                    for (size_t i = 0; i + 1 < body.size(); ++i)
                        if (body[i] >= 0x80)
                            return fail (error, statusAt, "byte " + hexByte (body[i]) + " inside a SysEx, where only data bytes belong");

                    event.bytes.push_back (0xF0);
                }

                // An escape's bytes go out exactly as they are.
                event.bytes.insert (event.bytes.end(), body.begin(), body.end());
                // The tick has already advanced, so an empty escape's delta time still counts
                // toward the next event.
                if (event.bytes.empty())
                    continue; // an empty escape sends nothing
            }
            else if (status == 0xF1 || status == 0xF2 || status == 0xF3 || status == 0xF6)
            {
                // System common messages are not in the standard's track events, but the
                // framework's writer (and so "Export MIDI File...") puts them there as they are.
                ++pos;
                runningStatus = 0;
                // F2 (song position) takes two data bytes, F6 (tune request) none, and F1 and F3
                // one each.
                const int dataBytes = status == 0xF2 ? 2 : status == 0xF6 ? 0
                                                                          : 1;
                event.bytes.push_back (static_cast<juce::uint8> (status));
                for (int i = 0; i < dataBytes; ++i)
                {
                    if (pos >= limit)
                        return fail (error, statusAt, "a system common message cut off at the end of the track");
                    if (file[pos] >= 0x80)
                        return fail (error, pos, "byte " + hexByte (file[pos]) + " where a data byte of status " + hexByte (status) + " belongs");
                    event.bytes.push_back (file[pos++]);
                }
            }
            else if (status >= 0xF0)
            {
                // F4, F5 and F8 to FE reach here.
                return fail (error, statusAt, "status byte " + hexByte (status) + " does not belong in a track (only channel messages, F0, F7, FF and system common messages do)");
            }
            else
            {
                if (status >= 0x80)
                {
                    runningStatus = status;
                    ++pos;
                }
                else if (runningStatus == 0)
                {
                    return fail (error, statusAt, "data byte " + hexByte (status) + " with no status byte before it in this track (running status needs one)");
                }
                else
                {
                    // pos is not advanced, so the byte read as status is read again as the first
                    // data byte.
                    status = runningStatus;
                }

                const auto kind = status & 0xF0;
                // Program change (Cx) and channel pressure (Dx) take one data byte, all others
                // two. For example, running status 90 followed by 3C 40 gives the event 90 3C 40.
                const int dataBytes = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
                event.bytes.push_back (static_cast<juce::uint8> (status));
                for (int i = 0; i < dataBytes; ++i)
                {
                    if (pos >= limit)
                        return fail (error, statusAt, "a channel message cut off at the end of the track");
                    if (file[pos] >= 0x80)
                        return fail (error, pos, "byte " + hexByte (file[pos]) + " where a data byte of status " + hexByte (status) + " belongs");
                    event.bytes.push_back (file[pos++]);
                }
            }

            result.events.push_back (std::move (event));
        }

        // Reaching the chunk's end without End of Track is an error, reported at the chunk's end
        // offset.
        if (! ended)
            return fail (error, limit, "the track has no End of Track event");

        return result;
    }

private:
    // Returns nullopt so a caller can write "return fail (...)" from a function returning an
    // optional.
    std::nullopt_t fail (juce::String& error, size_t offset, const juce::String& problem) const
    {
        error = "track " + juce::String (track) + ", byte offset " + juce::String (static_cast<juce::int64> (offset)) + ": " + problem;
        return std::nullopt;
    }

    // Seven bits a byte, high bits first, with the top bit set on every byte but the last; four
    // bytes at most, so the value fits 28 bits. For example, 81 00 gives 128.
    bool readVariableLength (juce::uint32& value, juce::String& error)
    {
        const auto start = pos;
        value = 0;
        for (int i = 0; i < 4; ++i)
        {
            if (pos >= limit)
            {
                fail (error, start, "a variable-length number cut off at the end of the track");
                return false;
            }

            const auto b = file[pos++];
            value = (value << 7) | (b & 0x7Fu);
            if ((b & 0x80) == 0)
                return true;
        }

        fail (error, start, "a variable-length number longer than 4 bytes");
        return false;
    }

    /** A length (variable-length number) and that many bytes, all inside the track. */
    bool readBlock (std::vector<juce::uint8>& out, const char* what, size_t eventStart, juce::String& error)
    {
        juce::uint32 length = 0;
        if (! readVariableLength (length, error))
            return false;

        // Compared with the bytes left rather than pos + length, so a huge length cannot wrap
        // around.
        if (length > limit - pos)
        {
            fail (error, eventStart, juce::String (what) + " of " + juce::String (length) + " bytes runs past the end of the track (" + juce::String (static_cast<juce::int64> (limit - pos)) + " bytes left)");
            return false;
        }

        out.assign (file + pos, file + pos + length);
        pos += length;
        return true;
    }

    const juce::uint8* file;
    size_t pos, limit;
    int track;
};

juce::uint32 bigEndian32 (const juce::uint8* p) noexcept
{
    // The caller must have four readable bytes at p.
    return (static_cast<juce::uint32> (p[0]) << 24) | (static_cast<juce::uint32> (p[1]) << 16) | (static_cast<juce::uint32> (p[2]) << 8) | p[3];
}

int bigEndian16 (const juce::uint8* p) noexcept
{
    // The caller must have two readable bytes at p.
    return (p[0] << 8) | p[1];
}
} // namespace

std::optional<StandardMidiFileReader::File> StandardMidiFileReader::read (const void* data, size_t size, juce::String& error)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    const auto fail = [&error] (const char* where, size_t offset, const juce::String& problem)
    {
        error = juce::String (where) + ", byte offset " + juce::String (static_cast<juce::int64> (offset)) + ": " + problem;
        return std::nullopt;
    };

    // 14 bytes: the 8-byte chunk header and the 6 bytes of format, track count and division.
    if (size < 14 || std::memcmp (bytes, "MThd", 4) != 0)
        return fail ("header", 0, "no complete MThd header chunk (14 bytes) at the start");

    const auto headerLength = bigEndian32 (bytes + 4);
    if (headerLength < 6)
        return fail ("header", 4, "a header chunk of " + juce::String (headerLength) + " bytes, fewer than 6");
    // size is at least 14 here, so size - 8 cannot wrap. A header longer than 6 is allowed; its
    // extra bytes are skipped because the chunks start at 8 + headerLength.
    if (headerLength > size - 8)
        return fail ("header", 4, "a header chunk of " + juce::String (headerLength) + " bytes runs past the end of the file");

    File result;
    result.format = bigEndian16 (bytes + 8);
    const auto trackCount = bigEndian16 (bytes + 10);
    const auto division = bigEndian16 (bytes + 12);

    if (result.format > 2)
        return fail ("header", 8, "format " + juce::String (result.format) + " (0, 1 or 2 are known)");
    // A format 0 file holds exactly one track.
    if (result.format == 0 && trackCount != 1)
        return fail ("header", 10, "format 0 with " + juce::String (trackCount) + " tracks (it has exactly one)");
    if (division == 0)
        return fail ("header", 12, "division 0: no ticks a quarter note");

    // With the top bit set, the high byte is the negated frame rate as a signed byte and the low
    // byte is ticks a frame. For example, 0xE728 gives 25 frames a second and 40 ticks a frame,
    // stored as -((25 << 8) | 40) = -6440.
    if ((division & 0x8000) != 0)
    {
        const auto framesPerSecond = -static_cast<int> (static_cast<juce::int8> (division >> 8));
        if (framesPerSecond != 24 && framesPerSecond != 25 && framesPerSecond != 29 && framesPerSecond != 30)
            return fail ("header", 12, "a SMPTE division of " + juce::String (framesPerSecond) + " frames a second (24, 25, 29 or 30 are known)");
        if ((division & 0xFF) == 0)
            return fail ("header", 13, "a SMPTE division of 0 ticks a frame");
        result.division = -((framesPerSecond << 8) | (division & 0xFF));
    }
    else
    {
        // Otherwise the division is ticks a quarter note, always positive here.
        result.division = division;
    }

    size_t pos = 8 + headerLength;
    while (pos < size)
    {
        const auto trackNumber = static_cast<int> (result.tracks.size()) + 1;
        if (size - pos < 8)
            return fail ("file", pos, juce::String (static_cast<juce::int64> (size - pos)) + " bytes after the last chunk, too few for a chunk");

        const auto length = bigEndian32 (bytes + pos + 4);
        // Compared with the bytes left, so an oversized length cannot wrap.
        if (length > size - pos - 8)
            return fail ("file", pos, "a chunk of " + juce::String (length) + " bytes runs past the end of the file (" + juce::String (static_cast<juce::int64> (size - pos - 8)) + " bytes left)");

        // Chunks of other types are skipped unread by their length.
        if (std::memcmp (bytes + pos, "MTrk", 4) == 0)
        {
            if (static_cast<int> (result.tracks.size()) == trackCount)
                return fail ("file", pos, "more track chunks than the " + juce::String (trackCount) + " the header announces");

            TrackParser parser (bytes, pos + 8, pos + 8 + length, trackNumber);
            // On failure the parser has already set error, naming the track and offset.
            auto track = parser.parse (error);
            if (! track)
                return std::nullopt;
            result.tracks.push_back (std::move (*track));
        }

        pos += 8 + length;
    }

    // Fewer tracks than the header announces fail just like more.
    if (static_cast<int> (result.tracks.size()) != trackCount)
        return fail ("file", size, "the header announces " + juce::String (trackCount) + " tracks, the file holds " + juce::String (static_cast<int> (result.tracks.size())));

    // The tempo map: every track's Set Tempo events, in time order (a track's order at one tick).
    std::vector<std::pair<juce::uint64, juce::uint32>> tempos;
    for (const auto& track : result.tracks)
        for (const auto& event : track.events)
            if (event.metaType == 0x51)
                tempos.emplace_back (event.tick, (static_cast<juce::uint32> (event.bytes[0]) << 16) | (event.bytes[1] << 8) | event.bytes[2]);
    // The sort is stable, so events at one tick keep file order: tracks in sequence and each
    // track's events in order. The last one then wins below.
    std::stable_sort (tempos.begin(), tempos.end(), [] (const auto& a, const auto& b)
    {
        return a.first < b.first;
    });

    // Before any Set Tempo event the tempo is 500000 microseconds a quarter, so one quarter takes
    // 0.5 seconds.
    result.tempoMap.push_back ({ 0, 0.0, 500000 });
    for (const auto& [tick, micros] : tempos)
    {
        // The tempos are sorted, so the map built so far already covers every change at or before
        // this tick.
        const auto seconds = result.ticksToSeconds (tick);
        // A change at an existing tick replaces it, including the default at tick 0, so the map's
        // ticks rise strictly. For example, division 480 and 600000 at tick 960 give 1.0 s there,
        // and tick 1440 comes to 1.6 s.
        if (tick == result.tempoMap.back().tick)
            result.tempoMap.back() = { tick, seconds, micros };
        else
            result.tempoMap.push_back ({ tick, seconds, micros });
    }

    return result;
}

double StandardMidiFileReader::File::ticksToSeconds (juce::uint64 tick) const
{
    if (division < 0)
    {
        // 29 stands for 29.97 drop-frame. For example, 25 frames and 40 ticks a frame put tick
        // 1000 at 1000 / (25 × 40) = 1.0 s.
        const auto framesPerSecond = (-division) >> 8;
        const auto ticksPerFrame = (-division) & 0xFF;
        const auto rate = framesPerSecond == 29 ? 30000.0 / 1001.0 : static_cast<double> (framesPerSecond);
        return static_cast<double> (tick) / (rate * ticksPerFrame);
    }

    // The last tempo change at or before the tick.
    auto change = std::upper_bound (tempoMap.begin(), tempoMap.end(), tick, [] (juce::uint64 t, const TempoChange& c)
    {
        return t < c.tick;
    });
    // No change lies at or before the tick, as with an empty map, so the default 0.5 seconds a
    // quarter applies.
    if (change == tempoMap.begin())
        return static_cast<double> (tick) * 0.5 / division;
    --change;
    // The seconds at the change plus the ticks since it at that change's tempo.
    return change->secondsAtTick + static_cast<double> (tick - change->tick) * change->microsPerQuarter / 1.0e6 / division;
}
} // namespace Corvane
