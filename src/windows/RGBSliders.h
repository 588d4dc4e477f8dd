#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane
{
/** Three sliders and an "Apply" button that set one window's background colour. */
class RGBSliders final : public juce::Component
{
public:
    RGBSliders (const juce::String& windowName, juce::Colour color);

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** Shows a colour on the sliders without telling their listeners. */
    void setColor (juce::Colour newColor);
    juce::Colour getSliderColor() const;

    const juce::String windowName;
    juce::Colour color;
    juce::Slider redSlider, greenSlider, blueSlider;
    juce::TextButton applyButton { "Apply" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RGBSliders)
};
} // namespace Corvane
