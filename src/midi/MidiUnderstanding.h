#pragma once

#include "midi/MidiDecoder.h"

#include <array>
#include <deque>

namespace Corvane
{
/** Gives each accepted event the meaning the decoder finds in it, with the bytes of the
    messages that meaning was made of, so that every view can show both. One per run, on the
    message thread, fed every accepted event in order. */
class MidiUnderstanding final
{
public:
    MidiUnderstanding() = default;

    /** Numbers the event among its device's (event.serial) and sets event.meaning when it
        completes a meaning. */
    void understand (MidiEvent& event);
    void reset();

    const MidiDecoder& getDecoder() const noexcept { return decoder; }

    /** The parts a meaning can be made of that are kept per device. */
    static constexpr size_t partsKept = 16;

private:
    struct Recent
    {
        juce::String device;
        std::array<juce::MidiMessage, partsKept> messages;
        size_t next = 0, count = 0;
        juce::uint64 serial = 0; // the device's messages so far
    };

    Recent& recentFor (const juce::String& device);

    MidiDecoder decoder;
    std::deque<Recent> recent; // at most MidiDecoder::maxDevices
    juce::uint64 understood = 0; // every device's messages so far

    JUCE_DECLARE_NON_COPYABLE (MidiUnderstanding)
};
} // namespace Corvane
