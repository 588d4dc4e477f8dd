// The session capture and its exports, each next to a baseline in the same run:
//   SessionCapture::add                      vs a push_back of the same message into a vector
//   CaptureExport::writeMidiFile (1,000,000) vs juce::MidiFile::writeTo of one prepared track
// The counters report the capture's memory per million messages.

#include <services/CaptureExport.h>

#include <benchmark/benchmark.h>

namespace
{
using namespace Corvane;

// devices[(i >> 4) % 3] changes device every 16 messages: 0–15 go to the first name, 16–31 to the
// second, 32–47 to the third, then it repeats.
const juce::StringArray devices { "USB Keyboard 1", "Pads", "Clock Box" };

juce::MidiMessage messageNumber (int i)
{
    // Channel cycles 1 to 16 from the low four bits and notes are 0.5 ms apart; i = 37 gives
    // channel 6, note 37, time 0.0185 s.
    return juce::MidiMessage::noteOn (1 + (i & 15), i & 127, (juce::uint8) 100).withTimeStamp (i * 0.0005);
}

void BM_CaptureAdd (benchmark::State& state)
{
    // Sized with the same 1 << 20 the vector baseline reserves.
    SessionCapture capture (1 << 20);
    int i = 0;
    for (auto _ : state)
    {
        capture.add (messageNumber (i), devices[(i >> 4) % 3]);
        ++i;
    }
    // Bytes per message scaled to a million and shown in MiB: 64 bytes per message gives 64e6 /
    // 1048576, about 61.0.
    state.counters["MiB per million"] = static_cast<double> (capture.getMemoryUsage()) / static_cast<double> (capture.size()) * 1e6 / (1 << 20);
}
BENCHMARK (BM_CaptureAdd);

void BM_Baseline_VectorPushBack (benchmark::State& state)
{
    std::vector<juce::MidiMessage> plain;
    plain.reserve (1 << 20);
    int i = 0;
    for (auto _ : state)
    {
        // Clearing at the reserved size keeps the vector from reallocating, so only the push_back
        // is timed.
        if (plain.size() == (1u << 20))
            plain.clear();
        plain.push_back (messageNumber (i++));
    }
}
BENCHMARK (BM_Baseline_VectorPushBack);

const SessionCapture& millionMessages()
{
    // Built once on first call and shared by both exports; the first call comes before the timed
    // loop, so building is never timed.
    static const auto capture = []
    {
        auto c = std::make_unique<SessionCapture>();
        for (int i = 0; i < 1000000; ++i)
            c->add (messageNumber (i), devices[(i >> 4) % 3]);
        return c;
    }();
    return *capture;
}

void BM_ExportMillionAsMidiFile (benchmark::State& state)
{
    const auto& capture = millionMessages();
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvane-bench.mid");
    for (auto _ : state)
        benchmark::DoNotOptimize (CaptureExport::writeMidiFile (capture, file).wasOk());
    // The capture already holds one million messages, so its whole memory is the per-million
    // figure.
    state.counters["MiB per million"] = static_cast<double> (capture.getMemoryUsage()) / (1 << 20);
    file.deleteFile();
}
// Each export is large, so a fixed three runs are timed in milliseconds.
BENCHMARK (BM_ExportMillionAsMidiFile)->Unit (benchmark::kMillisecond)->Iterations (3);

void BM_Baseline_MidiFileWriteOfMillion (benchmark::State& state)
{
    juce::MidiMessageSequence track;
    for (int i = 0; i < 1000000; ++i)
        track.addEvent (messageNumber (i).withTimeStamp (i));
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (track);

    for (auto _ : state)
    {
        // A fresh stream each iteration keeps output from piling up; this baseline writes to
        // memory rather than to a file.
        juce::MemoryOutputStream out;
        benchmark::DoNotOptimize (midi.writeTo (out, 1));
    }
}
BENCHMARK (BM_Baseline_MidiFileWriteOfMillion)->Unit (benchmark::kMillisecond)->Iterations (3);

void BM_ExportMillionAsScript (benchmark::State& state)
{
    const auto& capture = millionMessages();
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvane-bench.txt");
    for (auto _ : state)
        benchmark::DoNotOptimize (CaptureExport::writeScript (capture, file).wasOk());
    file.deleteFile();
}
BENCHMARK (BM_ExportMillionAsScript)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace
