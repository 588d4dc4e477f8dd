// The decoder's cost per message on a realistic mix, next to a baseline measured in the same
// run on the same events:
//   MidiDecoder::decode vs MidiEventText::write in the cascade's style, which every message
//   shown goes through anyway
//   MidiUnderstanding::understand (the decoder, the parts kept per device and their hex, the
//   numbering) vs the same baseline
// The mix, one device playing and one sending clock: notes on four channels, the mod wheel,
// MPE timbre and volume, pitch bend, channel pressure, clock, and an NRPN burst
// (CC 99, 98, 6, 38) in every sixteen messages.

#include <midi/MidiDecoder.h>
#include <midi/MidiEventText.h>
#include <midi/MidiUnderstanding.h>

#include <benchmark/benchmark.h>

namespace
{
using namespace Corvane;

std::vector<MidiEvent> makeMix()
{
    const juce::String keys ("USB Keyboard 1"), clockSource ("Clock");
    std::vector<MidiEvent> events;

    for (int i = 0; i < 1024; ++i)
    {
        const auto channel = 1 + (i / 16) % 4;
        const auto note = 36 + (i * 7) % 48;
        const auto value = (i * 13) % 128;
        auto add = [&] (const juce::MidiMessage& m, const juce::String& device)
        {
            events.push_back (MidiEvent::make (m, device, 0, 0));
        };

        switch (i % 16)
        {
            case 0:
            case 4:
            case 8: add (juce::MidiMessage::midiClock(), clockSource); break;
            case 1:
            case 7: add (juce::MidiMessage::noteOn (channel, note, static_cast<juce::uint8> (1 + value % 126)), keys); break;
            case 2: add (juce::MidiMessage::controllerEvent (channel, 1, value), keys); break;
            case 3:
            case 13: add (juce::MidiMessage::noteOff (channel, note), keys); break;
            case 5: add (juce::MidiMessage::controllerEvent (channel, 74, value), keys); break;
            case 6: add (juce::MidiMessage::pitchWheel (channel, value * 128), keys); break;
            case 9: add (juce::MidiMessage::controllerEvent (channel, 99, 1), keys); break;
            case 10: add (juce::MidiMessage::controllerEvent (channel, 98, 35), keys); break;
            case 11: add (juce::MidiMessage::controllerEvent (channel, 6, value), keys); break;
            case 12: add (juce::MidiMessage::controllerEvent (channel, 38, value), keys); break;
            case 14: add (juce::MidiMessage::channelPressureChange (channel, value), keys); break;
            default: add (juce::MidiMessage::controllerEvent (channel, 7, value), keys); break;
        }
    }
    return events;
}

void BM_Baseline_WriteCascadeTextOfMix (benchmark::State& state)
{
    const auto events = makeMix();
    char text[MidiEventText::maxLength];
    size_t i = 0;
    for (auto _ : state)
    {
        MidiEventText::write (events[i++ & 1023], MidiEventText::Style::cascade, text, sizeof (text));
        benchmark::DoNotOptimize (text);
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_Baseline_WriteCascadeTextOfMix);

void BM_DecodeMix (benchmark::State& state)
{
    const auto events = makeMix();
    MidiDecoder decoder;
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (decoder.decode (events[i++ & 1023]));
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_DecodeMix);

void BM_UnderstandMix (benchmark::State& state)
{
    auto events = makeMix();
    MidiUnderstanding understanding;
    size_t i = 0;
    for (auto _ : state)
    {
        auto& event = events[i++ & 1023];
        understanding.understand (event);
        benchmark::DoNotOptimize (event.meaning);
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_UnderstandMix);
} // namespace
