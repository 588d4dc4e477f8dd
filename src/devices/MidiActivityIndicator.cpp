/*
 * Drives a round activity light. triggerActivity stamps the time from a replaceable clock, lights
 * the light and starts a 30 Hz timer. Each tick turns the light off once more than 100 ms have
 * passed, and stops the timer as soon as the light is off. Painting takes its fill and ring
 * colours from getColours, which reads theme roles and raises their contrast against the theme
 * background.
 */
#include "devices/MidiActivityIndicator.h"

#include "theme/ColourContrast.h"
#include "theme/ModernLookAndFeel.h"

namespace Corvane
{
MidiActivityIndicator::MidiActivityIndicator() = default;

MidiActivityIndicator::~MidiActivityIndicator()
{
    stopTimer();
}

void MidiActivityIndicator::triggerActivity()
{
    lastActivityTime = clock();

    if (! isActive)
    {
        isActive = true;
        repaint();
    }

    // A trigger while the light is lit only updates the time stamp; the timer that is already
    // running is reused.
    if (! isTimerRunning())
        startTimerHz (30);
}

void MidiActivityIndicator::timerCallback()
{
    // The clock value is widened to 64 bits before the comparison; a trigger at 1000 ms goes off
    // at the first tick that reads 1101 or later.
    if (isActive && static_cast<juce::int64> (clock()) > lastActivityTime + 100)
    {
        isActive = false;
        repaint();
    }

    if (! isActive)
        stopTimer();
}

std::pair<juce::Colour, juce::Colour> MidiActivityIndicator::getColours() const
{
    const auto panel = ModernLookAndFeel::roleOf (*this, &Theme::background);

    if (isActive)
    {
        const auto lit = ColourContrast::ensure (ModernLookAndFeel::roleOf (*this, &Theme::midiActive), { panel }, ColourContrast::indicator);
        return { lit, lit };
    }

    // Off: the fill uses the inactive colour, and the ring uses the tertiary text colour made
    // readable against the background.
    return { ModernLookAndFeel::roleOf (*this, &Theme::midiInactive),
        ColourContrast::ensure (ModernLookAndFeel::roleOf (*this, &Theme::textTertiary), { panel }, ColourContrast::indicator) };
}

void MidiActivityIndicator::paint (juce::Graphics& g)
{
    const auto [fill, ring] = getColours();
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (fill);
    g.fillEllipse (area);
    g.setColour (ring);
    g.drawEllipse (area.reduced (0.75f), 1.5f);
}
} // namespace Corvane
