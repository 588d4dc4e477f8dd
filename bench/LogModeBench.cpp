// Log view polling costs, each next to a baseline in the same run:
//   a poll that finds 100 new lines in a file of 1,000 or 100,000 lines
//     vs reading those same 100 lines' bytes from the same offset and splitting them, and the
//     same poll with the filter bar hiding a kind and folding repeats, and with the find bar
//     open on a text every line holds (each new row searched, every kept match moved up);
//   the first load of a 12,000- or 1,000,000-line file vs reading and splitting, with plain
//     I/O, the last 10,000 lines the list keeps.

#include <windows/LogModeVisualDisplay.h>

#include <benchmark/benchmark.h>

namespace
{
using namespace Corvane;

const char* const sampleLine = "2026-12-12 23:52:30.123 Note On: 60 (C4) Vel=100 Ch=1 (Channel: 1)\n";

juce::File benchFile (const char* name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvane-bench-log");
    folder.createDirectory();
    return folder.getChildFile (name);
}

juce::String lines (int count)
{
    // Built in a stream: appending to a String measures the whole string each time.
    juce::MemoryOutputStream text (static_cast<size_t> (count) * 70);
    for (int i = 0; i < count; ++i)
        text << sampleLine;
    return text.toString();
}

struct LogFixture
{
    explicit LogFixture (int existingLines)
        : logger (benchFile ("poll.log").getFullPathName())
        , display (store, logger)
    {
        logger.logFile.replaceWithText (lines (existingLines));
        display.setSize (400, 300);
        display.loadLogContent();
    }

    SavedAppearanceSettingsManager store;
    MidiLogger logger;
    LogModeVisualDisplay display;
};

const juce::String hundredLines = lines (100);

/** Polls that each find 100 new lines, with the filter bar in the given state and the find
    bar open on the given text. */
void pollHundredNewLines (benchmark::State& state, const juce::String& filters, const juce::String& query = {})
{
    LogFixture f (static_cast<int> (state.range (0)));
    if (filters.isNotEmpty())
        f.display.getFilterBar().setState (filters);
    if (query.isNotEmpty())
    {
        f.display.showFindBar();
        f.display.getFindBar().setQuery (query);
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        f.logger.logFile.appendText (hundredLines, false, false, nullptr);
        state.ResumeTiming();

        f.display.loadLogContent();
    }
}

void BM_PollFindsHundredNewLines (benchmark::State& state) { pollHundredNewLines (state, {}); }
BENCHMARK (BM_PollFindsHundredNewLines)->Arg (1000)->Arg (100000)->Unit (benchmark::kMicrosecond);

// The same poll with the bar filtering (clock hidden) and folding repeats.
void BM_PollFindsHundredNewLinesFilteredAndFolded (benchmark::State& state) { pollHundredNewLines (state, "hide=Clock;fold=1"); }
BENCHMARK (BM_PollFindsHundredNewLinesFilteredAndFolded)->Arg (1000)->Arg (100000)->Unit (benchmark::kMicrosecond);

// The same poll while the find bar marks every row.
void BM_PollFindsHundredNewLinesWhileFinding (benchmark::State& state) { pollHundredNewLines (state, {}, "vel=100"); }
BENCHMARK (BM_PollFindsHundredNewLinesWhileFinding)->Arg (1000)->Arg (100000)->Unit (benchmark::kMicrosecond);

void BM_Baseline_ReadHundredLines (benchmark::State& state)
{
    LogFixture f (static_cast<int> (state.range (0)));

    for (auto _ : state)
    {
        state.PauseTiming();
        const auto offset = f.logger.logFile.getSize();
        f.logger.logFile.appendText (hundredLines, false, false, nullptr);
        state.ResumeTiming();

        juce::FileInputStream in (f.logger.logFile);
        in.setPosition (offset);
        juce::StringArray rows;
        rows.addLines (in.readEntireStreamAsString());
        benchmark::DoNotOptimize (rows);
    }
}
BENCHMARK (BM_Baseline_ReadHundredLines)->Arg (1000)->Arg (100000)->Unit (benchmark::kMicrosecond);

void BM_FirstLoad (benchmark::State& state)
{
    LogFixture f (0);
    f.logger.logFile.replaceWithText (lines (static_cast<int> (state.range (0))), false, false, "\n");

    for (auto _ : state)
    {
        f.display.clearLogDisplay();
        f.display.loadLogContent();
    }
}
BENCHMARK (BM_FirstLoad)->Arg (12000)->Arg (1000000)->Unit (benchmark::kMicrosecond);

// Plain I/O of exactly what the list keeps: the last 10,000 lines, from their known offset.
void BM_Baseline_ReadAndSplitTheLast10000Lines (benchmark::State& state)
{
    const auto file = benchFile ("whole.log");
    file.replaceWithText (lines (static_cast<int> (state.range (0))), false, false, "\n");
    const auto lineLength = static_cast<juce::int64> (std::strlen (sampleLine));
    const auto size = file.getSize();

    for (auto _ : state)
    {
        juce::FileInputStream in (file);
        in.setPosition (juce::jmax (juce::int64 (0), size - 10000 * lineLength));
        juce::StringArray rows;
        rows.addLines (in.readEntireStreamAsString());
        benchmark::DoNotOptimize (rows);
    }
}
BENCHMARK (BM_Baseline_ReadAndSplitTheLast10000Lines)->Arg (12000)->Arg (1000000)->Unit (benchmark::kMicrosecond);
} // namespace
