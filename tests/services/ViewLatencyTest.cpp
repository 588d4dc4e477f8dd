#include "TestHelpers.h"

#include <midi/MidiEvent.h>
#include <services/ViewLatency.h>

namespace Corvane
{
namespace
{
class ViewLatencyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ViewLatency::resetFigures();
        ViewLatency::setEnabled (true);
    }

    void TearDown() override
    {
        ViewLatency::setEnabled (false);
        ViewLatency::resetFigures();
    }

    static juce::int64 millisAgo (int ms) { return MidiEvent::steadyMicrosNow() - ms * 1000; }
};

TEST_F (ViewLatencyTest, APaintRecordsEachWaitingEventFromItsArrival)
{
    ViewLatency cascade (ViewLatency::View::cascade);

    // Arrivals 1 to 100 ms ago, in a shuffled order: the ranks come from the values.
    for (int i = 0; i < 100; ++i)
        cascade.noteArrival (millisAgo (1 + (i * 37) % 100));
    EXPECT_EQ (ViewLatency::numWaiting(), 100u);

    cascade.paintEnded();
    EXPECT_EQ (ViewLatency::numWaiting(), 0u);

    const auto figures = ViewLatency::figuresOf (ViewLatency::View::cascade);
    ASSERT_EQ (figures.count, 100u);
    // Nearest rank: the 50th, 95th and 99th smallest of 1..100, plus the moment the test took.
    EXPECT_NEAR (figures.p50, 50.0, 2.0);
    EXPECT_NEAR (figures.p95, 95.0, 2.0);
    EXPECT_NEAR (figures.p99, 99.0, 2.0);
    EXPECT_NEAR (figures.max, 100.0, 2.0);
    EXPECT_EQ (ViewLatency::figuresOf (ViewLatency::View::log).count, 0u) << "each kind of view keeps its own";

    // A paint with nothing new records nothing.
    cascade.paintEnded();
    EXPECT_EQ (ViewLatency::figuresOf (ViewLatency::View::cascade).count, 100u);
}

TEST_F (ViewLatencyTest, TheRefreshIsTheTimeBetweenPaintsThatShowedSomethingNew)
{
    ViewLatency window (ViewLatency::View::window);

    for (int paint = 0; paint < 5; ++paint)
    {
        window.noteArrival (millisAgo (1));
        window.paintEnded();
        window.paintEnded(); // nothing new: not a refresh
        juce::Thread::sleep (20);
    }

    const auto figures = ViewLatency::figuresOf (ViewLatency::View::window);
    EXPECT_EQ (figures.count, 5u);
    EXPECT_GE (figures.refreshMs, 19.0) << "the median gap between the five paints, not the gap of the empty ones";
}

TEST_F (ViewLatencyTest, OffOrForgottenNothingIsNotedOrRecorded)
{
    ViewLatency log (ViewLatency::View::log);

    ViewLatency::setEnabled (false);
    log.noteArrival (millisAgo (5));
    log.paintEnded();
    EXPECT_EQ (ViewLatency::numWaiting(), 0u);

    ViewLatency::setEnabled (true);
    log.noteArrival (millisAgo (5));
    log.forget(); // cleared before it was painted: never on screen
    log.paintEnded();

    {
        // A view that changes its kind, or goes, leaves nothing waiting behind.
        ViewLatency other (ViewLatency::View::log);
        other.noteArrival (millisAgo (5));
        other = ViewLatency (ViewLatency::View::window);
        other.noteArrival (millisAgo (5));
        EXPECT_EQ (ViewLatency::numWaiting(), 1u);
    }

    EXPECT_EQ (ViewLatency::numWaiting(), 0u);
    EXPECT_EQ (ViewLatency::numRecorded(), 0u);
}

TEST_F (ViewLatencyTest, DescribesTheFiguresInOneLine)
{
    ViewLatency::Figures figures;
    EXPECT_EQ (ViewLatency::describe (figures), "no events");

    figures.count = 10;
    figures.p50 = 3.14;
    figures.p95 = 12.4;
    figures.p99 = 15.0;
    figures.max = 19.84;
    figures.refreshMs = 10.0;
    EXPECT_EQ (ViewLatency::describe (figures), "p50=3.1 p95=12.4 p99=15.0 max=19.8 ms refresh=10.0 ms");
}
} // namespace
} // namespace Corvane
