/*
 * Builds a colour editor of three 0 to 255 sliders, one per channel, with a small swatch drawn
 * beside each and an Apply button along the bottom. The constructor styles the sliders from a
 * shared table, and paint reads the same table, so each swatch matches its slider's thumb.
 * setColor loads a colour into the sliders silently, and getSliderColor reads the edited values
 * back as a colour.
 */
#include "windows/RGBSliders.h"

namespace Corvane
{
namespace
{
struct SliderStyle
{
    const char* suffix;
    const char* channel;
    juce::uint32 thumb;
};

// The entries' order matches the sliders' order in the constructor and the swatch rows in paint:
// index 0 is red, 1 green, 2 blue.
constexpr SliderStyle sliderStyles[] = {
    { " R", "Red", 0xffff4444 },
    { " G", "Green", 0xff44aa44 },
    { " B", "Blue", 0xff4488ff },
};
} // namespace

RGBSliders::RGBSliders (const juce::String& name, juce::Colour c)
    : windowName (name)
    , color (c)
{
    juce::Slider* sliders[] = { &redSlider, &greenSlider, &blueSlider };

    for (size_t i = 0; i < 3; ++i)
    {
        auto& slider = *sliders[i];
        const auto& style = sliderStyles[i];
        // Whole steps from 0 to 255 match the range of one byte of a colour channel.
        slider.setRange (0.0, 255.0, 1.0);
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 50, 20);
        slider.setTextValueSuffix (style.suffix);
        slider.setColour (juce::Slider::thumbColourId, juce::Colour (style.thumb));
        // The track uses the thumb colour at half alpha.
        slider.setColour (juce::Slider::trackColourId, juce::Colour (style.thumb).withAlpha (0.5f));
        slider.setTitle (name + " " + style.channel);
        addAndMakeVisible (slider);
    }

    applyButton.setTitle (name + " Apply");
    addAndMakeVisible (applyButton);
    // This runs after setRange: a slider's default range would clamp these values.
    setColor (c);
}

void RGBSliders::paint (juce::Graphics& g)
{
    const auto outline = getLookAndFeel().findColour (juce::Label::textColourId);

    for (int i = 0; i < 3; ++i)
    {
        // Rows are 25 px apart, like the sliders in resized, and each 12 px square starts at y 4,
        // so it sits centred in its 20 px slider row.
        const juce::Rectangle<float> swatch (2.0f, 4.0f + 25.0f * static_cast<float> (i), 12.0f, 12.0f);
        g.setColour (juce::Colour (sliderStyles[i].thumb));
        g.fillRect (swatch);
        g.setColour (outline);
        g.drawRect (swatch, 1.0f);
    }
}

void RGBSliders::resized()
{
    const auto w = getWidth();
    // The 18 px left margin keeps the sliders clear of the swatches, which paint draws from x 2 to
    // 14.
    redSlider.setBounds (18, 0, w - 18, 20);
    greenSlider.setBounds (18, 25, w - 18, 20);
    blueSlider.setBounds (18, 50, w - 18, 20);
    // The button is pinned to the bottom 25 px, so it stays clear of the blue slider, which ends
    // at y 70, only when the height is at least 95.
    applyButton.setBounds (0, getHeight() - 25, w, 25);
}

void RGBSliders::setColor (juce::Colour newColor)
{
    color = newColor;
    redSlider.setValue (newColor.getRed(), juce::dontSendNotification);
    greenSlider.setValue (newColor.getGreen(), juce::dontSendNotification);
    blueSlider.setValue (newColor.getBlue(), juce::dontSendNotification);
}

juce::Colour RGBSliders::getSliderColor() const
{
    const auto component = [] (const juce::Slider& s)
    {
        // Rounding, then clamping to 0..255, turns any slider value into a valid channel byte.
        return static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (s.getValue())));
    };
    return juce::Colour (component (redSlider), component (greenSlider), component (blueSlider));
}
} // namespace Corvane
