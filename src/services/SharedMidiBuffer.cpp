/*
 * Forwards MIDI messages to the engine's buffer through its C functions and reads them back into
 * the nested MidiEvent. write also counts messages to measure a per-second rate and, with
 * throttling on and the rate over the threshold, drops some of them. The clock and random source
 * are function pointers so both can be replaced.
 */
#include "services/SharedMidiBuffer.h"

#include <chrono>

namespace Corvane
{
namespace
{
float uniformRandom()
{
    // xorshift64*: no allocation and no lock on the write path.
    thread_local juce::uint64 state = 0x9E3779B97F4A7C15ull ^ static_cast<juce::uint64> (SharedMidiBuffer::getCurrentTimestamp());
    // The shifts and the multiply mix the per-thread state; the top 24 bits of the product divided
    // by 2^24 give a float in [0, 1).
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    const auto value = state * 0x2545F4914F6CDD1Dull;
    return static_cast<float> (value >> 40) / static_cast<float> (1ull << 24);
}
} // namespace

SharedMidiBuffer::SharedMidiBuffer (size_t capacityInBytes)
    : random (&uniformRandom)
{
    lastRateUpdate = clock();
    // The buffer is never smaller than 1048576 bytes, whatever the caller asks for.
    bufferHandle = create_shared_midi_buffer (juce::jmax<size_t> (capacityInBytes, 1048576));
}

SharedMidiBuffer::~SharedMidiBuffer()
{
    if (bufferHandle != nullptr)
        destroy_shared_midi_buffer (bufferHandle);

    bufferHandle = nullptr;
}

juce::int64 SharedMidiBuffer::getCurrentTimestamp()
{
    using namespace std::chrono;
    return duration_cast<microseconds> (system_clock::now().time_since_epoch()).count();
}

bool SharedMidiBuffer::write (const juce::MidiMessage& message, const juce::String& deviceName)
{
    if (bufferHandle == nullptr)
        return false;

    const auto now = clock();

    if (throttlingEnabled)
    {
        // The rate is the count of the window that just ended; a window closes on the first write
        // after more than 1000000 µs, so a pause lengthens it.
        if (now - lastRateUpdate > 1000000)
        {
            messagesPerSecond = messageCount.load();
            messageCount = 0;
            lastRateUpdate = now;
        }

        // Only every tenth message is a candidate, dropped when the draw exceeds the factor: with
        // factor 0.5, about half the candidates, one message in twenty. A dropped message still
        // counts and returns true.
        if (messagesPerSecond > throttleThreshold && messageCount % 10 == 0)
        {
            if (random() > throttleFactor)
            {
                ++messageCount;
                return true;
            }
        }
    }

    ++messageCount;

    return write_midi_event (bufferHandle, message.getRawData(), static_cast<size_t> (message.getRawDataSize()), now,
    deviceName.toRawUTF8());
}

bool SharedMidiBuffer::read (MidiEvent& event)
{
    if (bufferHandle == nullptr)
        return false;

    juce::uint8 data[256] = {};
    size_t size = sizeof (data);
    int64_t timestamp = 0;
    char name[256] = {};

    if (! read_midi_event (bufferHandle, data, &size, &timestamp, name, sizeof (name)))
        return false;

    // The copy is clamped to the 256 bytes of data whatever size reports.
    event.data.assign (data, data + juce::jmin<size_t> (size, sizeof (data)));
    event.timestamp = timestamp;
    event.deviceName = juce::String::fromUTF8 (name);
    return true;
}

void SharedMidiBuffer::configureThrottling (bool enabled, juce::uint64 threshold, float factor)
{
    throttlingEnabled = enabled;
    throttleThreshold = threshold;
    throttleFactor = juce::jlimit (0.01f, 1.0f, factor);
    messageCount = 0;
    messagesPerSecond = 0;
    lastRateUpdate = clock();
}
} // namespace Corvane
