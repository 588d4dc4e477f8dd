#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane
{
/** A label in one of six text styles, coloured from the theme it is drawn in. */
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

    void lookAndFeelChanged() override;

private:
    juce::Colour styleColour() const;

    Style style;
    juce::Colour appliedColour; // the style's colour last set; a colour set by hand differs

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModernLabel)
};
} // namespace Corvane
