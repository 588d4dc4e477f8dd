#pragma once

#include <juce_core/juce_core.h>

#include <deque>

namespace Corvane
{
/** The tempo of incoming MIDI clock (24 pulses per quarter note), from one place.

    It keeps two views of the same pulses: the traffic log's smoothed tempo, from the
    inputs' own time stamps ("MIDI Clock - BPM: 120.0"), and the mean tempo of the last two
    beats with its jitter, from the arrival stamps, for the status line. Message thread only;
    the logger guards its instance with its tempo mutex. */
class ClockTempo final
{
public:
    /** A clock pulse: the input's time stamp in seconds, and its arrival in microseconds. */
    void noteClock (double seconds, juce::int64 arrivalMicros);
    void noteStart();
    void noteStop();
    void noteContinue();

    /** Starts the smoothed tempo again ("MIDI Clock - Calculating BPM..."). */
    void reset (bool clearTransportState);
    /** After stopping, a view shown again starts its tempo text anew. */
    void forceRecalculation();

    /** The log's tempo text; empty before the first pulse. */
    const juce::String& getText() const noexcept { return text; }
    bool isPlaying() const noexcept { return playing; }

    /** The mean tempo of the last two beats and the standard deviation of their pulse
        intervals in milliseconds; not valid while no pulse came for a second. */
    struct Stats
    {
        double bpm = 0.0;
        double jitterMs = 0.0;
        bool valid = false;
    };
    Stats getStats (juce::int64 nowMicros) const;

    static constexpr size_t intervalsKept = 48; // two beats

private:
    double lastClockSeconds = 0.0;
    double smoothedBpm = 0.0;
    bool playing = false;
    juce::String text;

    std::deque<juce::int64> intervalsMicros;
    juce::int64 lastArrivalMicros = -1;
};
} // namespace Corvane
