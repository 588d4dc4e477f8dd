#include "TestHelpers.h"

#include <app/StatusLine.h>
#include <midi/MidiEvent.h>
#include <services/ClockTempo.h>

namespace Corvane
{
namespace
{
// Pulses whose arrival intervals alternate between two lengths: their mean and their
// standard deviation are known exactly.
struct JitterCase
{
    double shortMs, longMs;
    double bpm, jitterMs;
};

TEST (ClockTempo, JitterIsTheStandardDeviationOfTheArrivalIntervals)
{
    const JitterCase cases[] = {
        { 20.0, 20.0, 125.0, 0.0 },
        { 19.0, 23.0, 60000.0 / (21.0 * 24.0), 2.0 },
        { 17.0, 25.0, 60000.0 / (21.0 * 24.0), 4.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.jitterMs);
        ClockTempo tempo;
        juce::int64 micros = 1000000;

        for (int i = 0; i <= 48; ++i)
        {
            tempo.noteClock (0.0, micros);
            micros += static_cast<juce::int64> ((i % 2 == 0 ? c.shortMs : c.longMs) * 1000.0);
        }

        const auto stats = tempo.getStats (micros);
        ASSERT_TRUE (stats.valid);
        EXPECT_NEAR (stats.bpm, c.bpm, 0.01);
        EXPECT_NEAR (stats.jitterMs, c.jitterMs, 0.001);

        // A second without clock: the tempo is no longer shown.
        EXPECT_FALSE (tempo.getStats (micros + 1100000).valid);
    }
}

TEST (ClockTempo, AGapStartsTheWindowAgainAndTheLogTextKeepsItsRules)
{
    ClockTempo tempo;
    tempo.noteClock (1.0, 1000000);
    EXPECT_EQ (tempo.getText(), "MIDI Clock - Calculating...");
    tempo.noteClock (1.0 + 1.0 / 48.0, 1020833);
    EXPECT_EQ (tempo.getText(), "MIDI Clock - BPM: 120.0");

    // Two seconds of silence: the old intervals say nothing about the new tempo.
    tempo.noteClock (3.5, 3500000);
    tempo.noteClock (3.5 + 0.01, 3510000);
    EXPECT_FALSE (tempo.getStats (3510000).valid); // one interval only since the gap

    tempo.noteStart();
    EXPECT_EQ (tempo.getText(), "MIDI Clock - Calculating BPM...");
}

TEST (StatusLine, ShowsTheTempoAndJitterOfItsSource)
{
    StatusLine line;
    ClockTempo tempo;
    auto micros = MidiEvent::steadyMicrosNow() - 48 * 21000;

    for (int i = 0; i <= 48; ++i)
    {
        tempo.noteClock (0.0, micros);
        micros += i % 2 == 0 ? 19000 : 23000;
    }

    line.setTempoSource ([&tempo] (juce::int64 now)
    {
        return tempo.getStats (now);
    });
    line.tick();
    EXPECT_TRUE (line.getText().contains ("Tempo 119.0 BPM, jitter 2.00 ms")) << line.getText();
}
} // namespace
} // namespace Corvane
