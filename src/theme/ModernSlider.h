#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane
{
/** A slider with an editable value box below it, drawn by the look-and-feel. */
class ModernSlider final : public juce::Slider
{
public:
    explicit ModernSlider (juce::Slider::SliderStyle style = juce::Slider::LinearHorizontal);

    void paint (juce::Graphics& g) override { juce::Slider::paint (g); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModernSlider)
};
} // namespace Corvane
