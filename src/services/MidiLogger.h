#pragma once

#include "midi/MidiEvent.h"
#include "services/ClockTempo.h"
#include "services/FileRotation.h"
#include "services/RecentSysEx.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Corvane
{
/** The traffic log: one readable line per accepted message in a text file, written by a
    background writer within writeDelayMs of the message, and the tempo of incoming MIDI clock.

    Lines are formatted on the message thread; a writer thread (at most one at a time)
    appends each batch of lines queued since the last one. The destructor waits for the
    writer and writes every line still pending before it closes the file.
*/
class MidiLogger final : public juce::Timer
{
public:
    struct BufferedMessage
    {
        juce::String text; // the line without its time stamp
        juce::Time time; // wall-clock time at which the line was made
    };

    /** How large one log file may grow and how many older files are kept beside it
        ("MidiTraffic.1.log" is the newest older one). */
    struct Rotation
    {
        static constexpr juce::int64 defaultMaxBytes = 10 * 1024 * 1024;
        static constexpr juce::int64 minMaxBytes = 65536;
        // Line keys hold the offset in 40 bits; a file never passes this.
        static constexpr juce::int64 maxMaxBytes = juce::int64 (1) << 39;
        static constexpr int defaultKeep = 5;

        juce::int64 maxBytes = defaultMaxBytes;
        int keep = defaultKeep; // 0 to 99

        /** The same limits brought into their ranges. */
        Rotation clamped() const noexcept;
    };

    /** Opens the log. A non-empty log of an earlier run is rotated out of the way first (or,
        when it is not a Corvane log, moved aside); if it cannot be moved, the new run appends
        to it. An empty path means "logs/MidiTraffic.log" in the working directory; a relative
        path is taken relative to the working directory (no log when that directory is gone). */
    MidiLogger (const juce::String& path, Rotation rotation);
    /** The same with the default limits. */
    explicit MidiLogger (const juce::String& path);
    /** Waits for the writer and writes every line still pending, without telling anyone. */
    ~MidiLogger() override;

    /** Message thread: the destructor's work, done now, then a write that failed on the way
        is told through onWriteProblem (once, as always). Nothing is logged afterwards. */
    void close();

    /** Message thread. Formats the event and queues its line, stamped with the event's
        arrival. */
    void logMessage (const MidiEvent& event);
    /** The same for a bare message with its time stamp in seconds, stamped now. */
    void logMessage (const juce::MidiMessage& message, double timestamp);

    /** What the log knows of a line it wrote in this run beyond its text: the event it was
        made of (device, bytes, meaning). Found by where the line starts in the file. A SysEx
        longer than maxDetailBytes keeps only its first bytes here (its whole message is in the
        recent SysEx while it is one of them), so the details stay bounded in bytes too. */
    struct LineDetail
    {
        juce::int64 offset = 0;
        MidiEvent event;
        int wholeSize = 0; // the message's size, when event holds only its start
    };
    static constexpr int maxDetailBytes = 256; // what a list row's Data cell shows

    /** Message thread. The detail of the line with that key (lineKey of the file's generation
        and where the line starts in it), while it is one of the last maxLineDetails lines; null
        for any other key. */
    const LineDetail* findLineDetail (juce::int64 key) const;
    /** Names a line across rotations: the file's generation (0 for the file the logger opened,
        one more for each file after a rotation) and the line's byte offset in that file. */
    static juce::int64 lineKey (juce::int64 generation, juce::int64 offset) noexcept { return (generation << 40) | offset; }

    /** Counts rotations twice: odd while the writer is switching files, even when the current
        file is complete; half of it is the current file's generation. Any thread. */
    juce::uint64 getRotationSequence() const noexcept { return rotationSequence.load (std::memory_order_acquire); }
    const Rotation& getRotation() const noexcept { return rotation; }

    /** "MidiTraffic.1.log" for index 1 of "MidiTraffic.log" ("name.1" without an extension). */
    static juce::File rotatedFile (const juce::File& log, int index);
    /** True when the file starts with the banner of a Corvane traffic log. */
    static bool isTrafficLog (const juce::File& file);
    static constexpr size_t maxLineDetails = 50000;

    /** Message thread. The bytes of a SysEx whose line (as written, time stamp first) is one
        of the last logged; null otherwise. The line itself says only the size. */
    const juce::MemoryBlock* findSysExBytes (const juce::String& line) const { return recentSysEx.find (line); }

    /** Message thread. The line for a message without its time stamp ("Note On: 60 (C4) Vel=100
        Ch=1 (Channel: 1)"), or empty when the message is not logged. Clock, start, stop and
        continue also move the tempo state, exactly as logging them does. */
    juce::String formatLine (const MidiEvent& event);
    juce::String formatLine (const juce::MidiMessage& message, double timestamp);

    void timerCallback() override;

    /** Hands the pending lines to a writer thread; false when one was still running, so the
        lines wait for the next try. */
    bool flushBuffer();

    // Tempo of MIDI clock (24 pulses per quarter note).
    void updateBPM (double timestamp);
    void resetTiming (bool clearTransportState);
    void forceBpmRecalculationState();
    juce::String getCurrentBPMString() const;
    /** Message thread: the tempo of the clock this log has seen, for the status line. */
    ClockTempo::Stats getClockStats (juce::int64 nowMicros) const;

    /** True when the log file was opened; without it lines are formatted but not kept. */
    bool hasOpenFile() const noexcept { return fileOpen; }

    /** True once a write failed (a full disk, a file-size limit, a file gone): every whole line
        that reached the file is kept, a part of one is cut off, and nothing more is written. */
    bool hasWriteFailed() const noexcept { return writeFailed; }

    /** Message thread: a batch of lines reached the file (or the write failed on the way). */
    std::function<void()> onLinesWritten;

    /** At most this long between a line's queueing and its batch going to the writer; under
        a flood the lines of that time go together, in a few large writes. */
    static constexpr int writeDelayMs = 10;
    /** The timer's interval while no line waits: it only watches for problems to tell. */
    static constexpr int idleIntervalMs = 1000;

    /** Message thread: told once, when the log cannot be opened or a write fails. */
    std::function<void (const juce::String&)> onWriteProblem;
    /** Message thread: what is wrong with the log (it could not be opened, a write failed),
        naming the file and the reason; empty while all is well. */
    juce::String getProblem() const;
    /** Message thread: hands the problem, if there is one, to onWriteProblem, once per logger. */
    void reportProblemOnce();

    /** Lines formatted but not yet handed to a writer. */
    size_t getNumPendingLines();

    /** The kinds of line the log view can show or hide. */
    enum class LineKind : juce::uint8
    {
        notes,
        controllers,
        pitchBend,
        pressure,
        program,
        clock,
        realtime,
        sysEx,
        other
    };
    static constexpr int numLineKinds = 9;

    /** The kind of a log line as formatLine writes it, with or without its time stamp. Kept
        here, beside the line formats, so that the two cannot drift apart. */
    static LineKind classifyLine (const juce::String& line);
    /** The kind of line a message makes: the log filter's grouping of the event kinds. */
    static LineKind kindOf (MidiEventKind kind) noexcept;
    static LineKind kindOf (const juce::MidiMessage& message) noexcept { return kindOf (MidiEvent::classify (message)); }
    /** The name a user sees for a kind: "Notes", "Controllers", ... "Other". */
    static const char* kindName (LineKind kind);

    /** The banner that starts every log. */
    static juce::String makeBanner (juce::Time time);

    juce::File logFile;

private:
    /** Writer thread (or close once it is gone): writes the batch in pieces of whole lines
        and stops at the first failure. */
    void writeBatchOrStop (const std::vector<BufferedMessage>& batch);
    /** Writes whole lines; on a failure, cuts the file back to the end of the last whole line
        that reached it, records the error and stops writing. */
    bool writeWholeLines (const char* data, size_t size);
    void finish();
    /** Puts a previous run's log out of the way before the first open; false when it is still
        there (it is then appended to). */
    bool moveEarlierLog();
    /** Writer: closes the full file, rotates it and opens a new one with its banner. False
        when no new file could be opened (nothing more is written). */
    bool switchFiles();
    /** True when a line of that many bytes must go to a new file. */
    bool mustRotate (juce::int64 size, juce::int64 start, juce::int64 lineBytes) const noexcept;
    static juce::int64 bannerBytes();

    Rotation rotation;
    int fd = -1;
    // The writer's view of the open file (the constructor's until the first writer starts).
    juce::int64 fileBytes = 0, fileStartBytes = 0;
    std::atomic<juce::uint64> rotationSequence { 0 };
    std::atomic<bool> rotationFailed { false };
    // The message thread's forecast of the same, for line keys.
    juce::int64 nextLineStart = 0, nextLineGeneration = 0;
    std::atomic<bool> fileOpen { false };
    std::atomic<bool> writeFailed { false };
    std::atomic<int> writeError { 0 };
    bool problemReported = false;
    bool closed = false;
    juce::String openProblem; // why the file could not be opened

    ClockTempo tempo; // under bpmMutex

    std::vector<BufferedMessage> pendingMessages;
    std::mutex bufferMutex;
    RecentSysEx recentSysEx; // message thread
    std::deque<LineDetail> lineDetails; // message thread, oldest first
    juce::int64 nextLineOffset = -1; // where the next queued line will start in the file; -1 without a file
    mutable std::mutex bpmMutex;
    bool hasPendingMessages = false;
    std::atomic<bool> flushInProgress { false };

    // The writer is kept joinable so that a later flush and the destructor can wait for it.
    std::thread writerThread;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiLogger)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLogger)
};
} // namespace Corvane
