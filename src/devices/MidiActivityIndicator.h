#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane
{
/** A round light that flashes when a message from its device is accepted; it goes off at the
    first tick more than 100 ms after the last trigger. It ticks only while it is lit. Off, it is
    a ring, so that it stays visible on a panel of its own colour. */
class MidiActivityIndicator final : public juce::Component
    , public juce::Timer
{
public:
    /** Milliseconds since some fixed start; replaceable so that tests drive time. */
    using Clock = juce::uint32 (*)();

    MidiActivityIndicator();
    ~MidiActivityIndicator() override;

    void triggerActivity();
    void timerCallback() override;
    void paint (juce::Graphics& g) override;

    bool isLit() const noexcept { return isActive; }
    bool isTicking() const noexcept { return isTimerRunning(); }

    /** The light's fill and ring colours in the theme it is drawn in, each readable against
        the panel behind it. */
    std::pair<juce::Colour, juce::Colour> getColours() const;
    void setClock (Clock newClock) noexcept { clock = newClock; }

private:
    bool isActive = false;
    juce::int64 lastActivityTime = 0;
    Clock clock = &juce::Time::getMillisecondCounter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiActivityIndicator)
};
} // namespace Corvane
