#include "services/MidiLogger.h"

#include <filesystem>

#include "midi/MidiEventText.h"
#include "services/TimestampFormat.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Corvane
{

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
        const auto banner = makeBanner (juce::Time::getCurrentTime()).toStdString();
        logStream << banner << '\n';
        logStream.flush();
        nextLineOffset = static_cast<juce::int64> (banner.size()) + 1;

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

MidiLogger::LineKind MidiLogger::kindOf (MidiEventKind kind) noexcept
{
    // One row per event kind, in the order of MidiEventKind.
    static constexpr LineKind lineKinds[numMidiEventKinds] = {
        LineKind::notes, // noteOn
        LineKind::notes, // noteOff
        LineKind::notes, // noteOnVelocityZero
        LineKind::controllers, // controlChange
        LineKind::pitchBend, // pitchBend
        LineKind::pressure, // polyPressure
        LineKind::pressure, // channelPressure
        LineKind::program, // programChange
        LineKind::clock, // clock
        LineKind::realtime, // start
        LineKind::realtime, // stop
        LineKind::realtime, // continuePlayback
        LineKind::realtime, // activeSensing
        LineKind::realtime, // reset
        LineKind::other, // songPosition
        LineKind::other, // songSelect
        LineKind::other, // mtcQuarterFrame
        LineKind::other, // tuneRequest
        LineKind::sysEx, // sysEx
        LineKind::other, // undefined
    };
    return lineKinds[static_cast<size_t> (kind)];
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
    return formatLine (MidiEvent::make (message.withTimeStamp (timestamp), {}));
}

juce::String MidiLogger::formatLine (const MidiEvent& event)
{
    if (event.size() < 1)
        return {};

    const auto channel = (event.status() & 0x0F) + 1;

    switch (event.kind)
    {
        case MidiEventKind::clock:
        {
            juce::String clockText;
            {
                std::lock_guard<std::mutex> lock (bpmMutex);
                tempo.noteClock (event.message.getTimeStamp(), event.steadyMicros);
                clockText = tempo.getText();
            }

            if (clockText.isEmpty())
                return {};

            return clockText + " (Channel: " + juce::String (channel) + ")";
        }
        case MidiEventKind::start:
        {
            std::lock_guard<std::mutex> lock (bpmMutex);
            tempo.noteStart();
            break;
        }
        case MidiEventKind::stop:
        {
            std::lock_guard<std::mutex> lock (bpmMutex);
            tempo.noteStop();
            break;
        }
        case MidiEventKind::continuePlayback:
        {
            std::lock_guard<std::mutex> lock (bpmMutex);
            tempo.noteContinue();
            break;
        }
        default: break;
    }

    char text[MidiEventText::maxLength];
    MidiEventText::write (event, MidiEventText::Style::trafficLog, text, sizeof (text));

    if (text[0] == '\0')
        return {};

    char line[200];
    const auto length = std::snprintf (line, sizeof (line), "%s (Channel: %d)", text, channel);
    return juce::String::fromUTF8 (line, juce::jmin (length, static_cast<int> (sizeof (line)) - 1));
}

void MidiLogger::logMessage (const juce::MidiMessage& message, double timestamp)
{
    logMessage (MidiEvent::make (message.withTimeStamp (timestamp), {}));
}

void MidiLogger::logMessage (const MidiEvent& event)
{
    try
    {
        const auto now = juce::Time (event.wallMillis);
        auto line = formatLine (event);

        // Without a file nothing ever drains the queue, so the line is dropped here.
        if (line.isEmpty() || ! fileOpen || writeFailed)
            return;

        // The line says only the size of a SysEx: its bytes are kept under the line as it
        // will be written, for the log view.
        if (event.kind == MidiEventKind::sysEx)
            recentSysEx.add (TimestampFormat::dateTimeMillis (now) + " " + line, event.bytes(), static_cast<size_t> (event.size()));

        // The writer puts each line down whole, in order: "<date> <time> <text>\n".
        if (nextLineOffset >= 0)
        {
            lineDetails.push_back ({ nextLineOffset, event });
            if (lineDetails.size() > maxLineDetails)
                lineDetails.pop_front();
            nextLineOffset += TimestampFormat::dateTimeLength + 1 + static_cast<juce::int64> (line.getNumBytesAsUTF8()) + 1;
        }

        std::lock_guard<std::mutex> lock (bufferMutex);
        pendingMessages.push_back ({ std::move (line), now });
        hasPendingMessages = true;
    }
    catch (const std::exception&)
    {
    }
}

const MidiLogger::LineDetail* MidiLogger::findLineDetail (juce::int64 offset) const
{
    const auto it = std::lower_bound (lineDetails.begin(), lineDetails.end(), offset, [] (const LineDetail& d, juce::int64 o)
    {
        return d.offset < o;
    });

    return it != lineDetails.end() && it->offset == offset ? &*it : nullptr;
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
    tempo.noteClock (timestamp, MidiEvent::steadyMicrosNow());
}

void MidiLogger::resetTiming (bool clearTransportState)
{
    std::lock_guard<std::mutex> lock (bpmMutex);
    tempo.reset (clearTransportState);
}

void MidiLogger::forceBpmRecalculationState()
{
    std::lock_guard<std::mutex> lock (bpmMutex);
    tempo.forceRecalculation();
}

juce::String MidiLogger::getCurrentBPMString() const
{
    std::lock_guard<std::mutex> lock (bpmMutex);
    return tempo.getText();
}

ClockTempo::Stats MidiLogger::getClockStats (juce::int64 nowMicros) const
{
    std::lock_guard<std::mutex> lock (bpmMutex);
    return tempo.getStats (nowMicros);
}
} // namespace Corvane
