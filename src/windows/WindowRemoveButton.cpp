/*
 * Implements a text button that reads "Remove" on red while its window is open and "Recreate" on
 * green while it is closed. toggleStateWithAnimation flips that state, and a 60 Hz timer blends
 * the fill from its current colour to the new one over ten ticks. A look-and-feel member supplies
 * the label font.
 */
#include "windows/WindowRemoveButton.h"

#include "theme/FontFactory.h"

namespace Corvane
{
namespace
{
const juce::Colour removeColor = juce::Colour (220, 70, 70).withAlpha (0.7f);
const juce::Colour recreateColor = juce::Colour (70, 180, 70).withAlpha (0.7f);
} // namespace

WindowRemoveButton::ButtonLookAndFeel::ButtonLookAndFeel()
    : font (FontFactory::make (12.0f))
{
}

juce::Font WindowRemoveButton::ButtonLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return font;
}

WindowRemoveButton::WindowRemoveButton (const juce::String& name, bool open)
    : windowName (name)
    , windowOpen (open)
{
    setButtonText (open ? "Remove" : "Recreate");
    setName (name + " Remove");
    // This bold font replaces the plain one that the look-and-feel's constructor made.
    buttonLookAndFeel.setButtonFont (FontFactory::make (12.0f, juce::Font::bold));
    setLookAndFeel (&buttonLookAndFeel);
    updateButtonColors();
}

WindowRemoveButton::~WindowRemoveButton()
{
    stopTimer();
    // buttonLookAndFeel is destroyed before the Component base, so the button lets go of it first.
    setLookAndFeel (nullptr);
}

void WindowRemoveButton::updateButtonColors()
{
    setColour (juce::TextButton::buttonColourId, windowOpen ? removeColor : recreateColor);
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xfff4f1e8));
}

void WindowRemoveButton::toggleStateWithAnimation()
{
    windowOpen = ! windowOpen;
    setButtonText (windowOpen ? "Remove" : "Recreate");

    // Starting from the current fill means a toggle made mid-animation glides on from wherever the
    // colour stands, with no jump.
    startColor = findColour (juce::TextButton::buttonColourId);
    targetColor = windowOpen ? removeColor : recreateColor;
    progress = 0.0f;
    startTimerHz (60);

    setColour (juce::TextButton::textColourOffId, juce::Colours::white);
}

void WindowRemoveButton::timerCallback()
{
    progress += 0.1f;

    // Ten ticks; the float sum of 0.1 lands just under 1 at the tenth.
    if (progress < 0.999f)
    {
        setColour (juce::TextButton::buttonColourId, startColor.interpolatedWith (targetColor, progress));
    }
    else
    {
        setColour (juce::TextButton::buttonColourId, targetColor);
        stopTimer();
    }

    repaint();
}
} // namespace Corvane
