#pragma once

#include "midi/MidiEvent.h"

#include <midi_engine.h>

#include <atomic>

namespace Corvane
{
/** Copies accepted messages into the engine's event buffer, measures the message rate, and
    above a threshold drops part of them when throttling is on. Lock-free: the counters are
    atomics so the rate can be read from anywhere; write runs on the message thread. */
class SharedMidiBuffer final
{
public:
    struct MidiEvent
    {
        std::vector<juce::uint8> data;
        juce::int64 timestamp = 0;
        juce::String deviceName;
    };

    /** Microseconds since 1970 on the system clock. */
    using Clock = juce::int64 (*)();
    /** A number uniform in [0, 1). */
    using RandomSource = float (*)();

    explicit SharedMidiBuffer (size_t capacityInBytes);
    ~SharedMidiBuffer();

    bool write (const Corvane::MidiEvent& event) { return write (event.message, event.device); }
    bool write (const juce::MidiMessage& message, const juce::String& deviceName);
    bool read (MidiEvent& event);

    juce::uint64 getMessagesPerSecond() const noexcept { return messagesPerSecond.load(); }
    void configureThrottling (bool enabled, juce::uint64 threshold, float factor);

    bool isThrottlingEnabled() const noexcept { return throttlingEnabled.load(); }
    juce::uint64 getThrottleThreshold() const noexcept { return throttleThreshold.load(); }
    float getThrottleFactor() const noexcept { return throttleFactor.load(); }
    juce::uint64 getMessageCount() const noexcept { return messageCount.load(); }
    bool hasBuffer() const noexcept { return bufferHandle != nullptr; }

    static juce::int64 getCurrentTimestamp();

    /** Replace the clock and the random source (tests make both deterministic). */
    void setClock (Clock newClock) noexcept
    {
        clock = newClock;
        lastRateUpdate = clock();
    }
    void setRandomSource (RandomSource source) noexcept { random = source; }

private:
    MidiEventBuffer* bufferHandle = nullptr;
    std::atomic<juce::uint64> messageCount { 0 };
    std::atomic<juce::uint64> messagesPerSecond { 0 };
    std::atomic<juce::int64> lastRateUpdate { 0 };
    std::atomic<bool> throttlingEnabled { true };
    std::atomic<juce::uint64> throttleThreshold { 500 };
    std::atomic<float> throttleFactor { 0.5f };

    Clock clock = &SharedMidiBuffer::getCurrentTimestamp;
    RandomSource random;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedMidiBuffer)
};
} // namespace Corvane
