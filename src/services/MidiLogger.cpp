#include "services/MidiLogger.h"

#include <filesystem>

#include "services/TimestampFormat.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Corvane
{
namespace
{
const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

const char* controllerName (int controller) noexcept
{
    switch (controller)
    {
        case 1: return " (Mod Wheel)";
        case 7: return " (Volume)";
        case 10: return " (Pan)";
        case 11: return " (Expression)";
        case 64: return " (Sustain Pedal)";
        case 74: return " (Filter Cutoff)";
        default: return "";
    }
}
} // namespace

MidiLogger::MidiLogger (const juce::String& path)
{
    logFile = path.isEmpty() ? juce::File::getCurrentWorkingDirectory().getChildFile ("logs").getChildFile ("MidiTraffic.log")
                             : juce::File::getCurrentWorkingDirectory().getChildFile (path);

    const auto folder = logFile.getParentDirectory();

    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return;

    if (! folder.hasWriteAccess())
        return;

    logStream.open (logFile.getFullPathName().toStdString(), std::ios::out | std::ios::trunc | std::ios::binary);
    fileOpen = logStream.is_open();

    if (fileOpen)
    {
        logStream << makeBanner (juce::Time::getCurrentTime()).toStdString() << '\n';
        logStream.flush();

        if (! logStream.good())
        {
            logStream.close();
            writeFailed = true;
        }
    }

    startTimer (1000);
}

MidiLogger::~MidiLogger()
{
    stopTimer();

    if (writerThread.joinable())
        writerThread.join();

    std::vector<BufferedMessage> remaining;
    {
        std::lock_guard<std::mutex> lock (bufferMutex);
        remaining.swap (pendingMessages);
    }

    if (fileOpen && ! writeFailed)
    {
        writeBatchOrStop (remaining);
        logStream.close();
    }
}

MidiLogger::LineKind MidiLogger::classifyLine (const juce::String& line)
{
    // "2026-12-12 23:52:30.123 " is left out when it is there.
    auto text = line.getCharPointer();
    if (TimestampFormat::startsWithDateTime (line))
        text += TimestampFormat::dateTimeLength + 1;

    struct Prefix
    {
        const char* text;
        LineKind kind;
    };

    // The beginnings formatLine gives each kind of message.
    static const Prefix prefixes[] = {
        { "Note On:", LineKind::notes },
        { "Note Off:", LineKind::notes },
        { "CC ", LineKind::controllers },
        { "Pitch Bend:", LineKind::pitchBend },
        { "Poly Aftertouch:", LineKind::pressure },
        { "Channel Pressure:", LineKind::pressure },
        { "Program Change:", LineKind::program },
        { "MIDI Clock", LineKind::clock },
        { "MIDI Start", LineKind::realtime },
        { "MIDI Stop", LineKind::realtime },
        { "MIDI Continue", LineKind::realtime },
        { "Active Sensing Message", LineKind::realtime },
        { "System Reset Message", LineKind::realtime },
        { "SysEx Message", LineKind::sysEx },
    };

    for (const auto& prefix : prefixes)
        if (text.compareUpTo (juce::CharPointer_ASCII (prefix.text), static_cast<int> (std::strlen (prefix.text))) == 0)
            return prefix.kind;

    return LineKind::other;
}

MidiLogger::LineKind MidiLogger::kindOf (const juce::MidiMessage& message)
{
    if (message.isNoteOnOrOff())
        return LineKind::notes;
    if (message.isController())
        return LineKind::controllers;
    if (message.isPitchWheel())
        return LineKind::pitchBend;
    if (message.isAftertouch() || message.isChannelPressure())
        return LineKind::pressure;
    if (message.isProgramChange())
        return LineKind::program;
    if (message.isMidiClock())
        return LineKind::clock;
    if (message.isSysEx())
        return LineKind::sysEx;
    if (message.isMidiStart() || message.isMidiStop() || message.isMidiContinue() || message.isActiveSense()
        || (message.getRawDataSize() > 0 && message.getRawData()[0] == 0xFF))
        return LineKind::realtime;
    return LineKind::other;
}

const char* MidiLogger::kindName (LineKind kind)
{
    static const char* const names[numLineKinds] = { "Notes", "Controllers", "Pitch Bend", "Pressure", "Program", "Clock", "Realtime", "SysEx", "Other" };
    return names[static_cast<int> (kind)];
}

juce::String MidiLogger::makeBanner (juce::Time time)
{
    return "=== Corvane Log Started: " + time.formatted ("%Y-%m-%d %H:%M:%S") + " ===";
}

juce::String MidiLogger::formatLine (const juce::MidiMessage& message, double timestamp)
{
    const auto* raw = message.getRawData();
    const auto size = message.getRawDataSize();

    if (raw == nullptr || size < 1)
        return {};

    const int status = raw[0];
    const int channel = (status & 0x0F) + 1;

    char text[160];
    text[0] = '\0';

    if (message.isNoteOn (false))
    {
        const auto note = message.getNoteNumber();
        std::snprintf (text, sizeof (text), "Note On: %d (%s%d) Vel=%d Ch=%d", note, noteNames[note % 12], note / 12 - 1,
        static_cast<int> (message.getVelocity()), channel);
    }
    else if (message.isNoteOff (true))
    {
        std::snprintf (text, sizeof (text), "Note Off: %d Velocity: %d", message.getNoteNumber(), static_cast<int> (message.getVelocity()));
    }
    else if (message.isPitchWheel())
    {
        std::snprintf (text, sizeof (text), "Pitch Bend: %d Ch=%d", message.getPitchWheelValue() - 8192, channel);
    }
    else if (message.isController())
    {
        const auto controller = message.getControllerNumber();
        std::snprintf (text, sizeof (text), "CC %d Value: %d Ch=%d%s", controller, message.getControllerValue(), channel,
        controllerName (controller));
    }
    else if ((status & 0xF0) == 0xA0)
    {
        std::snprintf (text, sizeof (text), "Poly Aftertouch: Note=%d Value=%d Ch=%d", message.getNoteNumber(),
        message.getAfterTouchValue(), channel);
    }
    else if (message.isChannelPressure())
    {
        std::snprintf (text, sizeof (text), "Channel Pressure: %d", message.getChannelPressureValue());
    }
    else if (message.isProgramChange())
    {
        std::snprintf (text, sizeof (text), "Program Change: %d", message.getProgramChangeNumber());
    }
    else if (message.isMidiClock())
    {
        updateBPM (timestamp);
        juce::String clockText;
        {
            std::lock_guard<std::mutex> lock (bpmMutex);
            clockText = bpmText;
        }

        if (clockText.isEmpty())
            return {};

        return clockText + " (Channel: " + juce::String (channel) + ")";
    }
    else if (message.isMidiStart())
    {
        std::snprintf (text, sizeof (text), "MIDI Start");
        {
            std::lock_guard<std::mutex> lock (bpmMutex);
            isPlaying = true;
        }
        resetTiming (false);
    }
    else if (message.isMidiStop())
    {
        std::snprintf (text, sizeof (text), "MIDI Stop");
        std::lock_guard<std::mutex> lock (bpmMutex);
        isPlaying = false;
    }
    else if (message.isMidiContinue())
    {
        std::snprintf (text, sizeof (text), "MIDI Continue");
        std::lock_guard<std::mutex> lock (bpmMutex);
        isPlaying = true;
    }
    else if (message.isSongPositionPointer())
    {
        if (size >= 3)
        {
            const auto position = (raw[2] & 0x7F) * 128 + (raw[1] & 0x7F);
            std::snprintf (text, sizeof (text), "Song Position Pointer: Beat %.2f", position / 4.0);
        }
        else
        {
            std::snprintf (text, sizeof (text), "Song Position Pointer (Invalid Size)");
        }
    }
    else if (message.isSysEx())
    {
        std::snprintf (text, sizeof (text), "SysEx Message: Size=%d bytes", size);
    }
    else if (status == 0xFE)
    {
        std::snprintf (text, sizeof (text), "Active Sensing Message");
    }
    else if (status == 0xFF)
    {
        std::snprintf (text, sizeof (text), "System Reset Message");
    }
    else
    {
        std::snprintf (text, sizeof (text), "Unknown MIDI Message: Status Byte: 0x%X", status);
    }

    if (text[0] == '\0')
        return {};

    char line[200];
    const auto length = std::snprintf (line, sizeof (line), "%s (Channel: %d)", text, channel);
    return juce::String::fromUTF8 (line, juce::jmin (length, static_cast<int> (sizeof (line)) - 1));
}

void MidiLogger::logMessage (const juce::MidiMessage& message, double timestamp)
{
    try
    {
        const auto now = juce::Time::getCurrentTime();
        auto line = formatLine (message, timestamp);

        // Without a file nothing ever drains the queue, so the line is dropped here.
        if (line.isEmpty() || ! fileOpen || writeFailed)
            return;

        // The line says only the size of a SysEx: its bytes are kept under the line as it
        // will be written, for the log view.
        if (message.isSysEx())
            recentSysEx.add (TimestampFormat::dateTimeMillis (now) + " " + line, message.getRawData(),
            static_cast<size_t> (message.getRawDataSize()));

        std::lock_guard<std::mutex> lock (bufferMutex);
        pendingMessages.push_back ({ std::move (line), now });
        hasPendingMessages = true;
    }
    catch (const std::exception&)
    {
    }
}

size_t MidiLogger::getNumPendingLines()
{
    std::lock_guard<std::mutex> lock (bufferMutex);
    return pendingMessages.size();
}

void MidiLogger::timerCallback()
{
    if (writeFailed || ! fileOpen)
        reportProblemOnce();

    bool pending = false;
    {
        std::lock_guard<std::mutex> lock (bufferMutex);
        pending = ! pendingMessages.empty();
        hasPendingMessages = pending;
    }

    // A writer still busy leaves the lines waiting: try again soon rather than a second later,
    // so that every line reaches the file within about a second.
    const auto handedOver = ! pending || flushBuffer();
    const auto interval = handedOver ? 1000 : 50;

    if (getTimerInterval() != interval)
        startTimer (interval);
}

void MidiLogger::reportProblemOnce()
{
    if (problemReported || ! onWriteProblem)
        return;

    problemReported = true;
    onWriteProblem (fileOpen ? "Corvane could not write to the traffic log " + logFile.getFullPathName()
                               + " (is the disk full?). The log stops at its last complete line; the displays keep working."
                             : "Corvane cannot create the traffic log " + logFile.getFullPathName()
                               + ". MIDI is shown but not logged; choose another place with File > Save File Location...");
}

bool MidiLogger::flushBuffer()
{
    if (flushInProgress.exchange (true, std::memory_order_acq_rel))
        return false;

    // The previous writer cleared the flag as its last step, so this join returns at once.
    if (writerThread.joinable())
        writerThread.join();

    std::vector<BufferedMessage> batch;
    {
        std::lock_guard<std::mutex> lock (bufferMutex);
        batch.swap (pendingMessages);
    }

    if (batch.empty() || ! fileOpen || writeFailed)
    {
        flushInProgress.store (false, std::memory_order_release);
        return true;
    }

    writerThread = std::thread ([this, lines = std::move (batch)]
    {
        // Writer thread: the only code that touches logStream between the banner and close.
        writeBatchOrStop (lines);
        flushInProgress.store (false, std::memory_order_release);
    });

    return true;
}

void MidiLogger::writeBatchOrStop (const std::vector<BufferedMessage>& batch)
{
    const auto before = logStream.tellp();
    writeBatch (batch);
    logStream.flush();

    if (logStream.good())
        return;

    // Closed first, so that nothing left in the stream's buffer reaches the file later; then
    // the file is cut back to its last whole line.
    logStream.clear();
    logStream.close();

    if (before >= 0)
    {
        std::error_code ignored;
        std::filesystem::resize_file (logFile.getFullPathName().toStdString(), static_cast<std::uintmax_t> (before), ignored);
    }

    writeFailed = true;
}

void MidiLogger::writeBatch (const std::vector<BufferedMessage>& batch)
{
    // One flush per batch: the lines of a second reach the file together, and a flood does
    // not pay a system call per line.
    std::string chunk;
    chunk.reserve (64 * 1024);

    juce::int64 cachedSecond = std::numeric_limits<juce::int64>::min();
    char stamp[TimestampFormat::dateTimeLength + 1] = {};

    for (const auto& entry : batch)
    {
        const auto millis = entry.time.toMilliseconds();
        const auto second = millis >= 0 ? millis / 1000 : (millis - 999) / 1000;

        if (second != cachedSecond)
        {
            TimestampFormat::writeDateTimeMillis (millis, stamp);
            cachedSecond = second;
        }
        else
        {
            const auto ms = static_cast<int> (millis - second * 1000);
            stamp[20] = static_cast<char> ('0' + ms / 100);
            stamp[21] = static_cast<char> ('0' + (ms / 10) % 10);
            stamp[22] = static_cast<char> ('0' + ms % 10);
        }

        chunk.append (stamp, TimestampFormat::dateTimeLength);
        chunk.push_back (' ');
        chunk.append (entry.text.toRawUTF8(), entry.text.getNumBytesAsUTF8());
        chunk.push_back ('\n');

        if (chunk.size() >= 60 * 1024)
        {
            logStream.write (chunk.data(), static_cast<std::streamsize> (chunk.size()));
            chunk.clear();
        }
    }

    logStream.write (chunk.data(), static_cast<std::streamsize> (chunk.size()));
}

void MidiLogger::updateBPM (double timestamp)
{
    std::lock_guard<std::mutex> lock (bpmMutex);
    isPlaying = true;

    if (lastClockTime > 0.0)
    {
        const auto interval = timestamp - lastClockTime;

        if (! (interval <= 2.0 && interval >= 0.002))
        {
            lastClockTime = timestamp;
            return;
        }

        const auto instant = 60.0 / (interval * 24.0);
        smoothedBpm = smoothedBpm == 0.0 ? instant : instant * 0.1 + smoothedBpm * 0.9;
        bpmText = "MIDI Clock - BPM: " + juce::String (smoothedBpm, 1);
    }
    else
    {
        bpmText = "MIDI Clock - Calculating...";
    }

    lastClockTime = timestamp;
}

void MidiLogger::resetTiming (bool clearTransportState)
{
    std::lock_guard<std::mutex> lock (bpmMutex);
    lastClockTime = 0.0;
    smoothedBpm = 0.0;

    if (clearTransportState)
        isPlaying = false;

    bpmText = "MIDI Clock - Calculating BPM...";
}

void MidiLogger::forceBpmRecalculationState()
{
    std::lock_guard<std::mutex> lock (bpmMutex);

    if (! isPlaying && bpmText.contains ("Paused"))
    {
        bpmText = "MIDI Clock - Calculating BPM...";
        lastClockTime = 0.0;
    }
}

juce::String MidiLogger::getCurrentBPMString() const
{
    std::lock_guard<std::mutex> lock (bpmMutex);
    return bpmText;
}
} // namespace Corvane
