/*
 * Declares a card component whose elevation and corner radius are plain fields read at paint time.
 * It does no layout of its own, because resized is empty.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane
{
/** A rounded container drawn by the look-and-feel; children go in getContentBounds(). */
class ModernCard final : public juce::Component
{
public:
    explicit ModernCard (bool elevated = false, float cornerRadius = 8.0f);

    void setElevated (bool shouldBeElevated);
    void setCornerRadius (float newRadius);
    bool isElevated() const noexcept { return elevated; }
    float getCornerRadius() const noexcept { return cornerRadius; }

    juce::Rectangle<int> getContentBounds() const;

    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    bool elevated;
    float cornerRadius;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModernCard)
};
} // namespace Corvane
