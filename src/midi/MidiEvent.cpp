/*
 * Builds the MidiEvent values that the rest of the program reads. Each message is stamped with a
 * wall-clock time and a steady-clock time and is sorted into a MidiEventKind from its status byte.
 * The two-argument make reads both clocks now and passes them to the four-argument make. The
 * four-argument make leaves the meaning null for the decoder to fill in later.
 */
#include "midi/MidiEvent.h"

#include <chrono>

namespace Corvane
{
MidiEvent MidiEvent::make (const juce::MidiMessage& message, const juce::String& device)
{
    return make (message, device, juce::Time::currentTimeMillis(), steadyMicrosNow());
}

MidiEvent MidiEvent::make (const juce::MidiMessage& message, const juce::String& device, juce::int64 wall, juce::int64 steady)
{
    // The braces fill the fields in declared order: message, device, wall, steady, kind and
    // meaning. serial keeps its default of 0 until the decoder numbers the event.
    return { message, device, wall, steady, classify (message), nullptr };
}

juce::int64 MidiEvent::steadyMicrosNow() noexcept
{
    using namespace std::chrono;
    // The epoch of steady_clock is unspecified, so only differences between two of these values
    // mean anything.
    return duration_cast<microseconds> (steady_clock::now().time_since_epoch()).count();
}

MidiEventKind MidiEvent::classify (const juce::uint8* bytes, int size) noexcept
{
    if (bytes == nullptr || size < 1)
        return MidiEventKind::undefined;

    const auto status = bytes[0];

    // Channel statuses are matched on their high nibble, so 0x93 and 0x9F both become note kinds.
    // Only statuses 0xF0..0xFF fall through to the exact match below.
    switch (status & 0xF0)
    {
        case 0x80: return MidiEventKind::noteOff;
        // 90 3C 00 becomes noteOnVelocityZero. A Note On shorter than three bytes stays noteOn,
        // because its velocity cannot be read.
        case 0x90: return size > 2 && bytes[2] == 0 ? MidiEventKind::noteOnVelocityZero : MidiEventKind::noteOn;
        case 0xA0: return MidiEventKind::polyPressure;
        case 0xB0: return MidiEventKind::controlChange;
        case 0xC0: return MidiEventKind::programChange;
        case 0xD0: return MidiEventKind::channelPressure;
        case 0xE0: return MidiEventKind::pitchBend;
        default: break;
    }

    switch (status)
    {
        case 0xF0: return MidiEventKind::sysEx;
        case 0xF1: return MidiEventKind::mtcQuarterFrame;
        case 0xF2: return MidiEventKind::songPosition;
        case 0xF3: return MidiEventKind::songSelect;
        case 0xF6: return MidiEventKind::tuneRequest;
        case 0xF8: return MidiEventKind::clock;
        case 0xFA: return MidiEventKind::start;
        case 0xFB: return MidiEventKind::continuePlayback;
        case 0xFC: return MidiEventKind::stop;
        case 0xFE: return MidiEventKind::activeSensing;
        case 0xFF: return MidiEventKind::reset;
        // Undefined system statuses such as F4, F5, F9 and FD end up here, and so does any first
        // byte below 0x80.
        default: return MidiEventKind::undefined;
    }
}
} // namespace Corvane
