/*
 * Shows a device name label above sixteen channel toggles in two rows of eight, all switched on at
 * first. Clicking a button flips it and reports the channel index and its new state through
 * onChannelToggled. showChannelEnabled sets a button silently, so state kept elsewhere can be
 * shown without echoing back. The label's colour is worked out from the theme again whenever the
 * look-and-feel changes.
 */
#include "devices/MidiChannelSelector.h"

#include "theme/ColourContrast.h"
#include "theme/ModernLookAndFeel.h"

namespace Corvane
{
MidiChannelSelector::MidiChannelSelector (const juce::String& name)
    : deviceName (name)
{
    deviceLabel.setText (deviceName, juce::dontSendNotification);
    deviceLabel.setFont (ModernLookAndFeel::Typography::heading3());
    addAndMakeVisible (deviceLabel);
    // Called once here to colour the label from the look-and-feel current at construction; later
    // changes arrive through the override.
    lookAndFeelChanged();

    for (int i = 0; i < 16; ++i)
    {
        auto* button = channelButtons.add (new juce::ToggleButton (juce::String (i + 1)));
        button->setClickingTogglesState (true);
        button->setToggleState (true, juce::dontSendNotification);
        // i is captured by value, so each button reports its own index; the state it reads is the
        // one after the click has toggled it.
        button->onClick = [this, i]
        {
            if (onChannelToggled)
                onChannelToggled (i, channelButtons[i]->getToggleState());
        };
        addAndMakeVisible (button);
    }
}

void MidiChannelSelector::showChannelEnabled (int index, bool enabled)
{
    // Indices outside 0 to 15 are ignored.
    if (juce::isPositiveAndBelow (index, channelButtons.size()))
        channelButtons[index]->setToggleState (enabled, juce::dontSendNotification);
}

void MidiChannelSelector::lookAndFeelChanged()
{
    // The device's name in the theme's secondary text colour, readable on the settings panel.
    deviceLabel.setColour (juce::Label::textColourId,
    ColourContrast::ensure (ModernLookAndFeel::roleOf (*this, &Theme::textSecondary), { ModernLookAndFeel::roleOf (*this, &Theme::background) },
    ColourContrast::text));
}

void MidiChannelSelector::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto labelHeight = juce::jmin (h, 20);
    deviceLabel.setBounds (0, 0, w, labelHeight);

    // Integer division: a width of 405 gives cells of 50, leaving 5 pixels unused on the right,
    // and each button is 5 pixels narrower than its cell.
    const auto cell = w / 8;
    // Example: at a height of 100, the label takes 20 and each row 40, so the buttons are 35 high
    // at y 25 and y 65.
    const auto row = (h - labelHeight) / 2;

    for (int k = 0; k < 8; ++k)
    {
        channelButtons[k]->setBounds (k * cell, labelHeight + 5, cell - 5, row - 5);
        channelButtons[8 + k]->setBounds (k * cell, labelHeight + row + 5, cell - 5, row - 5);
    }
}
} // namespace Corvane
