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
} // namespace Corvane
