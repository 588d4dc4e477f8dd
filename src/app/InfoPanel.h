#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Corvane
{
/** A read-only page of named lines (a key and what it does, a file and where it is), one line
    each and never cut: the page scrolls when the window is smaller than its text. */
class InfoPanel final : public juce::Component
{
public:
    struct Line
    {
        juce::String name; // left column; a line without a value is a heading
        juce::String value;
    };

    InfoPanel (const juce::String& title, std::vector<Line> lines);
    ~InfoPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The size the page needs to show every line without scrolling. */
    juce::Rectangle<int> getPageBounds() const { return page.getLocalBounds(); }
    const std::vector<Line>& getLines() const noexcept { return page.lines; }
    /** The lines as text, one per line, name and value separated by a tab. */
    juce::String getText() const;

private:
    struct Page final : juce::Component
    {
        void paint (juce::Graphics& g) override;
        std::vector<Line> lines;
        int nameWidth = 0;
        static constexpr int rowHeight = 24;
        static constexpr int margin = 14;
        static constexpr int gap = 20;
    };

    Page page;
    juce::Viewport viewport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPanel)
};
} // namespace Corvane
