#include "services/MidiLogger.h"

#include "midi/MidiEventText.h"
#include "services/SafeFileWriter.h"
#include "services/TimestampFormat.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Corvane
{

namespace
{
/** The working directory, or none when it is gone (deleted while Corvane runs in it): a
    relative path must then not be taken from the root of the file system. */
juce::File workingFolder()
{
    char path[4096];
    return ::getcwd (path, sizeof (path)) != nullptr ? juce::File (juce::CharPointer_UTF8 (path)) : juce::File();
}
} // namespace

MidiLogger::Rotation MidiLogger::Rotation::clamped() const noexcept
{
    return { juce::jlimit (minMaxBytes, maxMaxBytes, maxBytes), juce::jlimit (0, FileRotation::maxKeep, keep) };
}

juce::File MidiLogger::rotatedFile (const juce::File& log, int index)
{
    return FileRotation::numbered (log, index);
}

bool MidiLogger::isTrafficLog (const juce::File& file)
{
    return FileRotation::startsWith (file, "=== Corvane Log Started: ");
}

juce::int64 MidiLogger::bannerBytes()
{
    return static_cast<juce::int64> (makeBanner (juce::Time::getCurrentTime()).getNumBytesAsUTF8()) + 1;
}

bool MidiLogger::mustRotate (juce::int64 size, juce::int64 start, juce::int64 lineBytes) const noexcept
{
    // A file holds at least one line, so that a line longer than the limit still goes somewhere.
    return size + lineBytes > rotation.maxBytes && size > start;
}

bool MidiLogger::moveEarlierLog()
{
    // Links, pipes and devices are opened as before; only a regular file has a history.
    if (! logFile.existsAsFile() || logFile.isSymbolicLink() || logFile.getSize() == 0)
        return true;

    if (! isTrafficLog (logFile))
        return FileRotation::moveForeignAside (logFile) != juce::File();

    return FileRotation::rotate (logFile, rotation.keep, &MidiLogger::isTrafficLog);
}

MidiLogger::MidiLogger (const juce::String& path)
    : MidiLogger (path, Rotation {})
{
}

MidiLogger::MidiLogger (const juce::String& path, Rotation limits)
    : rotation (limits.clamped())
{
    const auto name = path.isEmpty() ? juce::String ("logs/MidiTraffic.log") : path;

    if (juce::File::isAbsolutePath (name))
        logFile = juce::File (name);
    else if (const auto folder = workingFolder(); folder != juce::File())
        logFile = folder.getChildFile (name);
    else
    {
        openProblem = "Corvane cannot create the traffic log " + name + ": the working folder no longer exists (was it deleted?)";
        return;
    }

    const auto folder = logFile.getParentDirectory();

    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
    {
        openProblem = "Corvane cannot create the traffic log " + logFile.getFullPathName() + ": cannot make the folder " + folder.getFullPathName();
        return;
    }

    if (! folder.hasWriteAccess())
    {
        openProblem = "Corvane cannot create the traffic log " + logFile.getFullPathName() + ": the folder is not writable";
        return;
    }

    // The previous run's traffic is kept: its log becomes "MidiTraffic.1.log". When it cannot
    // be moved, this run appends to it rather than destroy it.
    const auto appendToEarlier = ! moveEarlierLog();
    const auto mode = appendToEarlier ? O_APPEND : O_TRUNC;

    // Non-blocking to open: a named pipe that nobody reads is refused instead of waited on.
    fd = ::open (logFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | mode | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd < 0)
    {
        const auto error = errno;
        const auto kind = SafeFileWriter::describeSpecialFile (logFile);
        openProblem = "Corvane cannot create the traffic log " + logFile.getFullPathName() + ": "
                      + (kind.isNotEmpty() ? "it is " + kind : juce::String (std::strerror (error)));
        startTimer (idleIntervalMs);
        return;
    }

    ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) & ~O_NONBLOCK);
    fileOpen = true;

    if (appendToEarlier)
    {
        rotationFailed = true;
        writeError = EACCES;
    }

    const auto banner = makeBanner (juce::Time::getCurrentTime()) + "\n";
    if (writeWholeLines (banner.toRawUTF8(), banner.getNumBytesAsUTF8()))
    {
        const auto end = ::lseek (fd, 0, SEEK_END);
        fileBytes = fileStartBytes = end >= 0 ? static_cast<juce::int64> (end) : static_cast<juce::int64> (banner.getNumBytesAsUTF8());
        nextLineOffset = nextLineStart = fileBytes;
    }

    startTimer (idleIntervalMs);
}

MidiLogger::~MidiLogger()
{
    finish();
}

void MidiLogger::close()
{
    finish();
    reportProblemOnce();
}

void MidiLogger::finish()
{
    if (closed)
        return;

    closed = true;
    stopTimer();

    if (writerThread.joinable())
        writerThread.join();

    std::vector<BufferedMessage> remaining;
    {
        std::lock_guard<std::mutex> lock (bufferMutex);
        remaining.swap (pendingMessages);
    }

    if (fileOpen && ! writeFailed)
        writeBatchOrStop (remaining);

    if (fd >= 0)
        ::close (fd);
    fd = -1;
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
        if (line.isEmpty() || ! fileOpen || writeFailed || closed)
            return;

        // The line says only the size of a SysEx: its bytes are kept under the line as it
        // will be written, for the log view.
        if (event.kind == MidiEventKind::sysEx)
            recentSysEx.add (TimestampFormat::dateTimeMillis (now) + " " + line, event.bytes(), static_cast<size_t> (event.size()));

        // The writer puts each line down whole, in order: "<date> <time> <text>\n".
        // The writer starts a new file by the same rule, so the forecast names the file too.
        if (nextLineOffset >= 0)
        {
            const auto lineBytes = TimestampFormat::dateTimeLength + 1 + static_cast<juce::int64> (line.getNumBytesAsUTF8()) + 1;
            if (! rotationFailed && mustRotate (nextLineOffset, nextLineStart, lineBytes))
            {
                ++nextLineGeneration;
                nextLineOffset = nextLineStart = bannerBytes();
            }

            lineDetails.push_back ({ lineKey (nextLineGeneration, nextLineOffset), event, event.size() });

            // A long SysEx keeps its start only. Assigned by copy: the framework's move
            // assignment would not free the whole message's bytes that the copy made.
            if (event.size() > maxDetailBytes)
            {
                const juce::MidiMessage start (event.bytes(), maxDetailBytes, event.message.getTimeStamp());
                lineDetails.back().event.message = start;
            }

            if (lineDetails.size() > maxLineDetails)
                lineDetails.pop_front();
            nextLineOffset += lineBytes;
        }

        {
            std::lock_guard<std::mutex> lock (bufferMutex);
            pendingMessages.push_back ({ std::move (line), now });
            hasPendingMessages = true;
        }

        // The first line after a quiet spell brings the next write forward.
        if (getTimerInterval() != writeDelayMs)
            startTimer (writeDelayMs);
    }
    catch (const std::exception&)
    {
    }
}

const MidiLogger::LineDetail* MidiLogger::findLineDetail (juce::int64 key) const
{
    const auto it = std::lower_bound (lineDetails.begin(), lineDetails.end(), key, [] (const LineDetail& d, juce::int64 k)
    {
        return d.offset < k;
    });

    return it != lineDetails.end() && it->offset == key ? &*it : nullptr;
}

size_t MidiLogger::getNumPendingLines()
{
    std::lock_guard<std::mutex> lock (bufferMutex);
    return pendingMessages.size();
}

void MidiLogger::timerCallback()
{
    if (writeFailed || ! fileOpen || rotationFailed)
        reportProblemOnce();

    bool pending = false;
    {
        std::lock_guard<std::mutex> lock (bufferMutex);
        pending = ! pendingMessages.empty();
        hasPendingMessages = pending;
    }

    // Queued lines reach the file within writeDelayMs: a batch goes to a writer at each tick
    // while lines come in (a writer still busy with the last batch is tried again at the next
    // one); once none are left the timer only watches for problems.
    if (pending)
        flushBuffer();

    const auto interval = pending ? writeDelayMs : idleIntervalMs;
    if (getTimerInterval() != interval)
        startTimer (interval);
}

juce::String MidiLogger::getProblem() const
{
    if (openProblem.isNotEmpty())
        return openProblem + ". MIDI is shown but not logged; choose another place with File > Save File Location...";

    if (writeFailed)
        return "Corvane could not write to the traffic log " + logFile.getFullPathName() + ": " + juce::String (std::strerror (writeError.load()))
               + ". The log ends at its last complete line; the displays keep working.";

    if (rotationFailed)
        return "Corvane could not move the full traffic log " + logFile.getFullPathName() + " to " + rotatedFile (logFile, 1).getFileName() + ": "
               + juce::String (std::strerror (writeError.load())) + ". Lines are still added to it, past its size limit.";

    return {};
}

void MidiLogger::reportProblemOnce()
{
    if (problemReported || ! onWriteProblem)
        return;

    const auto problem = getProblem();
    if (problem.isEmpty())
        return;

    problemReported = true;
    onWriteProblem (problem);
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

    if (batch.empty() || ! fileOpen || writeFailed || closed)
    {
        flushInProgress.store (false, std::memory_order_release);
        return true;
    }

    // Made here, on the message thread: the writer only carries it back there.
    juce::WeakReference<MidiLogger> self (this);

    writerThread = std::thread ([this, lines = std::move (batch), self]
    {
        // Writer thread: the only code that touches the file between the banner and close.
        writeBatchOrStop (lines);
        flushInProgress.store (false, std::memory_order_release);

        // The views that read the file learn at once that it grew.
        juce::MessageManager::callAsync ([self]
        {
            if (auto* logger = self.get(); logger != nullptr && logger->onLinesWritten)
                logger->onLinesWritten();
        });
    });

    return true;
}

bool MidiLogger::writeWholeLines (const char* data, size_t size)
{
    size_t done = 0;

    while (done < size)
    {
        const auto written = ::write (fd, data + done, size - done);
        if (written > 0)
        {
            done += static_cast<size_t> (written);
            fileBytes += static_cast<juce::int64> (written);
            continue;
        }

        if (written < 0 && errno == EINTR)
            continue;

        // A full disk or a file-size limit (EFBIG, SIGXFSZ being ignored) may take a part of
        // the bytes first: the whole lines among them stay, the part of a line goes.
        const auto error = written < 0 ? errno : ENOSPC;
        size_t whole = done;
        while (whole > 0 && data[whole - 1] != '\n')
            --whole;

        if (const auto end = ::lseek (fd, 0, SEEK_CUR); end >= 0)
        {
            [[maybe_unused]] const auto cut = ::ftruncate (fd, end - static_cast<off_t> (done - whole));
        }

        writeError = error;
        writeFailed = true;
        return false;
    }

    return true;
}

void MidiLogger::writeBatchOrStop (const std::vector<BufferedMessage>& batch)
{
    // A few large writes per batch: the lines of a batch reach the file together, and a
    // flood does not pay a system call per line. Each piece ends with a whole line.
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

        // A full file is closed after its last whole line and the line starts the next one.
        const auto lineBytes = TimestampFormat::dateTimeLength + 1 + static_cast<juce::int64> (entry.text.getNumBytesAsUTF8()) + 1;
        if (! rotationFailed && mustRotate (fileBytes + static_cast<juce::int64> (chunk.size()), fileStartBytes, lineBytes))
        {
            if (! writeWholeLines (chunk.data(), chunk.size()))
                return;
            chunk.clear();

            if (! switchFiles())
                return;
        }

        chunk.append (stamp, TimestampFormat::dateTimeLength);
        chunk.push_back (' ');
        chunk.append (entry.text.toRawUTF8(), entry.text.getNumBytesAsUTF8());
        chunk.push_back ('\n');

        if (chunk.size() >= 60 * 1024)
        {
            if (! writeWholeLines (chunk.data(), chunk.size()))
                return;
            chunk.clear();
        }
    }

    writeWholeLines (chunk.data(), chunk.size());
}

bool MidiLogger::switchFiles()
{
    // Odd while switching: the log view waits until the new file has its banner.
    rotationSequence.fetch_add (1, std::memory_order_acq_rel);
    ::close (fd);
    fd = -1;

    const auto moved = FileRotation::rotate (logFile, rotation.keep, &MidiLogger::isTrafficLog);
    const auto error = errno;

    // Not moved: the lines go on into the same file rather than be lost, and the user is told.
    fd = ::open (logFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | (moved ? O_TRUNC : O_APPEND) | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0)
    {
        writeError = errno;
        writeFailed = true;
        rotationSequence.fetch_add (1, std::memory_order_acq_rel);
        return false;
    }

    if (! moved)
    {
        writeError = error != 0 ? error : EACCES;
        rotationFailed = true;
        fileBytes = fileStartBytes = static_cast<juce::int64> (std::max<off_t> (0, ::lseek (fd, 0, SEEK_END)));
        rotationSequence.fetch_add (1, std::memory_order_acq_rel);
        return true;
    }

    fileBytes = 0;
    const auto banner = makeBanner (juce::Time::getCurrentTime()) + "\n";
    const auto ok = writeWholeLines (banner.toRawUTF8(), banner.getNumBytesAsUTF8());
    fileStartBytes = fileBytes;
    rotationSequence.fetch_add (1, std::memory_order_acq_rel);
    return ok;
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
