/*
 * Draws a rounded strip a little brighter than the window background behind a bold title that sits
 * 5 pixels inside it.
 */
#include "devices/AudioMidiDeviceGroupHeader.h"

#include "theme/FontFactory.h"

namespace Corvane
{
AudioMidiDeviceGroupHeader::AudioMidiDeviceGroupHeader (const juce::String& title)
{
    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setFont (FontFactory::make (16.0f).boldened());
    addAndMakeVisible (titleLabel);
}

void AudioMidiDeviceGroupHeader::paint (juce::Graphics& g)
{
    g.setColour (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId).brighter (0.1f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
}

void AudioMidiDeviceGroupHeader::resized()
{
    const auto area = getLocalBounds().reduced (5);
    // The title is at most 24 pixels high, so a taller header keeps it at its top.
    titleLabel.setBounds (area.getX(), area.getY(), area.getWidth(), juce::jmin (area.getHeight(), 24));
}
} // namespace Corvane
