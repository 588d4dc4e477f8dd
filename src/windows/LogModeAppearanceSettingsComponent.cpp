/*
 * Edits the log list's appearance for the chosen device entry. A working DisplaySettings record is
 * loaded from the store for the selected device. The colour selector (through
 * LogModeColorChangeListener) and the font-size slider change that record, and only Apply writes
 * it back. Leaving a device snapshots its working record and its auto-scroll and max-lines
 * controls into per-name maps, which Reset and a later return to that device read. Apply also
 * passes the device, auto-scroll and line limit to the LogModeVisualDisplay, and Refresh clears
 * every live display.
 */
#include "windows/LogModeAppearanceSettingsComponent.h"

#include "theme/ModernLookAndFeel.h"

namespace Corvane
{
LogModeColorChangeListener::LogModeColorChangeListener (DisplaySettings* target, juce::ColourSelector* selector)
    : targetSettings (target)
    , colorSelector (selector)
{
}

// The copy runs only while both pointers are set and suppressUpdates is zero; it takes whatever
// colour the selector holds when the broadcast arrives, which may be later than the change itself.
void LogModeColorChangeListener::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (targetSettings != nullptr && colorSelector != nullptr && suppressUpdates == 0)
        targetSettings->logTextColor = colorSelector->getCurrentColour();
}

//==============================================================================
LogModeAppearanceSettingsComponent::LogModeAppearanceSettingsComponent (LogModeVisualDisplay& display)
    : logDisplay (display)
{
    deviceHeader = std::make_unique<AudioMidiDeviceGroupHeader> ("Device");
    logSettingsHeader = std::make_unique<AudioMidiDeviceGroupHeader> ("Log Mode Settings");
    // The panel opens on the ALL record, matching currentDevice's initial value, before any device
    // list has been read.
    workingSettings = store().getSettings (SavedAppearanceSettingsManager::allName);

    addAndMakeVisible (*deviceHeader);
    addAndMakeVisible (*logSettingsHeader);

    colorSelector = ModernLookAndFeel::createColourSelector (*this, true, "Text Color");

    // The listener keeps the address of workingSettings; the component is non-copyable, so that
    // address stays valid, and every later reassignment of workingSettings is what the listener
    // writes into.
    colorListener = std::make_unique<LogModeColorChangeListener> (&workingSettings, colorSelector.get());
    colorSelector->addChangeListener (colorListener.get());
    // Change messages from the selector are delivered asynchronously, so this copy of the same
    // colour back into workingSettings happens after the constructor returns.
    colorSelector->setCurrentColour (workingSettings.logTextColor, juce::sendNotification);

    deviceSelector.setTitle ("Device");
    overrideToggle.setName ("Override All Devices");
    fontSizeSlider.setTitle ("Font Size");
    // Font sizes run from 8 to 48 in half-point steps; the max-lines range below is the same 1000
    // to 50000 that LogModeVisualDisplay::setMaxLines clamps to.
    fontSizeSlider.setRange (8.0, 48.0, 0.5);
    fontSizeSlider.setValue (workingSettings.logFontSize, juce::dontSendNotification);
    maxLinesSlider.setTitle ("Max Lines");
    maxLinesSlider.setRange (1000.0, 50000.0, 1000.0);
    maxLinesSlider.setNumDecimalPlacesToDisplay (0);
    // Set without notification, so these starting values never pass through sliderValueChanged and
    // workingSettings is not rewritten.
    maxLinesSlider.setValue (logDisplay.getMaxLines(), juce::dontSendNotification);
    autoScrollToggle.setToggleState (true, juce::dontSendNotification);

    for (auto* c : std::initializer_list<juce::Component*> { &deviceLabel, &deviceSelector, &textColorLabel, colorSelector.get(), &fontSizeLabel,
         &fontSizeSlider, &autoScrollLabel, &autoScrollToggle, &maxLinesLabel, &maxLinesSlider, &applyButton, &resetButton,
         &refreshButton, &randomizeButton, &overrideToggle, &overrideDescription })
        addAndMakeVisible (c);

    // Only the device selector and the two sliders report through listeners; the toggles are read
    // when Apply runs.
    deviceSelector.addListener (this);
    fontSizeSlider.addListener (this);
    maxLinesSlider.addListener (this);

    applyButton.onClick = [this]
    {
        handleApplyButton();
    };
    resetButton.onClick = [this]
    {
        handleResetButton();
    };
    refreshButton.onClick = [this]
    {
        handleRefreshButton();
    };
    randomizeButton.onClick = [this]
    {
        handleRandomizeButton();
    };

    // preferredHeight sums to 600 px: a 10 px margin, the 100 px device group, 10, the 30 px
    // override row, 10, the 390 px settings group, the 40 px button row and a 10 px margin.
    setSize (450, preferredHeight);
    // The device list is filled first so currentDevice is settled before the controls and its
    // cached UI state are shown.
    updateDeviceSelector();
    updateControls();
    restoreUIState();
}

LogModeAppearanceSettingsComponent::~LogModeAppearanceSettingsComponent()
{
    // Set first so comboBoxChanged and sliderValueChanged ignore anything that reaches them while
    // the children are torn down.
    isBeingDestroyed = true;
    // colorListener is declared after colorSelector and so is destroyed first; detaching it here
    // keeps the selector from holding a dangling listener.
    colorSelector->removeAllChangeListeners();
    deviceSelector.removeListener (this);
    fontSizeSlider.removeListener (this);
    maxLinesSlider.removeListener (this);
}

void LogModeAppearanceSettingsComponent::updateDeviceSelector()
{
    deviceSelector.clear (juce::sendNotificationAsync);
    // Item ids start at 1, so id 1 below is the first choice the device list returns.
    deviceSelector.addItemList (MidiDeviceList::deviceChoices (logDisplay.getDeviceList()), 1);

    // When the refilled box shows no text, the first choice is selected and currentDevice is set
    // to the ALL name at once; the asynchronous change that follows switches the panel only if
    // that choice's text differs from it.
    if (deviceSelector.getText().isEmpty())
    {
        deviceSelector.setSelectedId (1, juce::sendNotificationAsync);
        currentDevice = SavedAppearanceSettingsManager::allName;
    }
}

// The colour goes through the selector's asynchronous notification, which copies the same value
// back, while the font size is set silently; the override toggle and its description exist only on
// the ALL entry and show its stored flag there.
void LogModeAppearanceSettingsComponent::updateControls()
{
    colorSelector->setCurrentColour (workingSettings.logTextColor, juce::sendNotification);
    fontSizeSlider.setValue (workingSettings.logFontSize, juce::dontSendNotification);

    const auto isAll = currentDevice == SavedAppearanceSettingsManager::allName;
    overrideToggle.setVisible (isAll);
    overrideDescription.setVisible (isAll);

    if (isAll)
        overrideToggle.setToggleState (workingSettings.overrideAllAppearance, juce::dontSendNotification);
}

// Shows the auto-scroll and line-count values remembered for currentDevice, or the DeviceUIState
// defaults (on, 10000) for a device never cached.
void LogModeAppearanceSettingsComponent::restoreUIState()
{
    if (currentDevice.isEmpty())
        return;

    const auto it = uiStates.find (currentDevice);
    const auto state = it != uiStates.end() ? it->second : DeviceUIState();
    autoScrollToggle.setToggleState (state.autoScroll, juce::dontSendNotification);
    maxLinesSlider.setValue (state.maxLines, juce::dontSendNotification);
}

// Keyed by device name; a later snapshot of the same name replaces the earlier one.
void LogModeAppearanceSettingsComponent::cacheCurrentUIState()
{
    if (currentDevice.isNotEmpty())
        uiStates[currentDevice] = { autoScrollToggle.getToggleState(), maxLinesSlider.getValue() };
}

void LogModeAppearanceSettingsComponent::cacheCurrentSettings()
{
    if (currentDevice.isNotEmpty())
        settingsCache[currentDevice] = workingSettings;
}

void LogModeAppearanceSettingsComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &deviceSelector && ! isBeingDestroyed)
        deviceSelectorChanged();
}

// Before switching, the old device's working record and UI values are cached so Reset can bring
// back unapplied edits; the new device's record comes from the store, not from that cache. An
// empty text or the current name changes nothing.
void LogModeAppearanceSettingsComponent::deviceSelectorChanged()
{
    const auto name = deviceSelector.getText();
    if (name.isEmpty() || name == currentDevice)
        return;

    cacheCurrentSettings();
    cacheCurrentUIState();
    currentDevice = name;
    workingSettings = store().getSettings (name);
    updateControls();
    restoreUIState();
}

// Only the font slider writes into workingSettings; the max-lines slider's value is read at Apply
// and when the UI state is cached.
void LogModeAppearanceSettingsComponent::sliderValueChanged (juce::Slider* slider)
{
    if (! isBeingDestroyed && slider == &fontSizeSlider)
        workingSettings.logFontSize = static_cast<float> (fontSizeSlider.getValue());
}

// Starts from the stored record so fields this panel does not edit keep their stored values, then
// overlays the live colour, font size and override flag; the flag is forced false for any entry
// other than ALL.
void LogModeAppearanceSettingsComponent::getCurrentSettings (DisplaySettings& out)
{
    out = store().getSettings (currentDevice);
    out.logTextColor = colorSelector->getCurrentColour();
    out.logFontSize = static_cast<float> (fontSizeSlider.getValue());
    out.overrideAllAppearance = currentDevice == SavedAppearanceSettingsManager::allName && overrideToggle.getToggleState();
}

// Replaces the working record and stores it under currentDevice at once, without Apply's override
// checks or display updates.
void LogModeAppearanceSettingsComponent::applySettings (const DisplaySettings& settings)
{
    workingSettings = settings;
    updateControls();
    store().setSettings (workingSettings, currentDevice);
}

// For ALL the record is always stored and the line limit always reaches the display, while the
// device and auto-scroll reach it only when the override was on before or is on now. For a single
// device nothing is stored while ALL's stored override is on. Example: ticking the override on ALL
// gives wasOn false and a new flag of true, so the display switches to ALL.
void LogModeAppearanceSettingsComponent::handleApplyButton()
{
    cacheCurrentSettings();
    cacheCurrentUIState();

    DisplaySettings current;
    getCurrentSettings (current);
    workingSettings = current;

    const auto autoScroll = autoScrollToggle.getToggleState();
    // Rounded here; LogModeVisualDisplay::setMaxLines clamps it to 1000 to 50000 again.
    const auto maxLines = juce::roundToInt (maxLinesSlider.getValue());

    if (currentDevice == SavedAppearanceSettingsManager::allName)
    {
        // Read before the new record is stored, so turning the override off also hands the display
        // back once, because the old flag was on.
        const auto wasOn = store().getSettings (SavedAppearanceSettingsManager::allName).overrideAllAppearance;
        store().setSettings (workingSettings, currentDevice);

        if (wasOn || workingSettings.overrideAllAppearance)
        {
            logDisplay.setCurrentDevice (currentDevice);
            logDisplay.setAutoScroll (autoScroll);
        }

        logDisplay.setMaxLines (maxLines);
        settingsApplied = true;
        return;
    }

    if (store().getSettings (SavedAppearanceSettingsManager::allName).overrideAllAppearance)
        return;

    store().setSettings (workingSettings, currentDevice);
    logDisplay.setCurrentDevice (currentDevice);
    logDisplay.setAutoScroll (autoScroll);
    logDisplay.setMaxLines (maxLines);
    settingsApplied = true;
}

// Returns the working record to the snapshot taken when this device was last left or applied,
// keeping the override flag as it is now; with no snapshot for the device nothing changes.
void LogModeAppearanceSettingsComponent::handleResetButton()
{
    const auto cached = settingsCache.find (currentDevice);
    if (cached == settingsCache.end())
        return;

    const auto keepOverride = workingSettings.overrideAllAppearance;
    workingSettings = cached->second;
    workingSettings.overrideAllAppearance = keepOverride;
    updateControls();
    restoreUIState();
}

// Clears the displays only when this panel's entry is the one they follow: ALL with its stored
// override on and an Apply made from this panel, or a single device while the override is off.
// Example: on a device with the override on, nothing is cleared.
void LogModeAppearanceSettingsComponent::handleRefreshButton()
{
    const auto overrideOn = store().getSettings (SavedAppearanceSettingsManager::allName).overrideAllAppearance;
    const auto isAll = currentDevice == SavedAppearanceSettingsManager::allName;

    if ((isAll && overrideOn && settingsApplied) || (! isAll && ! overrideOn))
        LogModeVisualDisplay::clearAllLogDisplays();
}

void LogModeAppearanceSettingsComponent::handleRandomizeButton()
{
    // A random hue at saturation and brightness 0.9, set without notification, so the direct call
    // below is the only copy into workingSettings.
    const auto hue = juce::Random::getSystemRandom().nextFloat();
    colorSelector->setCurrentColour (juce::Colour::fromHSV (hue, 0.9f, 0.9f, 1.0f), juce::dontSendNotification);
    // At once, so the working record holds the colour as soon as the click returns.
    colorListener->changeListenerCallback (colorSelector.get());
}

//==============================================================================
void LogModeAppearanceSettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (ModernLookAndFeel::panelBackgroundColourId));
}

void LogModeAppearanceSettingsComponent::resized()
{
    // At the default 450 px width the area is 430 px wide; content() trims each group's box 10 px
    // at the sides and 25 px at top and bottom for its header.
    auto area = getLocalBounds().reduced (10);
    const auto content = [] (juce::Rectangle<int> group)
    {
        return group.withTrimmedLeft (10).withTrimmedRight (10).withTrimmedTop (25).withTrimmedBottom (25);
    };

    const auto deviceGroup = area.removeFromTop (100);
    deviceHeader->setBounds (deviceGroup);
    auto deviceArea = content (deviceGroup);
    deviceLabel.setBounds (deviceArea.removeFromTop (20));
    deviceSelector.setBounds (deviceArea.removeFromTop (30));
    area.removeFromTop (10);

    auto overrideRow = area.removeFromTop (30);
    overrideToggle.setBounds (overrideRow.removeFromLeft (140));
    overrideRow.removeFromLeft (10);
    overrideDescription.setBounds (overrideRow);
    area.removeFromTop (10);

    auto buttonRow = area.removeFromBottom (40).reduced (10);
    // Example: a 410 px button row gives buttonWidth 97; three buttons and three 5 px gaps use 306
    // px, leaving 104 px for the refresh button.
    const auto buttonWidth = buttonRow.getWidth() / 4 - 5;
    for (auto* button : { &applyButton, &resetButton, &randomizeButton })
    {
        button->setBounds (buttonRow.removeFromLeft (buttonWidth));
        buttonRow.removeFromLeft (5);
    }
    refreshButton.setBounds (buttonRow);

    logSettingsHeader->setBounds (area);
    auto settingsArea = content (area);
    // take() never asks for more than is left, so a panel shorter than preferredHeight squeezes
    // its last rows to zero height rather than negative.
    const auto take = [&settingsArea] (int height)
    {
        return settingsArea.removeFromTop (juce::jmin (height, settingsArea.getHeight()));
    };

    textColorLabel.setBounds (take (25));
    colorSelector->setBounds (take (150));
    take (10);
    fontSizeLabel.setBounds (take (20));
    fontSizeSlider.setBounds (take (25));
    take (10);
    autoScrollLabel.setBounds (take (20));
    autoScrollToggle.setBounds (take (25));
    take (10);
    maxLinesLabel.setBounds (take (20));
    maxLinesSlider.setBounds (take (25));
}
} // namespace Corvane
