#pragma once

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>

namespace Corvane
{
/** Contrast between colours as screen readability guidelines measure it (relative luminance,
    1:1 to 21:1), and the nearest readable version of a colour. */
struct ColourContrast final
{
    /** Minimum for text against its background. */
    static constexpr float text = 4.5f;
    /** Minimum for indicators, outlines and thumbs against their background. */
    static constexpr float indicator = 3.0f;

    static float luminance (juce::Colour colour) noexcept;
    static float ratio (juce::Colour a, juce::Colour b) noexcept;

    /** The colour itself when it reaches the minimum against every background; otherwise the
        colour moved towards white or black, by the smallest step that reaches it (keeping its
        hue as far as possible and its alpha); black or white, whichever is better, when no
        blend does. */
    static juce::Colour ensure (juce::Colour colour, std::initializer_list<juce::Colour> backgrounds, float minimum);
};
} // namespace Corvane
