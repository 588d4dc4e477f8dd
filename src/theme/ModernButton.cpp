#include "theme/ModernButton.h"

#include "theme/ModernLookAndFeel.h"

namespace Corvane
{
ModernButton::ModernButton (const juce::String& text, Variant v, Size s)
    : juce::TextButton (text)
    , variant (v)
    , size (s)
{
}

void ModernButton::setVariant (Variant newVariant)
{
    if (variant == newVariant)
        return;

    variant = newVariant;
    repaint();
}

void ModernButton::setSize (Size newSize)
{
    if (size == newSize)
        return;

    size = newSize;
    repaint();
}

int ModernButton::getRecommendedHeight() const
{
    switch (size)
    {
        case Size::Small: return 32;
        case Size::Medium: return 40;
        case Size::Large: return 48;
    }

    return 40;
}

void ModernButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    using Colors = ModernLookAndFeel::Colors;
    juce::Colour fill, text;

    switch (variant)
    {
        case Variant::Filled:
            fill = Colors::accent;
            text = Colors::textPrimary;
            break;
        case Variant::Outlined:
            fill = juce::Colours::transparentBlack;
            text = Colors::accent;
            break;
        case Variant::TextOnly:
            fill = juce::Colours::transparentBlack;
            text = Colors::textSecondary;
            break;
    }

    if (down)
        fill = fill.darker (0.1f);
    else if (highlighted)
        fill = fill.brighter (0.1f);

    const auto area = getLocalBounds().toFloat();

    if (variant != Variant::TextOnly)
    {
        g.setColour (fill);
        g.fillRoundedRectangle (area, 8.0f);

        if (variant == Variant::Outlined)
        {
            g.setColour (Colors::accent);
            g.drawRoundedRectangle (area, 8.0f, 1.0f);
        }
    }

    g.setColour (text);
    g.setFont (ModernLookAndFeel::Typography::body());
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, true);
}
} // namespace Corvane
