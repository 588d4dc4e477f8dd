/*
 * Builds a slider whose value box sits below it, 60 by 20 and editable.
 */
#include "theme/ModernSlider.h"

namespace Corvane
{
ModernSlider::ModernSlider (juce::Slider::SliderStyle style)
    : juce::Slider (style, juce::Slider::TextBoxBelow)
{
    setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 20);
}
} // namespace Corvane
