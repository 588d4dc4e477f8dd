// Traffic log costs, each next to a baseline measured in the same run:
//   formatting a line        vs  a bare snprintf of the same text
//   logMessage (format+queue) vs  the same snprintf
//   the writer getting lines to disk vs a raw write() of the same bytes to the same folder

#include <services/MidiLogger.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{
using Corvane::MidiLogger;

const juce::File& benchFolder()
{
    static const juce::File folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvane-bench");
        f.createDirectory();
        return f;
    }();
    return folder;
}

juce::MidiMessage noteOn (int i)
{
    return juce::MidiMessage::noteOn (1 + (i & 15), 36 + (i % 60), static_cast<juce::uint8> (1 + (i % 126)));
}

void BM_Baseline_SnprintfNoteOnLine (benchmark::State& state)
{
    int i = 0;
    char text[200];
    for (auto _ : state)
    {
        const auto m = noteOn (i++);
        const auto note = m.getNoteNumber();
        std::snprintf (text, sizeof (text), "Note On: %d (%s%d) Vel=%d Ch=%d (Channel: %d)", note, "C", note / 12 - 1,
        static_cast<int> (m.getVelocity()), m.getChannel(), m.getChannel());
        benchmark::DoNotOptimize (text);
    }
}
BENCHMARK (BM_Baseline_SnprintfNoteOnLine);

// The events as the intake makes them, once for every consumer: the logger only reads them.
const std::vector<Corvane::MidiEvent>& noteOnEvents()
{
    static const auto events = []
    {
        std::vector<Corvane::MidiEvent> made;
        for (int i = 0; i < 1024; ++i)
            made.push_back (Corvane::MidiEvent::make (noteOn (i), "USB Keyboard 1"));
        return made;
    }();
    return events;
}

void BM_FormatLine_NoteOn (benchmark::State& state)
{
    MidiLogger logger (benchFolder().getChildFile ("format.log").getFullPathName());
    const auto& events = noteOnEvents();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (logger.formatLine (events[i++ & 1023]));
}
BENCHMARK (BM_FormatLine_NoteOn);

void BM_LogMessage_NoteOn (benchmark::State& state)
{
    MidiLogger logger (benchFolder().getChildFile ("log.log").getFullPathName());
    const auto& events = noteOnEvents();
    int i = 0;
    for (auto _ : state)
    {
        logger.logMessage (events[static_cast<size_t> (i++ & 1023)]);

        // Keep the queue from growing without end, as the once-a-second writer would.
        if ((i & 0xFFFF) == 0)
        {
            state.PauseTiming();
            logger.flushBuffer();
            state.ResumeTiming();
        }
    }
}
BENCHMARK (BM_LogMessage_NoteOn);

constexpr int linesPerBatch = 100000;

/** Lines per second from the pending queue to the file: the logger's destructor writes
    everything queued, with the same code the writer thread runs. */
void BM_Writer_LinesToDisk (benchmark::State& state)
{
    const auto file = benchFolder().getChildFile ("writer.log");
    for (auto _ : state)
    {
        state.PauseTiming();
        auto logger = std::make_unique<MidiLogger> (file.getFullPathName());
        for (int i = 0; i < linesPerBatch; ++i)
            logger->logMessage (noteOn (i), 0.0);
        state.ResumeTiming();

        logger.reset();
    }
    state.SetItemsProcessed (state.iterations() * linesPerBatch);
    state.SetBytesProcessed (state.iterations() * file.getSize());
}
BENCHMARK (BM_Writer_LinesToDisk)->Unit (benchmark::kMillisecond);

void BM_Baseline_RawWriteOfTheSameBytes (benchmark::State& state)
{
    // The bytes a writer run produced, written with one raw write() per 64 KiB.
    const auto source = benchFolder().getChildFile ("writer.log");
    if (! source.existsAsFile())
    {
        MidiLogger logger (source.getFullPathName());
        for (int i = 0; i < linesPerBatch; ++i)
            logger.logMessage (noteOn (i), 0.0);
    }

    juce::MemoryBlock bytes;
    source.loadFileAsData (bytes);
    const auto target = benchFolder().getChildFile ("raw.log").getFullPathName().toStdString();

    for (auto _ : state)
    {
        const int fd = ::open (target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const auto* data = static_cast<const char*> (bytes.getData());
        size_t done = 0;
        while (done < bytes.getSize())
        {
            const auto chunk = std::min<size_t> (64 * 1024, bytes.getSize() - done);
            const auto written = ::write (fd, data + done, chunk);
            if (written <= 0)
                break;
            done += static_cast<size_t> (written);
        }
        ::close (fd);
    }
    state.SetItemsProcessed (state.iterations() * linesPerBatch);
    state.SetBytesProcessed (state.iterations() * static_cast<int64_t> (bytes.getSize()));
}
BENCHMARK (BM_Baseline_RawWriteOfTheSameBytes)->Unit (benchmark::kMillisecond);
} // namespace
