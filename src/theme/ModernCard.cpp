/*
 * A rounded container that repaints when its elevation or corner radius changes. It hands its
 * drawing to ModernLookAndFeel::drawCard, or fills a flat grey shape under any other
 * look-and-feel.
 */
#include "theme/ModernCard.h"

#include "theme/ModernLookAndFeel.h"

namespace Corvane
{
ModernCard::ModernCard (bool e, float radius)
    : elevated (e)
    , cornerRadius (radius)
{
}

void ModernCard::setElevated (bool shouldBeElevated)
{
    if (elevated == shouldBeElevated)
        return;

    elevated = shouldBeElevated;
    repaint();
}

void ModernCard::setCornerRadius (float newRadius)
{
    if (cornerRadius == newRadius)
        return;

    cornerRadius = newRadius;
    repaint();
}

juce::Rectangle<int> ModernCard::getContentBounds() const
{
    const auto b = getLocalBounds();
    // Insets 16 on every side and clamps at zero, so a 20 by 100 card gives a width of 0 and a
    // height of 68.
    return { b.getX() + 16, b.getY() + 16, juce::jmax (0, b.getWidth() - 32), juce::jmax (0, b.getHeight() - 32) };
}

void ModernCard::paint (juce::Graphics& g)
{
    if (auto* lf = dynamic_cast<ModernLookAndFeel*> (&getLookAndFeel()))
    {
        lf->drawCard (g, getLocalBounds(), elevated, cornerRadius);
        return;
    }

    g.setColour (juce::Colour (0xff2d2d2d));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerRadius);
}
} // namespace Corvane
