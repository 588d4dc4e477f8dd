/*
 * Measures display latency per kind of view. Each ViewLatency object keeps the arrival stamps its
 * view was handed, and paintEnded turns them into samples in a process-wide table with one
 * Recorded per kind, together with the interval since that kind's previous paint. A static counter
 * tracks stamps waiting in all objects; forget, the destructor and move assignment keep it in
 * step. figuresOf sorts copies of one kind's samples for percentiles, and describe formats them.
 */
#include "services/ViewLatency.h"

#include "midi/MidiEvent.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Corvane
{
bool ViewLatency::enabled = false;
size_t ViewLatency::waitingEverywhere = 0;

namespace
{
struct Recorded
{
    std::vector<float> samplesMs; // arrival to end of paint
    std::vector<float> refreshMs; // between paints that showed something new
    juce::int64 lastPaintMicros = 0;
};

// Built on first use and shared by every object of the same kind.
std::array<Recorded, ViewLatency::numViews>& recorded()
{
    static std::array<Recorded, ViewLatency::numViews> figures;
    return figures;
}

/** The value below which the given share of the sorted samples lie (nearest rank). */
double percentile (const std::vector<float>& sorted, double share)
{
    if (sorted.empty())
        return 0.0;

    // Nearest rank: with 10 samples, 0.95 gives rank ceil(9.5) = 10, index 9; 0.50 gives rank 5,
    // index 4.
    const auto rank = static_cast<size_t> (std::ceil (share * static_cast<double> (sorted.size())));
    return sorted[juce::jlimit<size_t> (0, sorted.size() - 1, rank == 0 ? 0 : rank - 1)];
}
} // namespace

const char* ViewLatency::nameOf (View view) noexcept
{
    switch (view)
    {
        case View::cascade: return "cascade";
        case View::log: return "log";
        case View::window: return "window";
    }
    return "";
}

void ViewLatency::paintEnded()
{
    // A paint with nothing waiting records nothing, so refresh intervals span only paints that
    // showed something new.
    if (waiting.empty())
        return;

    const auto now = MidiEvent::steadyMicrosNow();
    auto& into = recorded()[static_cast<size_t> (kind)];

    // Past maxSamples the remaining arrivals are not recorded, but forget below still clears them
    // from waiting.
    for (const auto arrival : waiting)
        if (into.samplesMs.size() < maxSamples)
            into.samplesMs.push_back (static_cast<float> (now - arrival) / 1000.0f);

    if (into.lastPaintMicros != 0 && into.refreshMs.size() < maxSamples)
        into.refreshMs.push_back (static_cast<float> (now - into.lastPaintMicros) / 1000.0f);

    into.lastPaintMicros = now;
    forget();
}

void ViewLatency::forget() noexcept
{
    // Clamped so the shared counter cannot wrap below zero.
    waitingEverywhere -= juce::jmin (waitingEverywhere, waiting.size());
    waiting.clear();
}

ViewLatency& ViewLatency::operator= (ViewLatency&& other) noexcept
{
    forget();
    kind = other.kind;
    waiting = std::move (other.waiting);
    // Clearing the source keeps its destructor from subtracting the moved stamps again, so the
    // shared count stays right.
    other.waiting.clear();
    return *this;
}

size_t ViewLatency::numRecorded()
{
    size_t count = 0;
    for (const auto& figures : recorded())
        count += figures.samplesMs.size();
    return count;
}

ViewLatency::Figures ViewLatency::figuresOf (View view)
{
    const auto& from = recorded()[static_cast<size_t> (view)];
    auto samples = from.samplesMs;
    auto refresh = from.refreshMs;
    std::sort (samples.begin(), samples.end());
    std::sort (refresh.begin(), refresh.end());

    Figures figures;
    figures.count = samples.size();
    figures.p50 = percentile (samples, 0.50);
    figures.p95 = percentile (samples, 0.95);
    figures.p99 = percentile (samples, 0.99);
    // The sorted copy's last element is the largest sample.
    figures.max = samples.empty() ? 0.0 : samples.back();
    figures.refreshMs = percentile (refresh, 0.50);
    return figures;
}

juce::String ViewLatency::describe (const Figures& figures)
{
    if (figures.count == 0)
        return "no events";

    const auto ms = [] (double value)
    {
        return juce::String (value, 1);
    };
    return "p50=" + ms (figures.p50) + " p95=" + ms (figures.p95) + " p99=" + ms (figures.p99) + " max=" + ms (figures.max)
           + " ms refresh=" + ms (figures.refreshMs) + " ms";
}

void ViewLatency::resetFigures()
{
    for (auto& figures : recorded())
        figures = {};
}
} // namespace Corvane
