#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>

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
    /** A clock tick (F8) at this time stamp, in seconds. */
    void noteClock (double timeSeconds);

    void setPaused (bool isPaused);
    void setNotice (const juce::String& text);

    /** Tempo from the clock intervals of the last two beats, and their standard deviation in
        milliseconds; nothing while no clock has come for a second. */
    struct Tempo
    {
        double bpm = 0.0;
        double jitterMs = 0.0;
        bool valid = false;
    };
    Tempo getTempo() const;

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
    std::deque<double> clockIntervals; // seconds
    double lastClock = -1.0;
    double lastClockWallMs = 0.0;
    int paintCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusLine)
};
} // namespace Corvane
