/*
 * Builds fonts from a height and either style flags or a named style, and uses the default
 * sans-serif face when given an empty typeface name.
 */
#include "theme/FontFactory.h"

namespace Corvane
{
juce::Font FontFactory::make (float height, int styleFlags)
{
    return juce::Font (height, styleFlags);
}

juce::Font FontFactory::monospaced (float height, int styleFlags)
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), height, styleFlags);
}

juce::Font FontFactory::withStyle (const juce::String& typefaceName, const juce::String& style, float height)
{
    return juce::Font (typefaceName.isNotEmpty() ? typefaceName : juce::Font::getDefaultSansSerifFontName(), style, height);
}

juce::Font FontFactory::monospacedRegular (float height)
{
    juce::Font font (juce::Font::getDefaultMonospacedFontName(), "Regular", height);
    const auto style = font.getTypefaceStyle();

    // When the face resolves the "Regular" request to some other style, the flag-based plain font
    // replaces it.
    if (style != "Regular" && style != "Plain")
        font = juce::Font (juce::Font::getDefaultMonospacedFontName(), height, juce::Font::plain);

    return font;
}
} // namespace Corvane
