#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane
{
/** A window's colour as a button that opens the colour selector. */
class ColorButton final : public juce::Component
{
public:
    ColorButton (const juce::String& windowName, juce::Colour color);

    void resized() override;
    void setColor (juce::Colour newColor);

    const juce::String windowName;
    juce::Colour color;
    juce::TextButton button { "RGB" };
    std::function<void()> onClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorButton)
};
} // namespace Corvane
