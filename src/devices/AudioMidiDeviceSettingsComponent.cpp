/*
 * Builds the settings panel and keeps it in step with two sources: the device list, whose change
 * notices rebuild the per-input rows, and the theme manager, whose notices re-show the theme and
 * hand the look-and-feel on to the children. The panel only shows states and reports choices
 * through its std::function members; applying a theme is the one action it takes itself. resized
 * stacks the sections top to bottom, then grows the component to hold them all so an enclosing
 * viewport can scroll.
 */
#include "devices/AudioMidiDeviceSettingsComponent.h"

#include "devices/AudioDeviceManagerMidiDeviceList.h"
#include "theme/ModernLookAndFeel.h"
#include "theme/UiScale.h"

namespace Corvane
{
// ownDeviceList is declared before deviceList, so it already exists when deviceList is bound to it
// in the null case.
AudioMidiDeviceSettingsComponent::AudioMidiDeviceSettingsComponent (juce::AudioDeviceManager& adm, ThemeManager& tm,
MidiDeviceList* devices)
    : audioDeviceManager (adm)
    , themeManager (tm)
    , ownDeviceList (devices == nullptr ? std::make_unique<AudioDeviceManagerMidiDeviceList> (adm) : nullptr)
    , deviceList (devices != nullptr ? *devices : *ownDeviceList)
{
    themeManager.addChangeListener (this);

    // MIDI inputs only: a monitor plays no audio, so no audio channels, output or test tone.
    deviceSelector = std::make_unique<juce::AudioDeviceSelectorComponent> (audioDeviceManager, 0, 0, 0, 0, true, false, false, true);
    applyModernLookAndFeel (*deviceSelector);

    addAndMakeVisible (*deviceSelector);
    addAndMakeVisible (themeLabel);
    addAndMakeVisible (themeSelector);
    themeSelector.setTitle ("Theme");
    addAndMakeVisible (uiScaleLabel);
    addAndMakeVisible (uiScaleSelector);
    uiScaleSelector.setTitle ("UI Scale");
    uiScaleLabel.attachToComponent (&uiScaleSelector, true);
    uiScaleLabel.setMinimumHorizontalScale (0.8f);
    // Item IDs are choice + 1 because a ComboBox ID of 0 means nothing selected; Auto (choice 0)
    // gets ID 1.
    for (const auto choice : UiScale::choices)
        uiScaleSelector.addItem (UiScale::nameOf (choice), choice + 1);
    showUiScale (0);
    uiScaleSelector.onChange = [this]
    {
        // An ID of 0 (nothing selected) is not reported.
        if (onUiScaleChosen && uiScaleSelector.getSelectedId() > 0)
            onUiScaleChosen (uiScaleSelector.getSelectedId() - 1);
    };
    addAndMakeVisible (virtualInputToggle);
    addAndMakeVisible (virtualInputNote);
    virtualInputNote.setFont (ModernLookAndFeel::Typography::bodySmall());
    virtualInputNote.setMinimumHorizontalScale (0.7f);
    // Without a handler the switch reports a problem and falls back off. A failed switch-on shows
    // off with its problem, which also disables the switch: wanted true and problem "X" gives
    // showVirtualInput (false, "X").
    virtualInputToggle.onClick = [this]
    {
        const auto wanted = virtualInputToggle.getToggleState();
        const auto problem = onVirtualInputToggled ? onVirtualInputToggled (wanted) : juce::String ("Not available here.");
        showVirtualInput (wanted && problem.isEmpty(), problem);
    };
    showVirtualInput (false, {});
    addAndMakeVisible (fileLimits);

    themeSelector.addItem ("Light", 1);
    themeSelector.addItem ("Dark", 2);
    themeSelector.addItem ("Forest", 3);
    themeSelector.addItem ("System", 4);
    showCurrentTheme();

    themeSelector.onChange = [this]
    {
        handleThemeSelection();
    };

    deviceList.getChangeBroadcaster().addChangeListener (this);
    updateMidiChannelSelectors();
}

AudioMidiDeviceSettingsComponent::~AudioMidiDeviceSettingsComponent()
{
    themeManager.removeChangeListener (this);
    deviceList.getChangeBroadcaster().removeChangeListener (this);
}

void AudioMidiDeviceSettingsComponent::applyModernLookAndFeel (juce::Component& component)
{
    if (auto* lf = dynamic_cast<ModernLookAndFeel*> (&getLookAndFeel()))
        component.setLookAndFeel (lf);
}

void AudioMidiDeviceSettingsComponent::showVirtualInput (bool isOpen, const juce::String& problem)
{
    virtualInputToggle.setToggleState (isOpen, juce::dontSendNotification);
    // An open input keeps the switch usable so it can be turned off; a closed one only while
    // nothing stands in the way.
    virtualInputToggle.setEnabled (isOpen || problem.isEmpty());
    virtualInputNote.setText (problem.isNotEmpty() ? problem
                              : isOpen             ? juce::String ("Other programs can send to it.")
                                                   : juce::String ("Lets other programs send MIDI to Corvane."),
    juce::dontSendNotification);
}

void AudioMidiDeviceSettingsComponent::updateMidiChannelSelectors()
{
    // The OwnedArrays delete the old components as they are removed; every row is rebuilt from
    // scratch.
    for (int i = channelSelectors.size(); --i >= 0;)
        channelSelectors.remove (i);
    for (int i = activityIndicators.size(); --i >= 0;)
        activityIndicators.remove (i);

    // Only enabled inputs get a row, and each row adds one selector and one indicator, so both
    // arrays stay the same length and pair up by index.
    for (const auto& device : deviceList.getAvailableDevices())
    {
        if (! deviceList.isInputEnabled (device.identifier))
            continue;

        auto* selector = channelSelectors.add (std::make_unique<MidiChannelSelector> (device.name));
        applyModernLookAndFeel (*selector);

        // Channels are asked 1 to 16 but the buttons are indexed 0 to 15.
        if (isChannelEnabled)
            for (int channel = 1; channel <= 16; ++channel)
                selector->showChannelEnabled (channel - 1, isChannelEnabled (device.name, channel));

        // The name is captured by copy; index + 1 turns the button index back into a channel
        // number from 1 to 16.
        selector->onChannelToggled = [this, name = device.name] (int index, bool enabled)
        {
            if (onChannelToggled)
                onChannelToggled (name, index + 1, enabled);
        };
        addAndMakeVisible (selector);

        auto* indicator = activityIndicators.add (std::make_unique<MidiActivityIndicator>());
        applyModernLookAndFeel (*indicator);
        addAndMakeVisible (indicator);
    }

    // Places the new rows and recomputes the panel's height.
    resized();
}

MidiChannelSelector* AudioMidiDeviceSettingsComponent::findChannelSelector (const juce::String& deviceName) const
{
    for (auto* selector : channelSelectors)
        if (selector->getDeviceName() == deviceName)
            return selector;

    return nullptr;
}

// Relies on selectors and indicators pairing by index; only the first row with the name is lit.
void AudioMidiDeviceSettingsComponent::triggerActivityForDevice (const juce::String& deviceName)
{
    for (int i = 0; i < channelSelectors.size(); ++i)
    {
        if (channelSelectors[i]->getDeviceName() == deviceName)
        {
            if (auto* indicator = activityIndicators[i])
                indicator->triggerActivity();
            return;
        }
    }
}

void AudioMidiDeviceSettingsComponent::showUiScale (int choice)
{
    uiScaleSelector.setSelectedId (choice + 1, juce::dontSendNotification);
}

void AudioMidiDeviceSettingsComponent::showCurrentTheme()
{
    // The selector shows the theme in force; one it does not list (a theme file) by its name.
    const auto& name = themeManager.getCurrentTheme().name;
    for (int i = 0; i < themeSelector.getNumItems(); ++i)
    {
        if (themeSelector.getItemText (i) == name)
        {
            themeSelector.setSelectedId (themeSelector.getItemId (i), juce::dontSendNotification);
            return;
        }
    }

    // No listed item matches, so the name is shown as free text.
    themeSelector.setText (name, juce::dontSendNotification);
}

void AudioMidiDeviceSettingsComponent::handleThemeSelection()
{
    // A name with no built-in theme (one from a theme file, shown as text) applies nothing.
    if (const auto theme = Theme::createBuiltIn (themeSelector.getText()))
        themeManager.applyTheme (*theme);
}

void AudioMidiDeviceSettingsComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &deviceList.getChangeBroadcaster())
    {
        updateMidiChannelSelectors();
        return;
    }

    if (source == &themeManager)
    {
        showCurrentTheme();

        // Only a ModernLookAndFeel is handed down; otherwise the children keep theirs and are just
        // repainted.
        if (auto* lf = dynamic_cast<ModernLookAndFeel*> (&getLookAndFeel()))
        {
            deviceSelector->setLookAndFeel (lf);
            for (auto* selector : channelSelectors)
                selector->setLookAndFeel (lf);
            for (auto* indicator : activityIndicators)
                indicator->setLookAndFeel (lf);
        }

        deviceSelector->repaint();
        repaint();
    }
}

void AudioMidiDeviceSettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (themeManager.getCurrentTheme().background);
}

void AudioMidiDeviceSettingsComponent::resized()
{
    auto width = getWidth();
    // Inside a viewport the panel takes the viewport's width, so only vertical scrolling is
    // needed.
    if (auto* viewport = dynamic_cast<juce::Viewport*> (getParentComponent()))
    {
        width = viewport->getWidth();
        setSize (width, getHeight());
    }

    const auto content = juce::Rectangle<int> (0, 0, width, getHeight()).reduced (10);
    const auto w = content.getWidth();
    auto remaining = content.getHeight();
    auto y = content.getY();

    // Each section takes the smaller of its height and what remains, so a short panel never places
    // anything below its bottom. With width 800, w is 780 and the theme label starts at (780 -
    // 210) / 2 = 285.
    const auto top = juce::jmin (remaining, 30);
    // The theme chooser in the middle, the scale chooser to its right; each label before it.
    themeLabel.setBounds ((w - 210) / 2, 10, 80, top);
    themeSelector.setBounds ((w - 210) / 2 + 90, 10, 120, top);
    uiScaleSelector.setBounds (themeSelector.getRight() + 80, 10, 90, top);
    y += top;
    remaining -= top;

    const auto gap = juce::jmin (remaining, 10);
    y += gap;
    remaining -= gap;

    const auto virtualRow = juce::jmin (remaining, virtualInputRowHeight);
    virtualInputToggle.setBounds (10, y, 230, juce::jmin (virtualRow, 24));
    virtualInputNote.setBounds (245, y, juce::jmax (0, w - 240), juce::jmin (virtualRow, 24));
    y += virtualRow;
    remaining -= virtualRow;

    const auto limitsRow = juce::jmin (remaining, FileLimitsEditor::preferredHeight);
    fileLimits.setBounds (10, y, w, limitsRow);
    y += limitsRow;
    remaining -= limitsRow;

    // Given room to spare first, so that the height read back is the one the selector takes at
    // width w.
    deviceSelector->setBounds (0, 0, w, 1000);
    const auto selectorHeight = deviceSelector->getHeight();
    const auto placed = juce::jmin (remaining, selectorHeight);
    deviceSelector->setBounds (10, y, w, placed);
    y += placed;
    remaining -= placed;

    const auto rowGap = juce::jmin (remaining, 5);
    y += rowGap;
    remaining -= rowGap;

    for (int i = 0; i < channelSelectors.size(); ++i)
    {
        // Rows are 80 pixels; the 15-pixel light is centred, at y + 32 for a full row.
        const auto r = juce::jmin (remaining, 80);
        activityIndicators[i]->setBounds (10, y + (r - 15) / 2, 15, 15);
        channelSelectors[i]->setBounds (30, y, w - 25, r);
        y += r;
        remaining -= r;
    }

    // Tall enough for every row, so that the viewport scrolls over them all.
    setSize (width, selectorHeight + 45 + virtualInputRowHeight + FileLimitsEditor::preferredHeight + 80 * channelSelectors.size() + 20);
}
} // namespace Corvane
