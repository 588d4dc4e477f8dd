#pragma once

#include <juce_core/juce_core.h>

namespace Corvane
{
/** What a MIDI message is, decided once where it enters Corvane. Views that group kinds
    differently (colour categories, log filters) map from this through a table of their own. */
enum class MidiEventKind : juce::uint8
{
    noteOn,
    noteOff,
    noteOnVelocityZero, // a Note On with velocity 0: a Note Off in running status
    controlChange,
    pitchBend,
    polyPressure,
    channelPressure,
    programChange,
    clock,
    start,
    stop,
    continuePlayback,
    activeSensing,
    reset,
    songPosition,
    songSelect,
    mtcQuarterFrame,
    tuneRequest,
    sysEx,
    undefined
};

constexpr int numMidiEventKinds = static_cast<int> (MidiEventKind::undefined) + 1;
} // namespace Corvane
