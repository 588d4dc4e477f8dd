#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Corvane
{
/** How long after its arrival an event is on screen, per kind of view: a view notes the
    arrival stamp of each event it is handed and, when its next paint ends, records the time
    from each arrival to that moment.

    Off unless switched on (the replay tool does, for its statistics): a view then notes
    nothing and its paint records nothing. Message thread only.
*/
class ViewLatency final
{
public:
    enum class View
    {
        cascade, // the main window's cascade
        log, // the main window's log list
        window // the display windows "A" to "Z", in either mode
    };
    static constexpr int numViews = 3;
    static const char* nameOf (View view) noexcept;

    explicit ViewLatency (View view) noexcept
        : kind (view)
    {}

    /** The view was handed an event that arrived at this steady-clock time (µs). */
    void noteArrival (juce::int64 steadyMicros)
    {
        if (enabled)
        {
            waiting.push_back (steadyMicros);
            ++waitingEverywhere;
        }
    }

    /** The view's paint ended: every event noted since the last paint is on screen now. */
    void paintEnded();

    /** The view no longer shows what it was handed (cleared, switched away). */
    void forget() noexcept;

    ViewLatency (const ViewLatency&) = delete;
    ViewLatency& operator= (const ViewLatency&) = delete;
    /** A view that changes its kind takes a new one; what the old one waited for is dropped. */
    ViewLatency& operator= (ViewLatency&& other) noexcept;
    ~ViewLatency() { forget(); }

    View view() const noexcept { return kind; }

    /** What the views of one kind recorded, in milliseconds. The refresh period is the median
        time between two paints of that kind that put something new on screen. */
    struct Figures
    {
        size_t count = 0;
        double p50 = 0.0, p95 = 0.0, p99 = 0.0, max = 0.0, refreshMs = 0.0;
    };
    static Figures figuresOf (View view);
    /** "p50=3.1 p95=12.4 p99=15.0 max=19.8 ms refresh=10.0 ms", or "no events". */
    static juce::String describe (const Figures& figures);

    static void setEnabled (bool shouldRecord) noexcept { enabled = shouldRecord; }
    static bool isEnabled() noexcept { return enabled; }
    /** Events handed to some view that no paint has shown yet. */
    static size_t numWaiting() noexcept { return waitingEverywhere; }
    /** Events recorded so far, in every kind of view. */
    static size_t numRecorded();
    /** Forgets every figure recorded so far. */
    static void resetFigures();

    /** Samples kept per kind of view; later ones are counted in nothing (a run of more events
        than this measures its start). */
    static constexpr size_t maxSamples = 4'000'000;

private:
    View kind;
    std::vector<juce::int64> waiting;

    static bool enabled;
    static size_t waitingEverywhere;
};
} // namespace Corvane
