/*
 * Measures the tempo of MIDI clock in two independent ways, both fed by noteClock. One is an
 * exponentially smoothed BPM, turned into the log's text, from the inputs' time stamps. The other
 * is a rolling window of arrival intervals that getStats turns into a mean BPM and its jitter.
 * Start restarts only the smoothed tempo, while stop and continue just set the transport flag.
 */
#include "services/ClockTempo.h"

#include <cmath>

namespace Corvane
{
namespace
{
constexpr juce::int64 oneSecondMicros = 1000000;
} // namespace

void ClockTempo::noteClock (double seconds, juce::int64 arrivalMicros)
{
    playing = true;

    // The log's tempo: intervals between 2 ms and 2 s count, smoothed over about ten pulses.
    if (lastClockSeconds > 0.0)
    {
        const auto interval = seconds - lastClockSeconds;

        if (interval <= 2.0 && interval >= 0.002)
        {
            // At 24 pulses per quarter note, an interval of 0.02083 s gives 60 / 0.5 = 120 BPM.
            const auto instant = 60.0 / (interval * 24.0);
            // The first valid interval seeds the average; after that each pulse moves it a tenth
            // of the way, so a jump settles over about ten pulses.
            smoothedBpm = smoothedBpm == 0.0 ? instant : instant * 0.1 + smoothedBpm * 0.9;
            text = "MIDI Clock - BPM: " + juce::String (smoothedBpm, 1);
        }
    }
    else
    {
        text = "MIDI Clock - Calculating...";
    }

    lastClockSeconds = seconds;

    // The status line's tempo: a gap of more than a second is a stop, not a slow tempo.
    if (lastArrivalMicros >= 0)
    {
        const auto interval = arrivalMicros - lastArrivalMicros;

        // A zero, negative or over-a-second gap empties the window, so the gap after a stop never
        // counts as a slow beat.
        if (interval <= 0 || interval > oneSecondMicros)
            intervalsMicros.clear();
        else
            intervalsMicros.push_back (interval);

        while (intervalsMicros.size() > intervalsKept)
            intervalsMicros.pop_front();
    }

    lastArrivalMicros = arrivalMicros;
}

void ClockTempo::noteStart()
{
    playing = true;
    // The arrival window is left as it is; only the log's tempo starts again.
    reset (false);
}

void ClockTempo::noteStop()
{
    playing = false;
}

void ClockTempo::noteContinue()
{
    playing = true;
}

void ClockTempo::reset (bool clearTransportState)
{
    lastClockSeconds = 0.0;
    smoothedBpm = 0.0;

    if (clearTransportState)
        playing = false;

    text = "MIDI Clock - Calculating BPM...";
}

void ClockTempo::forceRecalculation()
{
    if (! playing && text.contains ("Paused"))
    {
        text = "MIDI Clock - Calculating BPM...";
        lastClockSeconds = 0.0;
    }
}

ClockTempo::Stats ClockTempo::getStats (juce::int64 nowMicros) const
{
    Stats stats;
    // At least two intervals are needed, and the last pulse must have arrived within the last
    // second.
    if (intervalsMicros.size() < 2 || nowMicros - lastArrivalMicros > oneSecondMicros)
        return stats;

    double sum = 0.0;
    for (auto interval : intervalsMicros)
        sum += static_cast<double> (interval);
    const auto mean = sum / static_cast<double> (intervalsMicros.size());

    double squares = 0.0;
    for (auto interval : intervalsMicros)
        squares += (static_cast<double> (interval) - mean) * (static_cast<double> (interval) - mean);

    // A mean of 20833 µs gives 60e6 / (20833 × 24) ≈ 120 BPM; the jitter is the population
    // standard deviation, converted from µs to ms.
    stats.bpm = 60.0e6 / (mean * 24.0);
    stats.jitterMs = std::sqrt (squares / static_cast<double> (intervalsMicros.size())) / 1000.0;
    stats.valid = true;
    return stats;
}
} // namespace Corvane
