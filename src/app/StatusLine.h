#pragma once

#include "services/ClockTempo.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane
{
/** The line at the bottom of the main window: messages per second, the tempo of incoming
    clock with its jitter, "PAUSED" while the displays are paused, and the latest notice.
    Message thread only. It ticks once a second and repaints only when its text changes. */
class StatusLine final : public juce::Component
    , private juce::Timer
{
public:
    StatusLine();
    ~StatusLine() override;

    static constexpr int height = 22;

    void noteMessage() noexcept { ++messagesSinceTick; }
    /** Where the tempo of incoming clock is read, given the steady clock's now in microseconds. */
    void setTempoSource (std::function<ClockTempo::Stats (juce::int64 nowMicros)> source);
    /** Where the running time code and song position are read ("MTC 01:02:03:04 25 fps"). */
    void setPositionSource (std::function<juce::String()> source);

    void setPaused (bool isPaused);
    void setNotice (const juce::String& text);

    /** The tempo shown: the mean of the last two beats and its jitter; not valid while no
        clock has come for a second. */
    ClockTempo::Stats getTempo() const;

    /** The text shown; recomputed by each tick (tests call tick themselves). */
    juce::String getText() const { return text; }
    void tick();

    void paint (juce::Graphics& g) override;
    /** How often it was painted (tests watch that traffic does not repaint it per frame). */
    int getPaintCount() const noexcept { return paintCount; }

private:
    void timerCallback() override { tick(); }
    juce::String makeText() const;

    juce::String text, notice;
    bool paused = false;
    int messagesSinceTick = 0;
    double lastTickMs = 0.0;
    double rate = 0.0;
    std::function<ClockTempo::Stats (juce::int64)> tempoSource;
    std::function<juce::String()> positionSource;
    int paintCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusLine)
};
} // namespace Corvane
