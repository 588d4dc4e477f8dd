/*
 * Shows a one-line summary of activity at the bottom of the main window. A one-second timer and
 * every setter call tick. Tick refreshes the message rate from the noteMessage count at most every
 * 250 ms and rebuilds the text from the paused flag, the rate, the tempo and position sources and
 * the notice. It repaints only when that text differs from the last one. paint draws the text over
 * the header background, under a one-pixel border line.
 */
#include "app/StatusLine.h"

#include "midi/MidiEvent.h"
#include "theme/ColourContrast.h"
#include "theme/FontFactory.h"
#include "theme/ModernLookAndFeel.h"

namespace Corvane
{
StatusLine::StatusLine()
{
    setOpaque (true);
    // Starts the first rate window at construction, so the first tick measures from here.
    lastTickMs = juce::Time::getMillisecondCounterHiRes();
    text = makeText();
    startTimer (1000);
}

StatusLine::~StatusLine()
{
    stopTimer();
}

void StatusLine::setTempoSource (std::function<ClockTempo::Stats (juce::int64)> source)
{
    tempoSource = std::move (source);
    tick();
}

void StatusLine::setPositionSource (std::function<juce::String()> source)
{
    positionSource = std::move (source);
    tick();
}

ClockTempo::Stats StatusLine::getTempo() const
{
    // With no source set, a default Stats is returned, and makeText shows tempo only when its
    // valid flag is set.
    return tempoSource ? tempoSource (MidiEvent::steadyMicrosNow()) : ClockTempo::Stats {};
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

    if (positionSource)
        parts.add (positionSource());

    if (notice.isNotEmpty())
        parts.add (notice);

    // An empty position string or notice is dropped, so no blank field appears between the
    // separators.
    parts.removeEmptyStrings();

    return parts.joinIntoString ("   |   ");
}

void StatusLine::tick()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    const auto elapsed = now - lastTickMs;

    // The rate is averaged over at least 250 ms; closer setter-driven ticks keep counting, e.g.
    // 120 messages in 400 ms give 300 msg/s.
    if (elapsed >= 250.0)
    {
        rate = messagesSinceTick * 1000.0 / elapsed;
        messagesSinceTick = 0;
        lastTickMs = now;
    }

    auto newText = makeText();
    // Comparing the text keeps steady traffic from repainting the line on every tick.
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

    // The secondary text colour is adjusted to keep enough contrast against the header background.
    g.setColour (ColourContrast::ensure (ModernLookAndFeel::roleOf (*this, &Theme::textSecondary), { background }, ColourContrast::text));
    g.setFont (FontFactory::make (13.0f));
    g.drawFittedText (text, getLocalBounds().reduced (8, 0), juce::Justification::centredLeft, 1);
}
} // namespace Corvane
