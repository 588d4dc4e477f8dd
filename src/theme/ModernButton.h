#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane
{
/** A text button in one of three variants and sizes, coloured from the theme it is drawn in. */
class ModernButton final : public juce::TextButton
{
public:
    enum class Variant
    {
        Filled = 0,
        Outlined = 1,
        TextOnly = 2
    };

    enum class Size
    {
        Small = 0,
        Medium = 1,
        Large = 2
    };

    ModernButton (const juce::String& text, Variant variant = Variant::Filled, Size size = Size::Medium);

    void setVariant (Variant newVariant);
    void setSize (Size newSize);
    using juce::TextButton::setSize;

    Variant getVariant() const noexcept { return variant; }
    Size getButtonSize() const noexcept { return size; }
    int getRecommendedHeight() const;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void updateColors() {}

    /** The fill (transparent when not filled) and text colours of a resting button; the text
        is readable on the fill, or on the panel behind when there is none. */
    std::pair<juce::Colour, juce::Colour> getColours() const;

private:
    Variant variant;
    Size size;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModernButton)
};
} // namespace Corvane
