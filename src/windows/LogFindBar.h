#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane
{
/** The find bar of a log list (Ctrl+F): a search field, "Previous" and "Next", the count of
    matches ("3 of 12") and "Close". Enter goes to the next match, Shift+Enter to the previous,
    Escape closes. It only holds the text and says what the user asked; the list finds.
    Message thread only. */
class LogFindBar final : public juce::Component
{
public:
    LogFindBar();

    juce::String getQuery() const { return field.getText(); }
    /** Sets the text as if typed, and tells onQueryChanged before it returns. */
    void setQuery (const juce::String& text);
    /** Puts the caret in the field with its text selected, ready to type over. */
    void focusField();

    /** The count: "3 of 12", "12 matches" while none is chosen, "No matches", or nothing for
        an empty query. */
    void setCount (int current, int total);
    juce::String getCountText() const { return countLabel.getText(); }

    std::function<void()> onQueryChanged;
    std::function<void (bool forward)> onStep;
    std::function<void()> onClose;

    static constexpr int height = 32;

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    /** A one-line field whose Enter, Shift+Enter and Escape belong to the bar. */
    class Field final : public juce::TextEditor
    {
    public:
        explicit Field (LogFindBar& owner);
        bool keyPressed (const juce::KeyPress& key) override;

    private:
        LogFindBar& bar;
    };

    void step (bool forward);

    Field field { *this };
    juce::TextButton previousButton { "Previous" }, nextButton { "Next" }, closeButton { "Close" };
    juce::Label countLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogFindBar)
};
} // namespace Corvane
