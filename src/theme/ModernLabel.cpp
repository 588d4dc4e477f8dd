#include "theme/ModernLabel.h"

#include "theme/ModernLookAndFeel.h"

namespace Corvane
{
ModernLabel::ModernLabel (const juce::String& text, Style s)
    : juce::Label ({}, text)
    , style (s)
{
    updateFont();
}

void ModernLabel::setStyle (Style newStyle)
{
    if (style == newStyle)
        return;

    style = newStyle;
    updateFont();
}

void ModernLabel::updateFont()
{
    using Colors = ModernLookAndFeel::Colors;
    using Type = ModernLookAndFeel::Typography;

    switch (style)
    {
        case Style::Heading1:
            setFont (Type::heading1());
            setColour (textColourId, Colors::textPrimary);
            break;
        case Style::Heading2:
            setFont (Type::heading2());
            setColour (textColourId, Colors::textPrimary);
            break;
        case Style::Heading3:
            setFont (Type::heading3());
            setColour (textColourId, Colors::textPrimary);
            break;
        case Style::Body:
            setFont (Type::body());
            setColour (textColourId, Colors::textPrimary);
            break;
        case Style::BodySmall:
            setFont (Type::bodySmall());
            setColour (textColourId, Colors::textSecondary);
            break;
        case Style::Caption:
            setFont (Type::caption());
            setColour (textColourId, Colors::textTertiary);
            break;
    }
}
} // namespace Corvane
