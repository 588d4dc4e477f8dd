#include "devices/MidiActivityIndicator.h"

#include "theme/ModernLookAndFeel.h"

namespace Corvane
{
MidiActivityIndicator::MidiActivityIndicator()
{
    startTimerHz (30);
}

MidiActivityIndicator::~MidiActivityIndicator()
{
    stopTimer();
}

void MidiActivityIndicator::triggerActivity()
{
    isActive = true;
    lastActivityTime = clock();
    repaint();
}

void MidiActivityIndicator::timerCallback()
{
    if (isActive && static_cast<juce::int64> (clock()) > lastActivityTime + 100)
    {
        isActive = false;
        repaint();
    }
}

void MidiActivityIndicator::paint (juce::Graphics& g)
{
    g.setColour (isActive ? ModernLookAndFeel::Colors::midiActive : ModernLookAndFeel::Colors::midiInactive);
    g.fillEllipse (getLocalBounds().toFloat());
}
} // namespace Corvane
