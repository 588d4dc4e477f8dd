/*
 * Edits the cascade display's appearance record for one device at a time. The device combo box
 * picks a name, workingSettings is loaded for it from store(), and the sliders, toggles and
 * per-section colour selectors write into workingSettings, partly through small listener objects
 * that hold its address. Nine sections map by index to the colour and mute fields of
 * DisplaySettings through colorField and muteField. Apply stores the record, except for a single
 * device while the all-devices record has override on. Reset brings back the appearance group from
 * a per-device cache filled on device switches and on Apply. Refresh clears the displays only in
 * override-dependent cases.
 */
#include "cascade/CascadeModeAppearanceSettingsComponent.h"

#include "theme/FontFactory.h"
#include "theme/ModernLookAndFeel.h"

namespace Corvane
{
// This order is the section index used by colorField, muteField, the listeners and the layout;
// reordering it remaps the colours to other fields.
const char* const CascadeModeAppearanceSettingsComponent::sectionNames[numSections] = {
    "Note On", "Note Off", "Controller", "Pitch Bend", "Pressure", "Program Change", "Clock", "SysEx", "MPE"
};

namespace
{
// The index of "Clock" in sectionNames; that section also carries the BPM option toggle.
constexpr int clockSection = 6;
// The vertical distance between the tops of successive sections inside colorsContainer.
constexpr int sectionPitch = 255;
// Fits all nine sections: the last one starts at 15 + 8 × 255 = 2055, and its mute toggle ends at
// 2055 + 215 + 20 = 2290.
constexpr int colorsContainerHeight = 2325;
} // namespace

//==============================================================================
CascadeModeAppearanceSettingsComponent::ColorChangeListener::ColorChangeListener (DisplaySettings* target, juce::ColourSelector* selector, int type)
    : targetSettings (target)
    , colorSelector (selector)
    , colorType (type)
{
}

void CascadeModeAppearanceSettingsComponent::ColorChangeListener::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Guards against a listener built with a null target or selector, or with an index outside the
    // nine sections.
    if (targetSettings != nullptr && colorSelector != nullptr && colorType >= 0 && colorType < numSections)
        colorField (*targetSettings, colorType) = colorSelector->getCurrentColour();
}

CascadeModeAppearanceSettingsComponent::MuteButtonListener::MuteButtonListener (DisplaySettings* target, juce::Button* button, int type)
    : targetSettings (target)
    , muteButton (button)
    , muteType (type)
{
}

void CascadeModeAppearanceSettingsComponent::MuteButtonListener::buttonClicked (juce::Button* button)
{
    // Acts only for the toggle this listener was made for, and writes its new state straight into
    // the working record.
    if (targetSettings != nullptr && button == muteButton && muteType >= 0 && muteType < numSections)
        muteField (*targetSettings, muteType) = button->getToggleState();
}

juce::Font CascadeModeAppearanceSettingsComponent::LargeTextLookAndFeel::getLabelFont (juce::Label& label)
{
    // The value boxes of a selector's sliders sit two levels below the selector.
    if (auto* parent = label.getParentComponent())
        if (dynamic_cast<juce::ColourSelector*> (parent->getParentComponent()) != nullptr)
            return FontFactory::make (12.0f);

    // All other labels keep the default V4 font.
    return juce::LookAndFeel_V4::getLabelFont (label);
}

//==============================================================================
juce::Colour& CascadeModeAppearanceSettingsComponent::colorField (DisplaySettings& s, int index)
{
    juce::Colour* fields[] = { &s.noteOnColor, &s.noteOffColor, &s.controllerColor, &s.pitchBendColor, &s.pressureColor,
        &s.programChangeColor, &s.clockColor, &s.sysExColor, &s.mpeColor };
    // Out-of-range indexes are clamped to the nearest end, e.g. -1 gives noteOnColor and 12 gives
    // mpeColor.
    return *fields[juce::jlimit (0, numSections - 1, index)];
}

bool& CascadeModeAppearanceSettingsComponent::muteField (DisplaySettings& s, int index)
{
    bool* fields[] = { &s.muteNoteOn, &s.muteNoteOff, &s.muteController, &s.mutePitchBend, &s.mutePressure,
        &s.muteProgramChange, &s.muteClock, &s.muteSysEx, &s.muteMpe };
    // Uses the same index order and clamping as colorField, so colour and mute always refer to the
    // same section.
    return *fields[juce::jlimit (0, numSections - 1, index)];
}

int CascadeModeAppearanceSettingsComponent::getColorTypeForSection (const juce::String& name)
{
    for (int i = 0; i < numSections; ++i)
        if (name == sectionNames[i])
            return i;
    // An unknown name yields 0, so its listeners would drive the Note On fields.
    return 0;
}

int CascadeModeAppearanceSettingsComponent::getMuteTypeForSection (const juce::String& name)
{
    // Mute and colour share one index, taken from the same name lookup.
    return getColorTypeForSection (name);
}

//==============================================================================
CascadeModeAppearanceSettingsComponent::CascadeModeAppearanceSettingsComponent (CascadeModeVisualDisplay& cascade, std::function<void()> clearLog,
MidiDeviceList* devices)
    : overrideToggle ("Override Mode")
    , cascadeDisplay (cascade)
    , clearLogDisplay (std::move (clearLog))
    , deviceList (devices)
{
    overrideToggle.setName ("Override Toggle");
    deviceHeader = std::make_unique<AudioMidiDeviceGroupHeader> ("Device");
    appearanceHeader = std::make_unique<AudioMidiDeviceGroupHeader> ("Appearance");
    colorsHeader = std::make_unique<AudioMidiDeviceGroupHeader> ("Colors");
    // Starts on the all-devices record, matching updateDeviceSelector, which makes that name
    // current.
    workingSettings = store().getSettings (SavedAppearanceSettingsManager::allName);
    colorsContainer = std::make_unique<juce::Component>();

    for (auto* header : { deviceHeader.get(), appearanceHeader.get(), colorsHeader.get() })
        addAndMakeVisible (header);

    for (auto* c : std::initializer_list<juce::Component*> { &deviceLabel, &deviceSelector, &fontSizeLabel, &fontSizeSlider, &fadeRateLabel,
         &fadeRateSlider, &enableFadingToggle, &colorsViewport, &overrideToggle, &overrideDescription, &applyButton, &resetButton,
         &randomizeButton, &refreshButton })
        addAndMakeVisible (c);

    deviceSelector.setTitle ("Device");
    fontSizeSlider.setTitle ("Font Size");
    fadeRateSlider.setTitle ("Fade Rate");

    deviceSelector.addListener (this);
    fontSizeSlider.addListener (this);
    fadeRateSlider.addListener (this);

    fontSizeSlider.setRange (8.0, 36.0, 1.0);
    // dontSendNotification keeps the initial load from running the change handlers, which would
    // only write the same values back.
    fontSizeSlider.setValue (workingSettings.fontSize, juce::dontSendNotification);
    fadeRateSlider.setRange (0.01, 1.0, 0.01);
    fadeRateSlider.setValue (workingSettings.fadeRate, juce::dontSendNotification);
    enableFadingToggle.setToggleState (workingSettings.enableFading, juce::dontSendNotification);
    // The viewport does not take ownership; colorsContainer is held by its own unique_ptr.
    colorsViewport.setViewedComponent (colorsContainer.get(), false);
    colorsViewport.setScrollBarsShown (true, false);

    // The sections are built after workingSettings is loaded, since each one starts from the
    // record's current colour and mute state.
    for (int i = 0; i < numSections; ++i)
        setupColorSection (sections[static_cast<size_t> (i)], sectionNames[i], colorField (workingSettings, i), muteField (workingSettings, i));

    auto& bpm = sections[clockSection].optionToggle;
    bpm.setButtonText ("Display as BPM");
    bpm.setToggleState (workingSettings.displayClockAsBpm, juce::dontSendNotification);
    // sections is a member array, so this reference stays valid for the component's lifetime.
    bpm.onClick = [this, &bpm]
    {
        workingSettings.displayClockAsBpm = bpm.getToggleState();
    };
    // Added to colorsContainer so the toggle scrolls together with the clock section.
    colorsContainer->addAndMakeVisible (bpm);

    applyButton.onClick = [this]
    {
        handleApplyButton();
    };
    resetButton.onClick = [this]
    {
        handleResetButton();
    };
    randomizeButton.onClick = [this]
    {
        handleRandomizeButton();
    };
    refreshButton.onClick = [this]
    {
        handleRefreshButton();
    };

    overrideToggle.setButtonText ("Override Mode");
    overrideDescription.setText ("Enable to apply color appearance settings to all devices", juce::dontSendNotification);

    setSize (600, 600);
    // updateDeviceSelector must run before updateControls, since it sets the currentDevice that
    // decides whether the override controls show.
    updateDeviceSelector();
    updateControls();
}

CascadeModeAppearanceSettingsComponent::~CascadeModeAppearanceSettingsComponent()
{
    // Set first, so that comboBoxChanged and sliderValueChanged ignore any callback that arrives
    // during teardown.
    isBeingDestroyed = true;

    for (auto& section : sections)
    {
        if (section.colorSelector != nullptr)
        {
            // The colour listeners hold raw pointers to workingSettings and the selector, so they
            // are detached before those members go.
            section.colorSelector->removeAllChangeListeners();
            // The selector points at the member largeTextLookAndFeel, so the link is cleared
            // before that member is destroyed.
            section.colorSelector->setLookAndFeel (nullptr);
        }

        if (section.muteListener != nullptr)
            section.muteToggle.removeListener (section.muteListener.get());
    }

    deviceSelector.removeListener (this);
    fontSizeSlider.removeListener (this);
    fadeRateSlider.removeListener (this);
}

void CascadeModeAppearanceSettingsComponent::setupColorSection (ColorSection& section, const juce::String& name, const juce::Colour& color, bool muted)
{
    section.titleLabel.setText (name, juce::dontSendNotification);
    colorsContainer->addAndMakeVisible (section.titleLabel);

    // Removing the old listener lets a section be set up again without the previous listener
    // staying registered.
    if (section.colorSelector != nullptr)
        section.colorSelector->removeAllChangeListeners();

    section.colorSelector = ModernLookAndFeel::createColourSelector (*this, true, name + " Color");

    section.colorSelector->setCurrentColour (color, juce::sendNotification);
    section.colorSelector->setLookAndFeel (&largeTextLookAndFeel.get());
    colorsContainer->addAndMakeVisible (*section.colorSelector);

    // For the nine names in sectionNames, this lookup equals the section's own index.
    const auto type = getColorTypeForSection (name);
    // The listener holds the address of workingSettings, so it keeps writing into whichever record
    // is loaded after a device switch.
    section.colorListener = std::make_unique<ColorChangeListener> (&workingSettings, section.colorSelector.get(), type);
    section.colorSelector->addChangeListener (section.colorListener.get());

    section.muteToggle.setButtonText ("Mute");
    section.muteToggle.setTitle ("Mute " + name);
    section.muteToggle.setToggleState (muted, juce::dontSendNotification);

    if (section.muteListener != nullptr)
        section.muteToggle.removeListener (section.muteListener.get());

    section.muteListener = std::make_unique<MuteButtonListener> (&workingSettings, &section.muteToggle, getMuteTypeForSection (name));
    section.muteToggle.addListener (section.muteListener.get());
    colorsContainer->addAndMakeVisible (section.muteToggle);
}

//==============================================================================
void CascadeModeAppearanceSettingsComponent::updateDeviceSelector()
{
    // The change notifications arrive later on the message loop; by then currentDevice holds the
    // all-devices name, so deviceSelectorChanged returns early when the selected text equals it.
    deviceSelector.clear (juce::sendNotificationAsync);
    deviceSelector.addItemList (MidiDeviceList::deviceChoices (deviceList), 1);

    deviceSelector.setSelectedId (1, juce::sendNotificationAsync);
    currentDevice = SavedAppearanceSettingsManager::allName;
}

void CascadeModeAppearanceSettingsComponent::updateControls()
{
    fontSizeSlider.setValue (workingSettings.fontSize, juce::dontSendNotification);
    fadeRateSlider.setValue (workingSettings.fadeRate, juce::dontSendNotification);
    enableFadingToggle.setToggleState (workingSettings.enableFading, juce::dontSendNotification);

    for (int i = 0; i < numSections; ++i)
    {
        auto& section = sections[static_cast<size_t> (i)];
        // The listener copies the colour back into the working record: the same value.
        if (section.colorSelector != nullptr)
            section.colorSelector->setCurrentColour (colorField (workingSettings, i), juce::dontSendNotification);
        section.muteToggle.setToggleState (muteField (workingSettings, i), juce::dontSendNotification);
    }

    sections[clockSection].optionToggle.setToggleState (workingSettings.displayClockAsBpm, juce::dontSendNotification);

    // The override switch applies only to the all-devices record, so it is hidden for single
    // devices.
    const auto isAll = currentDevice == SavedAppearanceSettingsManager::allName;
    overrideToggle.setVisible (isAll);
    overrideDescription.setVisible (isAll);

    if (isAll)
        overrideToggle.setToggleState (workingSettings.overrideAllAppearance, juce::dontSendNotification);
}

void CascadeModeAppearanceSettingsComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &deviceSelector && ! isBeingDestroyed)
        deviceSelectorChanged();
}

void CascadeModeAppearanceSettingsComponent::deviceSelectorChanged()
{
    const auto name = deviceSelector.getText();
    // An empty or unchanged name does nothing, so repeated notifications neither reload the record
    // nor drop unapplied edits.
    if (name.isEmpty() || name == currentDevice)
        return;

    // Unapplied edits for the old device go only to settingsCache, which Reset reads; they are not
    // stored.
    if (currentDevice.isNotEmpty())
        settingsCache[currentDevice] = workingSettings;

    currentDevice = name;
    // Always loads from store(), not from the cache, so switching back shows the stored values.
    workingSettings = store().getSettings (currentDevice);
    updateControls();
}

void CascadeModeAppearanceSettingsComponent::sliderValueChanged (juce::Slider* slider)
{
    if (isBeingDestroyed)
        return;

    if (slider == &fontSizeSlider)
        fontSizeChanged();
    else if (slider == &fadeRateSlider)
        fadeRateChanged();
}

void CascadeModeAppearanceSettingsComponent::fontSizeChanged()
{
    // The slider's range of 8 to 36 in steps of 1 bounds the font size.
    workingSettings.fontSize = static_cast<float> (fontSizeSlider.getValue());
}

void CascadeModeAppearanceSettingsComponent::fadeRateChanged()
{
    // The slider's range of 0.01 to 1.0 bounds the fade rate.
    workingSettings.fadeRate = static_cast<float> (fadeRateSlider.getValue());
}

void CascadeModeAppearanceSettingsComponent::cacheCurrentSettings()
{
    if (currentDevice.isNotEmpty())
        settingsCache[currentDevice] = workingSettings;
}

void CascadeModeAppearanceSettingsComponent::getCurrentSettings (DisplaySettings& out)
{
    // Starts from the stored record so that fields this panel does not show keep their stored
    // values, then overlays the controls.
    out = store().getSettings (currentDevice);
    out.fontSize = static_cast<float> (fontSizeSlider.getValue());
    out.fadeRate = static_cast<float> (fadeRateSlider.getValue());
    out.enableFading = enableFadingToggle.getToggleState();

    for (int i = 0; i < numSections; ++i)
    {
        const auto& section = sections[static_cast<size_t> (i)];
        if (section.colorSelector != nullptr)
            colorField (out, i) = section.colorSelector->getCurrentColour();
        muteField (out, i) = section.muteToggle.getToggleState();
    }

    out.displayClockAsBpm = sections[clockSection].optionToggle.getToggleState();

    // Only the all-devices record takes the override switch; single devices keep their stored
    // flag.
    if (currentDevice == SavedAppearanceSettingsManager::allName)
        out.overrideAllAppearance = overrideToggle.getToggleState();
}

void CascadeModeAppearanceSettingsComponent::handleApplyButton()
{
    // The listeners keep workingSettings current, so the cache gets the values as edited, and
    // Reset later returns to them.
    cacheCurrentSettings();

    // Read into a copy: getSettings hands out one record at a time.
    DisplaySettings current;
    getCurrentSettings (current);
    workingSettings = current;

    // With override on, a single device's Apply stops here: nothing is stored and settingsApplied
    // stays unchanged, though workingSettings already holds the controls' values.
    if (currentDevice != SavedAppearanceSettingsManager::allName
        && store().getSettings (SavedAppearanceSettingsManager::allName).overrideAllAppearance)
        return;

    store().setSettings (workingSettings, currentDevice);
    // Only Refresh reads this flag.
    settingsApplied = true;
}

void CascadeModeAppearanceSettingsComponent::handleResetButton()
{
    const auto cached = settingsCache.find (currentDevice);
    // A device that was never cached, such as the first one before any Apply or switch, makes
    // Reset do nothing.
    if (cached == settingsCache.end())
        return;

    // The cascade's appearance group comes back; the log view's text fields are not this
    // panel's to reset.
    const auto logTextColor = workingSettings.logTextColor;
    const auto logFontSize = workingSettings.logFontSize;
    workingSettings.copyAppearanceFrom (cached->second);
    workingSettings.logTextColor = logTextColor;
    workingSettings.logFontSize = logFontSize;
    updateControls();
}

void CascadeModeAppearanceSettingsComponent::handleRandomizeButton()
{
    for (auto& section : sections)
    {
        if (section.colorSelector == nullptr)
            continue;

        // Only the hue is random; saturation and brightness are fixed at 0.9, so the colours stay
        // bright.
        const auto hue = juce::Random::getSystemRandom().nextFloat();
        // Synchronous, so the working record holds the colour as soon as the click returns.
        section.colorSelector->setCurrentColour (juce::Colour::fromHSV (hue, 0.9f, 0.9f, 1.0f), juce::dontSendNotification);
        // The notification was suppressed, so the listener is called directly to copy the colour
        // into workingSettings.
        section.colorListener->changeListenerCallback (section.colorSelector.get());
    }
}

void CascadeModeAppearanceSettingsComponent::handleRefreshButton()
{
    const auto overrideOn = store().getSettings (SavedAppearanceSettingsManager::allName).overrideAllAppearance;
    const auto isAll = currentDevice == SavedAppearanceSettingsManager::allName;

    // Clears when the all-devices record is shown with override on and an Apply has happened here,
    // or when a single device is shown with override off; e.g. a single device with override on
    // clears nothing.
    if ((isAll && overrideOn && settingsApplied) || (! isAll && ! overrideOn))
    {
        CascadeModeVisualDisplay::clearAllDisplays();
        if (clearLogDisplay)
            clearLogDisplay();
    }
}

void CascadeModeAppearanceSettingsComponent::applySettings (const DisplaySettings& settings)
{
    // Unlike Apply, this stores for currentDevice without checking the override flag and leaves
    // the cache untouched.
    workingSettings = settings;
    updateControls();
    store().setSettings (workingSettings, currentDevice);
}

//==============================================================================
void CascadeModeAppearanceSettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void CascadeModeAppearanceSettingsComponent::resized()
{
    auto area = getLocalBounds().reduced (10);
    const auto content = [] (juce::Rectangle<int> group)
    {
        // Each group header keeps a margin of 25 px at the top and bottom and 10 px at each side.
        return group.withTrimmedLeft (10).withTrimmedRight (10).withTrimmedTop (25).withTrimmedBottom (25);
    };

    const auto deviceGroup = area.removeFromTop (100);
    deviceHeader->setBounds (deviceGroup);
    auto deviceArea = content (deviceGroup);
    deviceLabel.setBounds (deviceArea.removeFromTop (20));
    deviceSelector.setBounds (deviceArea.removeFromTop (30));
    area.removeFromTop (10);

    // Tall enough for all five rows, so that "Enable Fading" is there to be used.
    const auto appearanceGroup = area.removeFromTop (appearanceGroupHeight);
    appearanceHeader->setBounds (appearanceGroup);
    auto appearanceArea = content (appearanceGroup);
    fontSizeLabel.setBounds (appearanceArea.removeFromTop (20));
    fontSizeSlider.setBounds (appearanceArea.removeFromTop (25));
    fadeRateLabel.setBounds (appearanceArea.removeFromTop (20));
    fadeRateSlider.setBounds (appearanceArea.removeFromTop (25));
    enableFadingToggle.setBounds (appearanceArea.removeFromTop (25));
    area.removeFromTop (10);

    auto overrideRow = area.removeFromTop (30);
    overrideToggle.setBounds (overrideRow.removeFromLeft (140));
    overrideRow.removeFromLeft (10);
    overrideDescription.setBounds (overrideRow);
    area.removeFromTop (10);

    auto buttonStrip = area.removeFromBottom (40);
    colorsHeader->setBounds (area);
    colorsViewport.setBounds (content (area));

    // When the vertical scroll bar is shown, its thickness is left out of the container width, so
    // the selectors are not hidden under it.
    const auto containerWidth = colorsViewport.getWidth() - (colorsViewport.isVerticalScrollBarShown() ? colorsViewport.getScrollBarThickness() : 0);
    colorsContainer->setBounds (0, 0, juce::jmax (0, containerWidth), colorsContainerHeight);

    for (int i = 0; i < numSections; ++i)
    {
        auto& section = sections[static_cast<size_t> (i)];
        // Example: section 2 starts at y = 525, so its title is at 530, its selector covers 555 to
        // 735 and its mute toggle sits at 740.
        const auto y = 15 + sectionPitch * i;
        section.titleLabel.setBounds (15, y + 5, 150, 24);
        if (section.colorSelector != nullptr)
            section.colorSelector->setBounds (15, y + 30, juce::jmax (0, colorsContainer->getWidth() - 30), 180);
        section.muteToggle.setBounds (15, y + 215, 80, 20);
    }

    if (auto* clock = sections[clockSection].colorSelector.get())
        sections[clockSection].optionToggle.setBounds (clock->getX() + 85, clock->getY() + 185, 150, 20);

    // Example: at 600 px wide, buttonWidth = (580 - 20) / 4 - 5 = 135, and Refresh gets what is
    // left of the 570-wide row after 3 × 140, i.e. 150.
    const auto buttonWidth = (getLocalBounds().reduced (10).getWidth() - 20) / 4 - 5;
    auto row = juce::Rectangle<int> (20, buttonStrip.getY() + 10, buttonStrip.getRight() - 20, 20);
    for (auto* button : { &applyButton, &resetButton, &randomizeButton })
    {
        button->setBounds (row.removeFromLeft (buttonWidth));
        row.removeFromLeft (5);
    }
    refreshButton.setBounds (row);
}
} // namespace Corvane
