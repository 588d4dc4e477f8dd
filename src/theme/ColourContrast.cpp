/*
 * Computes relative luminance and contrast ratios of colours, and moves a colour towards white or
 * black until it reads against the given backgrounds. ensure calls worstRatio, which calls ratio,
 * which calls luminance on both colours; alpha plays no part in any of these sums.
 */
#include "theme/ColourContrast.h"

#include <cmath>

namespace Corvane
{
namespace
{
// Maps an 8-bit sRGB channel to linear light, so 0 stays 0 and 255 becomes 1.
float linear (juce::uint8 channel) noexcept
{
    const auto v = static_cast<float> (channel) / 255.0f;
    return v <= 0.03928f ? v / 12.92f : std::pow ((v + 0.055f) / 1.055f, 2.4f);
}

float worstRatio (juce::Colour colour, std::initializer_list<juce::Colour> backgrounds) noexcept
{
    // 21 is the highest possible ratio, so an empty background list passes any minimum up to 21.
    auto worst = 21.0f;
    for (const auto& background : backgrounds)
        worst = juce::jmin (worst, ColourContrast::ratio (colour, background));
    return worst;
}
} // namespace

float ColourContrast::luminance (juce::Colour colour) noexcept
{
    return 0.2126f * linear (colour.getRed()) + 0.7152f * linear (colour.getGreen()) + 0.0722f * linear (colour.getBlue());
}

float ColourContrast::ratio (juce::Colour a, juce::Colour b) noexcept
{
    const auto la = luminance (a);
    const auto lb = luminance (b);
    // Lighter over darker, each plus 0.05: white on black gives 1.05 / 0.05 = 21.
    return (juce::jmax (la, lb) + 0.05f) / (juce::jmin (la, lb) + 0.05f);
}

juce::Colour ColourContrast::ensure (juce::Colour colour, std::initializer_list<juce::Colour> backgrounds, float minimum)
{
    if (worstRatio (colour, backgrounds) >= minimum)
        return colour;

    // Blending runs on the opaque colour so only RGB moves, and the original alpha is put back on
    // whatever is returned.
    const auto opaque = colour.withAlpha (1.0f);

    // Amounts rise by 0.05, with white tried before black at each amount, so the first pass found
    // is the smallest blend in either direction.
    for (int step = 1; step <= 20; ++step)
    {
        const auto amount = static_cast<float> (step) / 20.0f;

        for (const auto target : { juce::Colours::white, juce::Colours::black })
        {
            const auto candidate = opaque.interpolatedWith (target, amount);
            if (worstRatio (candidate, backgrounds) >= minimum)
                return candidate.withAlpha (colour.getAlpha());
        }
    }

    const auto white = worstRatio (juce::Colours::white, backgrounds);
    const auto black = worstRatio (juce::Colours::black, backgrounds);
    return (white >= black ? juce::Colours::white : juce::Colours::black).withAlpha (colour.getAlpha());
}
} // namespace Corvane
