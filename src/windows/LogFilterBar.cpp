/*
 * A filter bar that keeps one shown flag per log line kind and a fold toggle, and lays them out
 * left to right, wrapping as needed. Each kind toggle writes its flag into shown and calls
 * onChange; the list reads isShown, isFolding and showsEverything, and reports back through
 * setHiddenCount. layOut is shared by getHeightForWidth (which measures) and resized (which
 * places), so the height it reports matches the layout it produces.
 */
#include "windows/LogFilterBar.h"

#include "theme/FontFactory.h"
#include "theme/ModernLookAndFeel.h"

namespace Corvane
{
LogFilterBar::LogFilterBar()
{
    shown.fill (true);

    // Toggle i, shown[i] and kind i must stay in the same order, because setState indexes
    // kindToggles by the kind's number.
    for (int i = 0; i < MidiLogger::numLineKinds; ++i)
    {
        auto* toggle = kindToggles.add (new juce::ToggleButton (MidiLogger::kindName (static_cast<Kind> (i))));
        toggle->setToggleState (true, juce::dontSendNotification);
        toggle->onClick = [this, i, toggle]
        {
            shown[static_cast<size_t> (i)] = toggle->getToggleState();
            if (onChange)
                onChange();
        };
        addAndMakeVisible (toggle);
    }

    foldToggle.onClick = [this]
    {
        if (onChange)
            onChange();
    };
    addAndMakeVisible (foldToggle);

    hiddenLabel.setJustificationType (juce::Justification::centredRight);
    hiddenLabel.setFont (FontFactory::make (13.0f));
    addAndMakeVisible (hiddenLabel);
}

bool LogFilterBar::showsEverything() const noexcept
{
    // While folding is on, this is false even if every kind is shown.
    return ! isFolding() && std::all_of (shown.begin(), shown.end(), [] (bool on)
           {
        return on;
    });
}

void LogFilterBar::setHiddenCount (int hiddenRows)
{
    // Zero or a negative count clears the label.
    hiddenLabel.setText (hiddenRows > 0 ? juce::String (hiddenRows) + " hidden" : juce::String(), juce::dontSendNotification);
}

juce::String LogFilterBar::getState() const
{
    juce::StringArray hidden;
    for (int i = 0; i < MidiLogger::numLineKinds; ++i)
        if (! shown[static_cast<size_t> (i)])
            hidden.add (MidiLogger::kindName (static_cast<Kind> (i)));

    // For example, Clock and Realtime hidden with folding on give "hide=Clock,Realtime;fold=1".
    return "hide=" + hidden.joinIntoString (",") + ";fold=" + (isFolding() ? "1" : "0");
}

void LogFilterBar::setState (const juce::String& state)
{
    juce::StringArray hidden;
    // A state without "hide=" yields no names, so every kind is shown.
    hidden.addTokens (state.fromFirstOccurrenceOf ("hide=", false, false).upToFirstOccurrenceOf (";", false, false), ",", "");

    for (int i = 0; i < MidiLogger::numLineKinds; ++i)
    {
        const auto on = ! hidden.contains (MidiLogger::kindName (static_cast<Kind> (i)));
        shown[static_cast<size_t> (i)] = on;
        // The toggles are set without notification, so the single onChange at the end fires once
        // instead of once per toggle.
        kindToggles[i]->setToggleState (on, juce::dontSendNotification);
    }

    foldToggle.setToggleState (state.contains ("fold=1"), juce::dontSendNotification);

    if (onChange)
        onChange();
}

void LogFilterBar::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

int LogFilterBar::layOut (int width, bool apply)
{
    // Each toggle as wide as its text needs, left to right, wrapping to a second row when the
    // view is narrow; the hidden count sits at the right of the first row.
    // The toggles draw their text in the body font after a 20-pixel box 8 pixels in.
    const auto font = ModernLookAndFeel::Typography::body();
    constexpr int rowHeight = 26, labelWidth = 80, margin = 4;
    int x = margin, y = 2;
    auto right = width - margin - labelWidth;

    const auto place = [&] (juce::ToggleButton& toggle, int extraGap)
    {
        // The extra 44 pixels make room for the 20-pixel box, its 8-pixel inset and some padding.
        const auto w = juce::roundToInt (font.getStringWidthFloat (toggle.getButtonText())) + 44;
        x += extraGap;

        // A toggle at the start of a row never wraps, even when it is too wide for the row.
        if (x + w > right && x > margin)
        {
            x = margin;
            y += rowHeight;
            // Only the first row reserves labelWidth for the hidden count; later rows use the full
            // width.
            right = width - margin;
        }

        if (apply)
            toggle.setBounds (x, y, w, rowHeight);
        x += w;
    };

    for (auto* toggle : kindToggles)
        place (*toggle, 0);
    place (foldToggle, 8);

    if (apply)
        hiddenLabel.setBounds (width - margin - labelWidth, 2, labelWidth, rowHeight);

    // One row gives 2 + 26 + 2 = 30 pixels; each extra row adds 26.
    return y + rowHeight + 2;
}

int LogFilterBar::getHeightForWidth (int width)
{
    // Measures the layout only, without moving any component.
    return layOut (width, false);
}

void LogFilterBar::resized()
{
    layOut (getWidth(), true);
}
} // namespace Corvane
