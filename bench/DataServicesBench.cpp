// Per-message costs of the shared event buffer and the data file, each next to a baseline in
// the same run:
//   SharedMidiBuffer::write          vs a bare ring-buffer push of the same bytes and name
//   AIMidiManager::recordMidiData    vs a bare write() of the same event text to a file

#include <services/AIMidiManager.h>
#include <services/SharedMidiBuffer.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace
{
using namespace Corvane;

const juce::String deviceName ("USB Keyboard 1");

void BM_SharedMidiBufferWrite (benchmark::State& state)
{
    SharedMidiBuffer buffer (1024);
    buffer.configureThrottling (true, 1'000'000'000, 0.5f);
    SharedMidiBuffer::MidiEvent drained;
    const auto message = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    int i = 0;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (buffer.write (message, deviceName));

        if ((++i & 0x3FFF) == 0)
        {
            state.PauseTiming();
            while (buffer.read (drained))
            {}
            state.ResumeTiming();
        }
    }
}
BENCHMARK (BM_SharedMidiBufferWrite);

void BM_Baseline_BareRingPush (benchmark::State& state)
{
    // Header, three bytes and the name into a byte ring, as plainly as it can be done.
    std::vector<juce::uint8> ring (1 << 20);
    size_t head = 0;
    const juce::uint8 bytes[] = { 0x90, 60, 100 };
    const auto* name = deviceName.toRawUTF8();
    const auto nameLength = std::strlen (name);

    for (auto _ : state)
    {
        const auto needed = 16 + sizeof (bytes) + nameLength;
        if (head + needed > ring.size())
            head = 0;
        const juce::int64 stamp = head;
        std::memcpy (ring.data() + head, &stamp, sizeof (stamp));
        std::memcpy (ring.data() + head + 16, bytes, sizeof (bytes));
        std::memcpy (ring.data() + head + 16 + sizeof (bytes), name, nameLength);
        head += needed;
        benchmark::DoNotOptimize (ring.data());
    }
}
BENCHMARK (BM_Baseline_BareRingPush);

juce::File benchFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvane-bench-data");
    folder.createDirectory();
    return folder;
}

void BM_RecordEvent (benchmark::State& state)
{
    AIMidiManager manager;
    manager.setMidiDataFilePath (benchFolder().getChildFile ("MidiData.json").getFullPathName());
    // Stamped once, as the intake stamps each message once for every consumer.
    const auto event = MidiEvent::make (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), deviceName);

    // The events of a dispatch slice go out with one write: flushed every 64 events here.
    int sinceFlush = 0;
    for (auto _ : state)
    {
        manager.recordMidiData (event);

        if (++sinceFlush == 64)
        {
            manager.flushPendingEvents();
            sinceFlush = 0;
        }
    }

    benchFolder().getChildFile ("MidiData.json").deleteFile();
}
BENCHMARK (BM_RecordEvent);

void BM_Baseline_BareWriteOfTheEventText (benchmark::State& state)
{
    const auto text = ",\n" + AIMidiManager::formatEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), deviceName, juce::Time::getCurrentTime());
    const auto* bytes = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();
    const auto path = benchFolder().getChildFile ("raw.json").getFullPathName().toStdString();
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);

    for (auto _ : state)
        benchmark::DoNotOptimize (::write (fd, bytes, size));

    ::close (fd);
}
BENCHMARK (BM_Baseline_BareWriteOfTheEventText);
} // namespace
