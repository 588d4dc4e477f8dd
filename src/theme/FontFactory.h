#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Corvane
{
/** The one place that makes fonts from a height and style, so that moving to the framework's
    font options type touches only this file. */
struct FontFactory final
{
    static juce::Font make (float height, int styleFlags = juce::Font::plain);
    static juce::Font monospaced (float height, int styleFlags = juce::Font::plain);
    /** A face (empty: the default sans-serif) in a named style ("Bold", "SemiBold", "Regular"). */
    static juce::Font withStyle (const juce::String& typefaceName, const juce::String& style, float height);
    /** The default monospaced face in its "Regular" style, or plain where it has none. */
    static juce::Font monospacedRegular (float height);
};
} // namespace Corvane
