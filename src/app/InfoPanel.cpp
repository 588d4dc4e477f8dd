/*
 * Builds a scrollable page of name and value lines. The constructor measures every line to size an
 * inner Page component and puts it in a viewport, and the panel starts at the page's full size.
 * Page::paint draws each line as one fixed-height row, and getText gives the same lines as
 * tab-separated text.
 */
#include "app/InfoPanel.h"

#include "theme/ColourContrast.h"
#include "theme/FontFactory.h"
#include "theme/ModernLookAndFeel.h"

namespace Corvane
{
namespace
{
juce::Font nameFont()
{
    return FontFactory::withStyle ({}, "Bold", 14.0f);
}

juce::Font valueFont()
{
    return FontFactory::make (14.0f);
}
} // namespace

InfoPanel::InfoPanel (const juce::String& title, std::vector<Line> lines)
{
    setTitle (title);
    setName (title);
    page.lines = std::move (lines);

    // The columns are as wide as their longest entry: a path is never shortened.
    int valueWidth = 0;
    // Only lines with a value set the column widths; headings are measured afterwards against
    // these widths.
    for (const auto& line : page.lines)
    {
        if (line.value.isEmpty())
            continue;
        page.nameWidth = juce::jmax (page.nameWidth, juce::roundToInt (std::ceil (nameFont().getStringWidthFloat (line.name))));
        valueWidth = juce::jmax (valueWidth, juce::roundToInt (std::ceil (valueFont().getStringWidthFloat (line.value))));
    }
    // A heading spans both columns, so the value column grows only by how far it overruns them:
    // with nameWidth 100, a gap of 20 and a heading 150 wide, valueWidth becomes at least 30.
    for (const auto& line : page.lines)
        if (line.value.isEmpty())
            valueWidth = juce::jmax (valueWidth, juce::roundToInt (std::ceil (nameFont().getStringWidthFloat (line.name))) - page.nameWidth - Page::gap);

    // The height is two margins plus one row per line: three lines give 28 + 72 = 100.
    page.setSize (Page::margin * 2 + page.nameWidth + Page::gap + valueWidth, Page::margin * 2 + Page::rowHeight * static_cast<int> (page.lines.size()));
    page.setInterceptsMouseClicks (false, false);

    viewport.setTitle (title);
    // The page is a member of the panel, so the viewport is told not to delete it.
    viewport.setViewedComponent (&page, false);
    viewport.setScrollBarsShown (true, true, false, false);
    addAndMakeVisible (viewport);
    setSize (page.getWidth(), page.getHeight());
}

InfoPanel::~InfoPanel()
{
    // The viewport drops its pointer to the page before either member is destroyed.
    viewport.setViewedComponent (nullptr, false);
}

void InfoPanel::paint (juce::Graphics& g)
{
    g.fillAll (ModernLookAndFeel::roleOf (*this, &Theme::background));
}

void InfoPanel::resized()
{
    viewport.setBounds (getLocalBounds());
}

juce::String InfoPanel::getText() const
{
    juce::StringArray text;
    for (const auto& line : page.lines)
        text.add (line.value.isEmpty() ? line.name : line.name + "\t" + line.value);
    return text.joinIntoString ("\n");
}

void InfoPanel::Page::paint (juce::Graphics& g)
{
    const auto primary = ModernLookAndFeel::roleOf (*this, &Theme::textPrimary);
    const auto secondary = ModernLookAndFeel::roleOf (*this, &Theme::textSecondary);
    const auto background = ModernLookAndFeel::roleOf (*this, &Theme::background);
    // The accent is adjusted for contrast, because headings are drawn as text on the background.
    const auto accent = ColourContrast::ensure (ModernLookAndFeel::roleOf (*this, &Theme::accent), { background }, ColourContrast::text);

    auto y = margin;
    for (const auto& line : lines)
    {
        const juce::Rectangle<int> row (margin, y, getWidth() - margin * 2, rowHeight);
        y += rowHeight;

        if (line.value.isEmpty())
        {
            g.setColour (accent);
            g.setFont (nameFont());
            g.drawText (line.name, row, juce::Justification::centredLeft, false);
            continue;
        }

        g.setColour (primary);
        g.setFont (nameFont());
        // The name is clipped to the measured name column, and the value starts after that column
        // plus the gap.
        g.drawText (line.name, row.withWidth (nameWidth), juce::Justification::centredLeft, false);
        g.setColour (secondary);
        g.setFont (valueFont());
        g.drawText (line.value, row.withTrimmedLeft (nameWidth + gap), juce::Justification::centredLeft, false);
    }
}
} // namespace Corvane
