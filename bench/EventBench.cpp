// The intake's one stamp and classification of a message, next to a baseline measured in
// the same run:
//   MidiEvent::make (two clock reads, the classifier, a copy) vs copying the message and its
//   device name into a pair, which every intake does anyway
//   MidiEventText::write in the log's style                    vs a bare snprintf of the same text

#include <midi/MidiEventText.h>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{
using namespace Corvane;

const juce::String deviceName ("USB Keyboard 1");

juce::MidiMessage noteOn (int i)
{
    return juce::MidiMessage::noteOn (1 + (i & 15), 36 + (i % 60), static_cast<juce::uint8> (1 + (i % 126)));
}

void BM_Baseline_CopyMessageAndName (benchmark::State& state)
{
    const auto message = noteOn (7);
    for (auto _ : state)
    {
        std::pair<juce::MidiMessage, juce::String> copy { message, deviceName };
        benchmark::DoNotOptimize (copy);
    }
}
BENCHMARK (BM_Baseline_CopyMessageAndName);

void BM_MakeEvent (benchmark::State& state)
{
    const auto message = noteOn (7);
    for (auto _ : state)
        benchmark::DoNotOptimize (MidiEvent::make (message, deviceName));
}
BENCHMARK (BM_MakeEvent);

void BM_Baseline_SnprintfLogText (benchmark::State& state)
{
    char text[MidiEventText::maxLength];
    int i = 0;
    for (auto _ : state)
    {
        const auto note = 36 + (i % 60);
        std::snprintf (text, sizeof (text), "Note On: %d (%s%d) Vel=%d Ch=%d", note, "C", note / 12 - 1, 1 + (i % 126), 1 + (i & 15));
        benchmark::DoNotOptimize (text);
        ++i;
    }
}
BENCHMARK (BM_Baseline_SnprintfLogText);

void BM_WriteLogText (benchmark::State& state)
{
    std::vector<MidiEvent> events;
    for (int i = 0; i < 1024; ++i)
        events.push_back (MidiEvent::make (noteOn (i), deviceName));

    char text[MidiEventText::maxLength];
    size_t i = 0;
    for (auto _ : state)
    {
        MidiEventText::write (events[i++ & 1023], MidiEventText::Style::trafficLog, text, sizeof (text));
        benchmark::DoNotOptimize (text);
    }
}
BENCHMARK (BM_WriteLogText);
} // namespace
