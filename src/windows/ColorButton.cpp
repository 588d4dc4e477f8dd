/*
 * Wraps a TextButton that shows a colour as its fill, picks a text colour readable on that fill,
 * and hands the button's clicks on to the owner's onClick callback.
 */
#include "windows/ColorButton.h"

namespace Corvane
{
namespace
{
/** The text colour that stays readable on a button of this colour. */
juce::Colour textColorOn (juce::Colour background)
{
    // Weighted sum of the channels. White gives 0.9582 and gets the dark text; pure red gives
    // 0.299 and gets the light text.
    const auto brightness = 0.299f * background.getFloatRed() + 0.587f * background.getFloatGreen() + 0.0722f * background.getFloatBlue();
    return brightness > 0.5f ? juce::Colour (0xff2a2a2a) : juce::Colour (0xfff4f1e8);
}
} // namespace

ColorButton::ColorButton (const juce::String& name, juce::Colour c)
    : windowName (name)
{
    button.setTitle (name + " Color");
    button.onClick = [this]
    {
        if (onClick)
            onClick();
    };
    addAndMakeVisible (button);
    setColor (c);
}

void ColorButton::resized()
{
    button.setBounds (getLocalBounds());
}

void ColorButton::setColor (juce::Colour newColor)
{
    color = newColor;
    button.setColour (juce::TextButton::buttonColourId, newColor);
    button.setColour (juce::TextButton::textColourOffId, textColorOn (newColor));
}
} // namespace Corvane
