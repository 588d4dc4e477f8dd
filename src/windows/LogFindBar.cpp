/*
 * A find bar that reports what the user does through three callbacks: query edits go to
 * onQueryChanged, Previous and Next go to onStep, and closing goes to onClose. Its Field subclass
 * takes Enter and Escape before the text editor sees them, and the buttons never take focus, so
 * typing stays in the field. The list calls setCount to show its result.
 */
#include "windows/LogFindBar.h"

#include "theme/FontFactory.h"

namespace Corvane
{
LogFindBar::Field::Field (LogFindBar& owner)
    : juce::TextEditor ("Find")
    , bar (owner)
{
}

bool LogFindBar::Field::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        // Shift+Enter steps backward; Enter without Shift steps forward.
        bar.step (! key.getModifiers().isShiftDown());
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        if (bar.onClose)
            bar.onClose();
        // Returning true consumes the key, so the text editor does not act on it as well.
        return true;
    }

    return juce::TextEditor::keyPressed (key);
}

LogFindBar::LogFindBar()
{
    setTitle ("Find Bar");

    field.setTitle ("Find");
    field.setMultiLine (false);
    field.setTextToShowWhenEmpty ("Find in the list", juce::Colours::grey);
    field.setSelectAllWhenFocused (true);
    field.onTextChange = [this]
    {
        if (onQueryChanged)
            onQueryChanged();
    };
    addAndMakeVisible (field);

    previousButton.setTooltip ("Previous match (Shift+Enter)");
    previousButton.onClick = [this]
    {
        step (false);
    };
    nextButton.setTooltip ("Next match (Enter)");
    nextButton.onClick = [this]
    {
        step (true);
    };
    closeButton.setTooltip ("Close the find bar (Escape)");
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };

    for (auto* button : { &previousButton, &nextButton, &closeButton })
    {
        // Clicking a button leaves the focus in the field, so Enter and Escape keep working there.
        button->setWantsKeyboardFocus (false);
        addAndMakeVisible (button);
    }

    countLabel.setTitle ("Matches");
    countLabel.setFont (FontFactory::make (13.0f));
    countLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (countLabel);
}

void LogFindBar::setQuery (const juce::String& text)
{
    // The field tells of typing through a posted message; this tells at once.
    field.setText (text, false);
    if (onQueryChanged)
        onQueryChanged();
}

void LogFindBar::focusField()
{
    field.grabKeyboardFocus();
    field.selectAll();
}

void LogFindBar::step (bool forward)
{
    if (onStep)
        onStep (forward);
}

void LogFindBar::setCount (int current, int total)
{
    juce::String text;

    if (getQuery().isNotEmpty())
    {
        // With an empty query the label is cleared, whatever the counts are. For example, 0 and 12
        // give "12 matches", and 3 and 12 give "3 of 12".
        if (total == 0)
            text = "No matches";
        else if (current < 1)
            text = juce::String (total) + (total == 1 ? " match" : " matches");
        else
            text = juce::String (current) + " of " + juce::String (total);
    }

    countLabel.setText (text, juce::dontSendNotification);
}

void LogFindBar::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void LogFindBar::resized()
{
    // Field, then the two steps, the count and the close button at the right.
    auto area = getLocalBounds().reduced (4, 3);
    closeButton.setBounds (area.removeFromRight (64));
    area.removeFromRight (8);
    // The field gets what is left after both steps and 110 pixels for the count, kept between 120
    // and 320; in an 800-pixel bar that is 720 - 168 - 110 = 442, clamped to 320.
    const auto fieldWidth = juce::jlimit (120, 320, area.getWidth() - 2 * 84 - 110);
    field.setBounds (area.removeFromLeft (fieldWidth));
    area.removeFromLeft (6);
    previousButton.setBounds (area.removeFromLeft (80));
    area.removeFromLeft (4);
    nextButton.setBounds (area.removeFromLeft (80));
    area.removeFromLeft (8);
    // The count label takes whatever width remains.
    countLabel.setBounds (area);
}
} // namespace Corvane
