/*
 * A label whose font and text colour follow its style. updateFont sets both and records the colour
 * it set, and lookAndFeelChanged works the colour out again from the current theme only while the
 * label still shows that recorded colour.
 */
#include "theme/ModernLabel.h"

#include "theme/ModernLookAndFeel.h"

namespace Corvane
{
ModernLabel::ModernLabel (const juce::String& text, Style s)
    : juce::Label ({}, text)
    , style (s)
{
    // Runs here so that a new label already has its style's font and colour before any
    // look-and-feel change.
    updateFont();
}

void ModernLabel::setStyle (Style newStyle)
{
    // A different style replaces the font and also the text colour, even one that was set by hand.
    if (style == newStyle)
        return;

    style = newStyle;
    updateFont();
}

juce::Colour ModernLabel::styleColour() const
{
    switch (style)
    {
        case Style::BodySmall: return ModernLookAndFeel::roleOf (*this, &Theme::textSecondary);
        case Style::Caption: return ModernLookAndFeel::roleOf (*this, &Theme::textTertiary);
        case Style::Heading1:
        case Style::Heading2:
        case Style::Heading3:
        case Style::Body: break;
    }

    return ModernLookAndFeel::roleOf (*this, &Theme::textPrimary);
}

void ModernLabel::updateFont()
{
    using Type = ModernLookAndFeel::Typography;

    switch (style)
    {
        case Style::Heading1: setFont (Type::heading1()); break;
        case Style::Heading2: setFont (Type::heading2()); break;
        case Style::Heading3: setFont (Type::heading3()); break;
        case Style::Body: setFont (Type::body()); break;
        case Style::BodySmall: setFont (Type::bodySmall()); break;
        case Style::Caption: setFont (Type::caption()); break;
    }

    appliedColour = styleColour();
    setColour (textColourId, appliedColour);
}

void ModernLabel::lookAndFeelChanged()
{
    juce::Label::lookAndFeelChanged();

    // A new look-and-feel or theme recolours the text, unless a colour was set by hand.
    if (findColour (textColourId) == appliedColour)
    {
        appliedColour = styleColour();
        setColour (textColourId, appliedColour);
    }
}
} // namespace Corvane
