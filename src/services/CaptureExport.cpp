/*
 * Turns a SessionCapture into a Standard MIDI File, a replay script or a raw SysEx dump, and
 * writes plain text too, all through SafeFileWriter::replace. Each writer builds its content from
 * capture.forEach, which hands over every message with its device index. It then passes a lambda
 * that writes the content to the stream the writer provides. Times are taken from
 * capture.getStartTime(): ticks for the MIDI file, and never-decreasing milliseconds for the
 * script.
 */
#include "services/CaptureExport.h"

#include "services/SafeFileWriter.h"

namespace Corvane
{
namespace
{
// Backslashes are doubled before quotes are escaped, so the backslash added before a quote is not
// doubled again; a name a"b becomes "a\"b".
juce::String scriptName (const juce::String& deviceName)
{
    // Quotes and backslashes are escaped; a line break would end the line.
    return "\"" + deviceName.replace ("\\", "\\\\").replace ("\"", "\\\"").replaceCharacters ("\r\n", "  ") + "\"";
}
} // namespace

bool CaptureExport::belongsInMidiFile (const juce::MidiMessage& message) noexcept
{
    const auto size = message.getRawDataSize();
    if (size <= 0)
        return false;

    // F8 to FF are real-time status bytes, and F4 and F5 are undefined system common; SysEx (F0)
    // and all channel messages are kept.
    const auto status = message.getRawData()[0];
    return status < 0xF8 && status != 0xF4 && status != 0xF5; // no real-time or undefined system messages
}

juce::Result CaptureExport::writeText (const juce::String& text, const juce::File& target)
{
    return SafeFileWriter::replace (target, [&text] (juce::OutputStream& out)
    {
        return out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    });
}

juce::Result CaptureExport::writeMidiFile (const SessionCapture& capture, const juce::File& target)
{
    const auto& names = capture.getDeviceNames();
    // There is one sequence per device, indexed like forEach's device argument, and each opens
    // with a track-name meta event (type 3) at tick 0.
    std::vector<juce::MidiMessageSequence> tracks (static_cast<size_t> (names.size()));

    for (int i = 0; i < names.size(); ++i)
        tracks[static_cast<size_t> (i)].addEvent (juce::MidiMessage::textMetaEvent (3, names[i]), 0.0);

    const auto start = capture.getStartTime();
    // At 120 BPM there are two quarter notes a second, so 1920 ticks per second; a message 0.25 s
    // after the start lands on tick 480.
    const auto ticksPerSecond = ticksPerQuarterNote * 2.0; // 120 BPM

    capture.forEach ([&] (const juce::MidiMessage& message, int device)
    {
        if (! belongsInMidiFile (message))
            return;

        auto copy = message;
        // A time stamp earlier than the start is clamped to tick 0.
        copy.setTimeStamp (std::round (juce::jmax (0.0, message.getTimeStamp() - start) * ticksPerSecond));
        tracks[static_cast<size_t> (device)].addEvent (copy);
    });

    // Track 0 carries only the name, the tempo (500000 µs per quarter note) and 4/4, so the device
    // tracks hold only their own events.
    juce::MidiMessageSequence conductor;
    conductor.addEvent (juce::MidiMessage::textMetaEvent (3, "Corvane capture"), 0.0);
    conductor.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    conductor.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarterNote);
    file.addTrack (conductor);
    for (const auto& track : tracks)
        file.addTrack (track);

    return SafeFileWriter::replace (target, [&] (juce::OutputStream& out)
    {
        // The 1 is the SMF format written.
        return file.writeTo (out, 1);
    });
}

juce::String CaptureExport::toScript (const SessionCapture& capture)
{
    juce::MemoryOutputStream text;
    text << "# Corvane capture: " << juce::String (static_cast<juce::int64> (capture.size())) << " messages\n";

    const auto& names = capture.getDeviceNames();
    for (int i = 0; i < names.size(); ++i)
        text << "device " << scriptName (names[i]) << " capture-" << juce::String (i + 1) << "\n";

    const auto start = capture.getStartTime();
    juce::int64 last = 0;
    capture.forEach ([&] (const juce::MidiMessage& message, int device)
    {
        // A script's times never go back; devices' clocks may, by a hair.
        last = juce::jmax (last, static_cast<juce::int64> (std::llround ((message.getTimeStamp() - start) * 1000.0)));
        // Each line holds the milliseconds, the quoted device name, and the raw bytes in
        // upper-case hex such as 90 3C 64.
        text << juce::String (last) << " " << scriptName (names[device]) << " "
             << juce::String::toHexString (message.getRawData(), message.getRawDataSize()).toUpperCase() << "\n";
    });

    return text.toString();
}

juce::Result CaptureExport::writeScript (const SessionCapture& capture, const juce::File& target)
{
    const auto script = toScript (capture);
    return SafeFileWriter::replace (target, [&] (juce::OutputStream& out)
    {
        // The text is written as UTF-8 with no byte-order mark and with '\n' line ends.
        return out.writeText (script, false, false, "\n");
    });
}

juce::Result CaptureExport::writeSysEx (const SessionCapture& capture, const juce::File& target)
{
    juce::MemoryBlock bytes;
    capture.forEach ([&] (const juce::MidiMessage& message, int)
    {
        // Messages are appended raw, each whole from F0 to F7, with nothing between them.
        if (message.isSysEx())
            bytes.append (message.getRawData(), static_cast<size_t> (message.getRawDataSize()));
    });

    // This is checked before replace is called, so the target is never touched when there is
    // nothing to write.
    if (bytes.isEmpty())
        return juce::Result::fail ("the capture holds no SysEx");

    return SafeFileWriter::replace (target, [&] (juce::OutputStream& out)
    {
        return out.write (bytes.getData(), bytes.getSize());
    });
}
} // namespace Corvane
