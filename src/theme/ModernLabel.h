#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane
{
/** A label in one of six text styles of the built-in palette. */
class ModernLabel final : public juce::Label
{
public:
    enum class Style
    {
        Heading1 = 0,
        Heading2 = 1,
        Heading3 = 2,
        Body = 3,
        BodySmall = 4,
        Caption = 5
    };

    ModernLabel (const juce::String& text, Style style = Style::Body);

    void setStyle (Style newStyle);
    Style getStyle() const noexcept { return style; }
    void updateFont();

private:
    Style style;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModernLabel)
};
} // namespace Corvane
