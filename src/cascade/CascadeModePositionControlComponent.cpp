/*
 * Edits where the cascade lines of one device, or of "ALL", are anchored and which way they flow,
 * and writes this to the shared appearance store. The constructor loads the "ALL" record into a
 * working copy. Slider callbacks change that copy, and applyCurrentSettings merges the sliders
 * into a stored record, writes it and reloads the copy from the store. Switching device reloads
 * the copy from the store; after any apply, it first caches the old device's slider values, which
 * Reset then prefers over the stored record. The override switch is shown, read and saved only
 * while "ALL" is the current device.
 */
#include "cascade/CascadeModePositionControlComponent.h"

#include "theme/ModernLookAndFeel.h"

namespace Corvane
{
namespace
{
// Each "is this ALL?" decision goes through this: the override switch's visibility, layout,
// reading and saving.
bool isAllName (const juce::String& name) { return name == SavedAppearanceSettingsManager::allName; }
} // namespace

CascadeModePositionControlComponent::CascadeModePositionControlComponent (SavedAppearanceSettingsManager& store, MidiDeviceList* devices)
    : settingsManager (store)
{
    // currentDevice starts as "ALL", so the working copy starts from that record.
    workingSettings = settingsManager.getSettings (SavedAppearanceSettingsManager::allName);

    targetDeviceSelector.setTitle ("Target Device");
    targetDeviceSelector.addItemList (MidiDeviceList::deviceChoices (devices), 1);
    // No notification, so comboBoxChanged does not run here and nothing is cached during
    // construction.
    targetDeviceSelector.setSelectedId (1, juce::dontSendNotification);

    struct SliderSetup
    {
        juce::Slider& slider;
        const char* title;
        double minimum, maximum, step;
        float value;
    };

    // Anchors are fractions of the view, so -0.1 to 1.1 lets an anchor sit up to a tenth outside
    // either edge. Flow runs from -1 to 1 in steps of 0.1.
    const SliderSetup setups[] = {
        { xAnchorSlider, "X Anchor", -0.1, 1.1, 0.01, workingSettings.anchorX },
        { yAnchorSlider, "Y Anchor", -0.1, 1.1, 0.01, workingSettings.anchorY },
        { flowXSlider, "Flow X", -1.0, 1.0, 0.1, workingSettings.flowX },
        { flowYSlider, "Flow Y", -1.0, 1.0, 0.1, workingSettings.flowY },
    };

    for (const auto& s : setups)
    {
        s.slider.setTitle (s.title);
        s.slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 60, 20);
        s.slider.setRange (s.minimum, s.maximum, s.step);
        // Silent, so setting the initial values does not reach sliderValueChanged.
        s.slider.setValue (s.value, juce::dontSendNotification);
        s.slider.addListener (this);
    }

    overrideToggle.setToggleState (workingSettings.overrideAllPosition, juce::dontSendNotification);
    // This records the switch only in the working copy. The store is written by buttonClicked
    // while real-time is on, or by Apply.
    overrideToggle.onClick = [this]
    {
        if (isAllName (currentDevice))
            workingSettings.overrideAllPosition = overrideToggle.getToggleState();
    };

    for (auto* c : std::initializer_list<juce::Component*> { &targetDeviceLabel, &targetDeviceSelector, &xAnchorLabel, &xAnchorSlider,
         &yAnchorLabel, &yAnchorSlider, &flowXLabel, &flowXSlider, &flowYLabel, &flowYSlider, &applyButton, &resetButton,
         &overrideToggle, &realtimeToggle })
        addAndMakeVisible (c);

    targetDeviceSelector.addListener (this);
    for (auto* b : { static_cast<juce::Button*> (&applyButton), static_cast<juce::Button*> (&resetButton),
         static_cast<juce::Button*> (&overrideToggle), static_cast<juce::Button*> (&realtimeToggle) })
        b->addListener (this);

    setSize (400, 280);
    // This also lays the controls out, because the first row depends on whether the device is
    // "ALL".
    updateControls();
}

CascadeModePositionControlComponent::~CascadeModePositionControlComponent()
{
    // Set before the listeners are removed, so that any callback arriving during teardown returns
    // early.
    isBeingDestroyed = true;
    targetDeviceSelector.removeListener (this);

    for (auto* s : { &xAnchorSlider, &yAnchorSlider, &flowXSlider, &flowYSlider })
        s->removeListener (this);

    for (auto* b : { static_cast<juce::Button*> (&applyButton), static_cast<juce::Button*> (&resetButton),
         static_cast<juce::Button*> (&overrideToggle), static_cast<juce::Button*> (&realtimeToggle) })
        b->removeListener (this);
}

void CascadeModePositionControlComponent::updateControls()
{
    // Silent, so refreshing the sliders cannot trigger a real-time apply.
    xAnchorSlider.setValue (workingSettings.anchorX, juce::dontSendNotification);
    yAnchorSlider.setValue (workingSettings.anchorY, juce::dontSendNotification);
    flowXSlider.setValue (workingSettings.flowX, juce::dontSendNotification);
    flowYSlider.setValue (workingSettings.flowY, juce::dontSendNotification);

    const auto isAll = isAllName (currentDevice);
    overrideToggle.setVisible (isAll);
    if (isAll)
        overrideToggle.setToggleState (workingSettings.overrideAllPosition, juce::dontSendNotification);

    // The first row's layout depends on currentDevice, so it is recomputed on every refresh.
    resized();
}

void CascadeModePositionControlComponent::getCurrentSettings (DisplaySettings& out)
{
    out.anchorX = static_cast<float> (xAnchorSlider.getValue());
    out.anchorY = static_cast<float> (yAnchorSlider.getValue());
    out.flowX = static_cast<float> (flowXSlider.getValue());
    out.flowY = static_cast<float> (flowYSlider.getValue());

    // A device's record keeps its own override flag, whatever the switch shows.
    if (isAllName (currentDevice))
        out.overrideAllPosition = overrideToggle.getToggleState();
}

void CascadeModePositionControlComponent::cacheCurrentSettings()
{
    // Only the position fields come from the sliders; all other fields are kept from the working
    // copy.
    auto copy = workingSettings;
    getCurrentSettings (copy);
    settingsCache[currentDevice] = copy;
}

void CascadeModePositionControlComponent::applyCurrentSettings()
{
    // A device starts from its own stored record, so no "ALL" appearance is copied into it.
    DisplaySettings base;
    if (isAllName (currentDevice))
    {
        base = settingsManager.getSettings (currentDevice);
        base.overrideAllPosition = overrideToggle.getToggleState();
    }
    else
    {
        base = settingsManager.getRawSettings (currentDevice);
    }

    getCurrentSettings (base);
    settingsManager.setSettings (base, currentDevice);
    // Reloaded from the store, so the working copy and the cache hold what the store returns for
    // this device rather than only what was written.
    workingSettings = settingsManager.getSettings (currentDevice);
    settingsCache[currentDevice] = workingSettings;
    settingsApplied = true;
}

void CascadeModePositionControlComponent::sliderValueChanged (juce::Slider* slider)
{
    if (isBeingDestroyed)
        return;

    const auto value = static_cast<float> (slider->getValue());

    if (slider == &xAnchorSlider)
        workingSettings.anchorX = value;
    else if (slider == &yAnchorSlider)
        workingSettings.anchorY = value;
    else if (slider == &flowXSlider)
        workingSettings.flowX = value;
    else if (slider == &flowYSlider)
        workingSettings.flowY = value;
    else
        return;

    // In real-time mode each slider step writes the store.
    if (realtimeToggle.getToggleState())
        applyCurrentSettings();
}

void CascadeModePositionControlComponent::comboBoxChanged (juce::ComboBox* box)
{
    // An id of zero or less means no list item is selected, so there is no device to switch to.
    if (isBeingDestroyed || box != &targetDeviceSelector || targetDeviceSelector.getSelectedId() <= 0)
        return;

    const auto name = targetDeviceSelector.getText();

    // Before the first apply or reset nothing is cached, and Reset then falls back to the store.
    if (settingsApplied)
        cacheCurrentSettings();

    currentDevice = name;
    // The new device is loaded from the store, not the cache; only Reset reads the cache.
    workingSettings = settingsManager.getSettings (currentDevice);
    updateControls();
}

void CascadeModePositionControlComponent::buttonClicked (juce::Button* button)
{
    if (isBeingDestroyed)
        return;

    const auto isAll = isAllName (currentDevice);

    if (button == &applyButton)
    {
        // While real-time is on, every change is already applied, so Apply does nothing.
        if (! realtimeToggle.getToggleState())
            applyCurrentSettings();
    }
    else if (button == &resetButton)
    {
        const auto cached = settingsCache.find (currentDevice);
        // The cache entry is used only after an apply; it may hold slider values cached on a
        // device switch without being applied. Otherwise the source is the stored record.
        const auto source = settingsApplied && cached != settingsCache.end() ? cached->second : settingsManager.getSettings (currentDevice);

        xAnchorSlider.setValue (source.anchorX, juce::dontSendNotification);
        yAnchorSlider.setValue (source.anchorY, juce::dontSendNotification);
        flowXSlider.setValue (source.flowX, juce::dontSendNotification);
        flowYSlider.setValue (source.flowY, juce::dontSendNotification);
        if (isAll)
            overrideToggle.setToggleState (source.overrideAllPosition, juce::dontSendNotification);

        // Starting from the stored record means Reset changes only the position fields and, for
        // "ALL", the override flag.
        auto reset = settingsManager.getSettings (currentDevice);
        reset.copyPositionFrom (source);
        if (isAll)
            reset.overrideAllPosition = source.overrideAllPosition;

        workingSettings = reset;
        // Reset also saves the restored values and counts as an apply.
        settingsManager.setSettings (workingSettings, currentDevice);
        settingsCache[currentDevice] = workingSettings;
        settingsApplied = true;
    }
    else if (button == &overrideToggle)
    {
        // applyCurrentSettings reads the switch state itself, so it does not rely on onClick
        // having updated the working copy.
        if (isAll && realtimeToggle.getToggleState())
            applyCurrentSettings();
    }
    else if (button == &realtimeToggle)
    {
        // The initial state is off, so Apply starts enabled.
        applyButton.setEnabled (! realtimeToggle.getToggleState());
    }
}

void CascadeModePositionControlComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colour (0xff808080));
    g.drawRect (getLocalBounds(), 1);
}

void CascadeModePositionControlComponent::resized()
{
    // With the default width of 400, w is 380.
    auto area = getLocalBounds().reduced (10);
    const auto w = area.getWidth();

    auto row = area.removeFromTop (30);
    targetDeviceLabel.setBounds (row.removeFromLeft (100));

    if (isAllName (currentDevice))
    {
        // The switch gets the width its words need, the device list the rest (at least 140 px).
        const auto toggleWidth = juce::jmin (juce::jmax (0, w - 100 - 140),
        juce::roundToInt (ModernLookAndFeel::Typography::body().getStringWidthFloat (overrideToggle.getButtonText())) + 40);
        overrideToggle.setBounds (row.removeFromRight (toggleWidth));
        targetDeviceSelector.setBounds (row.withTrimmedRight (10));
    }
    else
    {
        targetDeviceSelector.setBounds (row);
        // Hidden for a device, but given empty bounds as well.
        overrideToggle.setBounds ({});
    }

    const std::pair<juce::Label*, juce::Slider*> sliderRows[] = {
        { &xAnchorLabel, &xAnchorSlider }, { &yAnchorLabel, &yAnchorSlider }, { &flowXLabel, &flowXSlider }, { &flowYLabel, &flowYSlider }
    };

    for (const auto& [label, slider] : sliderRows)
    {
        area.removeFromTop (10);
        auto r = area.removeFromTop (30);
        label->setBounds (r.removeFromLeft (100));
        slider->setBounds (r);
    }

    area.removeFromTop (10);
    realtimeToggle.setBounds (area.removeFromTop (30).removeFromLeft (juce::jmin (200, w)));

    area.removeFromTop (10);
    auto buttons = area.removeFromTop (30);
    // Two equal halves around a 10 px gap: for w = 380, Apply gets 185 px and Reset gets the
    // remaining 185.
    applyButton.setBounds (buttons.removeFromLeft ((w - 10) / 2));
    buttons.removeFromLeft (10);
    resetButton.setBounds (buttons);
}
} // namespace Corvane
