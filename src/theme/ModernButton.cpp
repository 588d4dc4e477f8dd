/*
 * Draws a rounded text button whose fill and text colours come from theme roles each time it
 * paints, not from the framework's button colour ids. The variant picks the colour pair and
 * whether a fill or an outline is drawn. setVariant and setSize repaint only on a real change, and
 * getRecommendedHeight turns the size into pixels for callers laying buttons out.
 */
#include "theme/ModernButton.h"

#include "theme/ColourContrast.h"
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

    // Reached only for a size value outside the three listed, which then gets the medium height.
    return 40;
}

std::pair<juce::Colour, juce::Colour> ModernButton::getColours() const
{
    const auto accent = ModernLookAndFeel::roleOf (*this, &Theme::accent);
    const auto panel = ModernLookAndFeel::roleOf (*this, &Theme::panelBackground);

    switch (variant)
    {
        case Variant::Filled:
            return { accent, ColourContrast::ensure (ModernLookAndFeel::roleOf (*this, &Theme::textOnAccent), { accent }, ColourContrast::text) };
        case Variant::Outlined:
            return { juce::Colours::transparentBlack, ColourContrast::ensure (accent, { panel }, ColourContrast::text) };
        case Variant::TextOnly:
            break;
    }

    // Text-only buttons use secondary text, checked against the panel.
    return { juce::Colours::transparentBlack, ColourContrast::ensure (ModernLookAndFeel::roleOf (*this, &Theme::textSecondary), { panel }, ColourContrast::text) };
}

void ModernButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto [fill, text] = getColours();

    // When the button is both pressed and hovered, the pressed shading wins.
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
            g.setColour (text);
            // Outlined buttons draw their 1px border in the text colour, which has already been
            // lifted to a readable contrast against the panel.
            g.drawRoundedRectangle (area, 8.0f, 1.0f);
        }
    }

    g.setColour (text);
    g.setFont (ModernLookAndFeel::Typography::body());
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, true);
}
} // namespace Corvane
