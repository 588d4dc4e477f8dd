#include "app/StatusLine.h"

#include "theme/ColourContrast.h"
#include "theme/FontFactory.h"
#include "theme/ModernLookAndFeel.h"

#include <cmath>

namespace Corvane
{
namespace
{
constexpr size_t intervalsKept = 48; // two beats of clock
constexpr double staleAfterMs = 1000.0;
} // namespace

StatusLine::StatusLine()
{
    setOpaque (true);
    lastTickMs = juce::Time::getMillisecondCounterHiRes();
    text = makeText();
    startTimer (1000);
}

StatusLine::~StatusLine()
{
    stopTimer();
}

void StatusLine::noteClock (double timeSeconds)
{
    if (lastClock >= 0.0)
    {
        const auto interval = timeSeconds - lastClock;

        // A gap of more than a second is a stop, not a slow tempo: start again.
        if (interval <= 0.0 || interval > 1.0)
            clockIntervals.clear();
        else
            clockIntervals.push_back (interval);

        while (clockIntervals.size() > intervalsKept)
            clockIntervals.pop_front();
    }

    lastClock = timeSeconds;
    lastClockWallMs = juce::Time::getMillisecondCounterHiRes();
}

StatusLine::Tempo StatusLine::getTempo() const
{
    Tempo tempo;
    if (clockIntervals.size() < 2 || juce::Time::getMillisecondCounterHiRes() - lastClockWallMs > staleAfterMs)
        return tempo;

    double sum = 0.0;
    for (auto interval : clockIntervals)
        sum += interval;
    const auto mean = sum / static_cast<double> (clockIntervals.size());

    double squares = 0.0;
    for (auto interval : clockIntervals)
        squares += (interval - mean) * (interval - mean);

    tempo.bpm = 60.0 / (mean * 24.0);
    tempo.jitterMs = std::sqrt (squares / static_cast<double> (clockIntervals.size())) * 1000.0;
    tempo.valid = true;
    return tempo;
}

void StatusLine::setPaused (bool isPaused)
{
    paused = isPaused;
    tick();
}

void StatusLine::setNotice (const juce::String& newNotice)
{
    notice = newNotice;
    tick();
}

juce::String StatusLine::makeText() const
{
    juce::StringArray parts;
    if (paused)
        parts.add ("PAUSED");

    parts.add (juce::String (juce::roundToInt (rate)) + " msg/s");

    if (const auto tempo = getTempo(); tempo.valid)
        parts.add ("Tempo " + juce::String (tempo.bpm, 1) + " BPM, jitter " + juce::String (tempo.jitterMs, 2) + " ms");

    if (notice.isNotEmpty())
        parts.add (notice);

    return parts.joinIntoString ("   |   ");
}

void StatusLine::tick()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    const auto elapsed = now - lastTickMs;

    if (elapsed >= 250.0)
    {
        rate = messagesSinceTick * 1000.0 / elapsed;
        messagesSinceTick = 0;
        lastTickMs = now;
    }

    auto newText = makeText();
    if (newText != text)
    {
        text = std::move (newText);
        repaint();
    }
}

void StatusLine::paint (juce::Graphics& g)
{
    ++paintCount;
    const auto background = ModernLookAndFeel::roleOf (*this, &Theme::headerBackground);
    g.fillAll (background);
    g.setColour (ModernLookAndFeel::roleOf (*this, &Theme::border));
    g.fillRect (0, 0, getWidth(), 1);

    g.setColour (ColourContrast::ensure (ModernLookAndFeel::roleOf (*this, &Theme::textSecondary), { background }, ColourContrast::text));
    g.setFont (FontFactory::make (13.0f));
    g.drawFittedText (text, getLocalBounds().reduced (8, 0), juce::Justification::centredLeft, 1);
}
} // namespace Corvane
