/*
 * Formats one MIDI event as an indented JSON object and appends it to a std::string. append grows
 * the string once by an upper bound (fixed text, escaped device name and five characters per raw
 * byte), writes through a bare pointer in Writer, then shrinks the string to what was written. The
 * date and time of the current second and the escaped device name are cached in the instance
 * between calls, so reusing one object for a stream of events is what makes the caches pay off.
 */
#include "services/MidiDataEventFormat.h"

#include "midi/MidiEventText.h"
#include "services/AIMidiManager.h"
#include "services/TimestampFormat.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace Corvane
{
namespace
{
/** Writes into space reserved beforehand: an event is one resize of the buffer, not one
    append per field. */
struct Writer
{
    // The next free byte; nothing checks it against the end, so every write must fit in the space
    // that append reserved beforehand.
    char* p;

    void text (std::string_view t) noexcept
    {
        std::memcpy (p, t.data(), t.size());
        p += t.size();
    }

    void bytes (const char* data, size_t size) noexcept
    {
        std::memcpy (p, data, size);
        p += size;
    }

    void number (int value) noexcept
    {
        // Twelve characters always suffice: the widest int, "-2147483648", is eleven. No
        // terminator is written; p moves just past the last digit.
        p = std::to_chars (p, p + 12, value).ptr;
    }

    // Writes a line such as `      "note": 60,` with a trailing comma, which is valid because
    // "rawData" always follows as the object's last key.
    void field (std::string_view name, int value) noexcept
    {
        text ("      \"");
        text (name);
        text ("\": ");
        number (value);
        text (",\n");
    }
};

// The fixed text of the longest event (a note with all its fields) stays well inside this.
constexpr size_t fixedTextBound = 512;
// ", " and up to three digits per raw byte.
constexpr size_t bytesPerRawByte = 5;

} // namespace

void MidiDataEventFormat::writeTimestamp (char* out, juce::int64 millis)
{
    // C++ division truncates toward zero, so -1 ms gives second 0 and withinSecond -1; the
    // correction below makes that second -1 and 999 ms, so the cached date belongs to the earlier
    // second.
    auto second = millis / 1000;
    auto withinSecond = static_cast<int> (millis % 1000);

    if (withinSecond < 0)
    {
        withinSecond += 1000;
        --second;
    }

    // The local date and time can only change at a whole second (time zone moves included).
    if (! hasCachedSecond || second != cachedSecond)
    {
        // Formats the start of the second; only its date and time part is reused, since the
        // milliseconds are written separately below.
        TimestampFormat::writeDateTimeMillis (second * 1000, cachedDateTime);
        cachedSecond = second;
        hasCachedSecond = true;
    }

    // Copies all but the last three characters, then writes the milliseconds as digits: 1234567 ms
    // gives withinSecond 567, so '5', '6', '7'.
    std::memcpy (out, cachedDateTime, static_cast<size_t> (TimestampFormat::dateTimeLength - 3));
    out += TimestampFormat::dateTimeLength - 3;
    out[0] = static_cast<char> ('0' + withinSecond / 100);
    out[1] = static_cast<char> ('0' + withinSecond / 10 % 10);
    out[2] = static_cast<char> ('0' + withinSecond % 10);
}

const std::string& MidiDataEventFormat::escapedDeviceName (const juce::String& deviceName)
{
    // Escaping runs only when the device changes; a steady stream from one device reuses the
    // escaped text.
    if (! hasDeviceName || deviceName != lastDeviceName)
    {
        lastDeviceName = deviceName;
        lastDeviceNameEscaped = AIMidiManager::escapeJson (deviceName).toStdString();
        hasDeviceName = true;
    }

    return lastDeviceNameEscaped;
}

void MidiDataEventFormat::append (std::string& out, const MidiEvent& event)
{
    const auto& m = event.message;
    const auto& name = escapedDeviceName (event.device);
    // A negative size is clamped to zero so it cannot turn into a huge size_t in the bound below.
    const auto rawSize = static_cast<size_t> (juce::jmax (0, event.size()));
    const auto start = out.size();
    // For a three-byte note and a ten-character escaped name the string grows by 512 + 10 + 15 =
    // 537 bytes; the surplus is cut off at the end.
    out.resize (start + fixedTextBound + name.size() + rawSize * bytesPerRawByte);

    Writer w { out.data() + start };
    w.text ("    {\n      \"timestamp\": \"");
    // writeTimestamp neither writes a NUL nor moves the pointer, so p is advanced by the fixed
    // length here.
    writeTimestamp (w.p, event.wallMillis);
    w.p += TimestampFormat::dateTimeLength;
    w.text ("\",\n      \"device\": \"");
    w.bytes (name.data(), name.size());
    w.text ("\",\n");

    // Every event names its type and channel first, then the fields of its kind.
    const auto typeAndChannel = [&] (std::string_view word)
    {
        w.text ("      \"type\": \"");
        w.text (word);
        w.text ("\",\n");
        w.field ("channel", event.channel());
    };

    switch (event.kind)
    {
        case MidiEventKind::noteOn:
        case MidiEventKind::noteOff:
        case MidiEventKind::noteOnVelocityZero:
            // A note-on with velocity zero is written as "NoteOff"; only a true note-on is
            // "NoteOn".
            typeAndChannel (event.kind == MidiEventKind::noteOn ? "NoteOn" : "NoteOff");
            w.field ("note", event.data1());
            w.field ("velocity", event.data2());
            w.text ("      \"noteName\": \"");
            w.text (MidiEventText::noteName (event.data1()));
            w.text ("\",\n");
            break;
        case MidiEventKind::controlChange:
            typeAndChannel ("ControlChange");
            w.field ("controller", event.data1());
            w.field ("value", event.data2());
            break;
        case MidiEventKind::pitchBend:
            typeAndChannel ("PitchBend");
            w.field ("value", m.getPitchWheelValue());
            break;
        case MidiEventKind::programChange:
            typeAndChannel ("ProgramChange");
            w.field ("program", event.data1());
            break;
        case MidiEventKind::channelPressure:
            // Channel and poly pressure share the type word; the poly form is told apart by its
            // extra "note" field.
            typeAndChannel ("Aftertouch");
            w.field ("pressure", event.data1());
            break;
        case MidiEventKind::polyPressure:
            typeAndChannel ("Aftertouch");
            w.field ("note", event.data1());
            w.field ("pressure", event.data2());
            break;
        // Clock and SysEx carry no fields of their own; their bytes appear only under "rawData".
        case MidiEventKind::clock: typeAndChannel ("Clock"); break;
        case MidiEventKind::sysEx: typeAndChannel ("SysEx"); break;
        default: typeAndChannel ("Other"); break;
    }

    w.text ("      \"rawData\": [");
    const auto* raw = event.bytes();
    // Raw bytes are written as decimal numbers: 0x90 0x3C 0x64 becomes "144, 60, 100".
    for (size_t i = 0; i < rawSize; ++i)
    {
        if (i > 0)
            w.text (", ");
        w.number (raw[i]);
    }
    w.text ("]\n    }");

    // Drops the unused part of the reserved space, leaving only the event's text.
    out.resize (static_cast<size_t> (w.p - out.data()));
}
} // namespace Corvane
