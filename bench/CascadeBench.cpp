// Cascade view costs against a baseline in the same run:
//   update() + paint() of an 800 x 800 view into a software image, 200 and 1000 live entries,
//   vs a bare loop of drawText calls with the same texts, colours and positions (all of them,
//   and only those the cascade draws);
//   addMessage with 200 live entries;
//   a burst of 100,000 addMessage calls and the frame that follows vs a bare capped deque of
//   the same messages and names.

#include <cascade/CascadeModeVisualDisplay.h>
#include <theme/FontFactory.h>

#include <benchmark/benchmark.h>

#include <deque>

namespace
{
using namespace Corvane;

juce::uint32 benchNow = 0;
juce::uint32 benchClock() { return benchNow; }

constexpr int numDevices = 10;

struct CascadeFixture
{
    explicit CascadeFixture (int liveEntries)
        : logger (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvane-bench-cascade.log").getFullPathName())
        , display (store, logger)
        , image (juce::Image::ARGB, 800, 800, true)
    {
        display.setClock (&benchClock);
        display.setWindowName ("MAIN");
        display.setBounds (0, 0, 800, 800);
        display.configureRenderingOptions (1000, 1000, true, true);
        display.disableDynamicTuning = true;

        for (int d = 0; d < numDevices; ++d)
        {
            DisplaySettings s;
            s.enableFading = false;
            s.anchorX = 0.02f + 0.098f * static_cast<float> (d);
            store.setSettings (s, deviceName (d));
        }

        for (int i = 0; i < liveEntries; ++i)
            display.addMessage (juce::MidiMessage::noteOn (1, 36 + i % 60, static_cast<juce::uint8> (1 + i % 126)), deviceName (i % numDevices));

        // Let everything settle where it will stay.
        for (int i = 0; i < 300; ++i)
        {
            benchNow += 33;
            display.update();
        }
    }

    // One string per device, as an input hands on its name with every message.
    static const juce::String& deviceName (int d)
    {
        static const auto names = []
        {
            std::vector<juce::String> list;
            for (int i = 0; i < numDevices; ++i)
                list.push_back ("Device " + juce::String (i));
            return list;
        }();
        return names[static_cast<size_t> (d)];
    }

    SavedAppearanceSettingsManager store;
    MidiLogger logger;
    CascadeModeVisualDisplay display;
    juce::Image image;
};

void BM_CascadeUpdateAndPaint (benchmark::State& state)
{
    CascadeFixture f (static_cast<int> (state.range (0)));

    for (auto _ : state)
    {
        benchNow += 33;
        f.display.update();
        juce::Graphics g (f.image);
        f.display.paint (g);
    }

    state.counters["rendered"] = f.display.getLastRenderedCount();
}
BENCHMARK (BM_CascadeUpdateAndPaint)->Arg (200)->Arg (1000)->Unit (benchmark::kMicrosecond);

// The texts as a bare loop draws them: every live entry, or (onlyNearTheView) only those the
// cascade itself draws, that is visible ones within 100 px of the view.
void bareDrawTextLoop (benchmark::State& state, bool onlyNearTheView)
{
    CascadeFixture f (static_cast<int> (state.range (0)));

    struct Item
    {
        juce::String text;
        juce::Colour colour;
        int x, y;
    };

    std::vector<Item> items;
    for (const auto& e : f.display.getMessages())
    {
        const auto& s = f.store.getSettings (e.sourceDevice);
        const auto x = static_cast<int> (s.anchorX * 800.0f + e.offsetX);
        const auto y = static_cast<int> (s.anchorY * 800.0f + e.offsetY);
        const auto near = e.alpha > 0.01f && x >= -100 && x < 900 && y >= -100 && y < 900;
        if (near || ! onlyNearTheView)
            items.push_back ({ e.text, e.color.withAlpha (e.alpha), x, y });
    }

    const auto font = FontFactory::make (12.0f);

    for (auto _ : state)
    {
        juce::Graphics g (f.image);
        g.fillAll (juce::Colours::black);
        g.setFont (font);

        for (const auto& item : items)
        {
            g.setColour (item.colour);
            g.drawText (item.text, item.x, item.y, 800, 30, juce::Justification::centredLeft, false);
        }
    }

    state.counters["drawn"] = static_cast<double> (items.size());
}

void BM_Baseline_BareDrawTextLoop (benchmark::State& state)
{
    bareDrawTextLoop (state, false);
}
BENCHMARK (BM_Baseline_BareDrawTextLoop)->Arg (200)->Arg (1000)->Unit (benchmark::kMicrosecond);

void BM_Baseline_BareDrawTextLoopNearTheView (benchmark::State& state)
{
    bareDrawTextLoop (state, true);
}
BENCHMARK (BM_Baseline_BareDrawTextLoopNearTheView)->Arg (200)->Arg (1000)->Unit (benchmark::kMicrosecond);

void BM_CascadeAddMessageWith200Live (benchmark::State& state)
{
    CascadeFixture f (200);

    // The events as the intake makes them, once for every consumer: the display only reads them.
    std::vector<MidiEvent> events;
    for (int i = 0; i < 60 * numDevices; ++i)
        events.push_back (MidiEvent::make (juce::MidiMessage::noteOn (1, 36 + i % 60, static_cast<juce::uint8> (100)), CascadeFixture::deviceName (i % numDevices)));

    size_t i = 0;
    for (auto _ : state)
        f.display.addMessage (events[i++ % events.size()]);
}
BENCHMARK (BM_CascadeAddMessageWith200Live);

constexpr int burstSize = 100000;

void BM_CascadeBurstOf100kAndOneFrame (benchmark::State& state)
{
    CascadeFixture f (0);
    juce::Graphics g (f.image);
    const auto name = CascadeFixture::deviceName (0);
    std::vector<MidiEvent> events;
    for (int i = 0; i < 128; ++i)
        events.push_back (MidiEvent::make (juce::MidiMessage::noteOn (1, i, static_cast<juce::uint8> (100)), name));

    for (auto _ : state)
    {
        f.display.clear();
        for (int i = 0; i < burstSize; ++i)
            f.display.addMessage (events[static_cast<size_t> (i % 128)]);

        f.display.update();
        f.display.paint (g);
    }

    state.SetItemsProcessed (state.iterations() * burstSize);
}
BENCHMARK (BM_CascadeBurstOf100kAndOneFrame)->Unit (benchmark::kMillisecond);

void BM_Baseline_CappedDequeOf100k (benchmark::State& state)
{
    struct Entry
    {
        juce::MidiMessage message;
        juce::String device;
    };
    std::deque<Entry> entries;
    const auto name = CascadeFixture::deviceName (0);

    for (auto _ : state)
    {
        entries.clear();
        for (int i = 0; i < burstSize; ++i)
        {
            entries.push_front ({ juce::MidiMessage::noteOn (1, i % 128, static_cast<juce::uint8> (100)), name });
            if (entries.size() > 1000)
                entries.pop_back();
        }
        benchmark::DoNotOptimize (entries.front());
    }

    state.SetItemsProcessed (state.iterations() * burstSize);
}
BENCHMARK (BM_Baseline_CappedDequeOf100k)->Unit (benchmark::kMillisecond);
} // namespace
