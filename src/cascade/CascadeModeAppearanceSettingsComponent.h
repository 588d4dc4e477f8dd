#pragma once

#include "cascade/CascadeModeVisualDisplay.h"
#include "devices/AudioMidiDeviceGroupHeader.h"
#include "devices/MidiDeviceList.h"

#include <map>

namespace Corvane
{
/** The cascade appearance of one device, or of "ALL": font size, fading, the colour and mute
    switch of each of the nine message kinds, the clock's tempo display and, for "ALL", the
    switch that makes its appearance override every device. Edits a working copy and writes it
    to the store only on "Apply". Message thread only. */
class CascadeModeAppearanceSettingsComponent final : public juce::Component
    , public juce::ComboBox::Listener
    , public juce::Slider::Listener
{
public:
    /** Copies a selector's colour into one colour field of the working record. */
    class ColorChangeListener final : public juce::ChangeListener
    {
    public:
        ColorChangeListener (DisplaySettings* target, juce::ColourSelector* selector, int colorType);
        void changeListenerCallback (juce::ChangeBroadcaster*) override;

        DisplaySettings* targetSettings;
        juce::ColourSelector* colorSelector;
        int colorType;
    };

    /** Copies a mute toggle into one mute flag of the working record. */
    class MuteButtonListener final : public juce::Button::Listener
    {
    public:
        MuteButtonListener (DisplaySettings* target, juce::Button* muteButton, int muteType);
        void buttonClicked (juce::Button* button) override;

        DisplaySettings* targetSettings;
        juce::Button* muteButton;
        int muteType;
    };

    /** Smaller value boxes on the colour selectors' sliders; every other label as usual. */
    class LargeTextLookAndFeel final : public juce::LookAndFeel_V4
    {
    public:
        juce::Font getLabelFont (juce::Label& label) override;
    };

    struct ColorSection
    {
        juce::Label titleLabel;
        std::unique_ptr<juce::ColourSelector> colorSelector;
        std::unique_ptr<ColorChangeListener> colorListener;
        juce::ToggleButton muteToggle;
        std::unique_ptr<MuteButtonListener> muteListener;
        juce::ToggleButton optionToggle;
    };

    static constexpr int numSections = 9;
    static const char* const sectionNames[numSections];

    /** clearLogDisplay: what "Refresh Display" also empties besides the cascades; devices: the
        inputs the device choice lists (null: the system's). */
    CascadeModeAppearanceSettingsComponent (CascadeModeVisualDisplay& cascadeDisplay, std::function<void()> clearLogDisplay,
    MidiDeviceList* devices = nullptr);
    ~CascadeModeAppearanceSettingsComponent() override;

    void setupColorSection (ColorSection& section, const juce::String& name, const juce::Colour& color, bool muted);
    void updateDeviceSelector();
    void updateControls();
    void comboBoxChanged (juce::ComboBox* box) override;
    void deviceSelectorChanged();
    void sliderValueChanged (juce::Slider* slider) override;
    void fontSizeChanged();
    void fadeRateChanged();
    void cacheCurrentSettings();
    void getCurrentSettings (DisplaySettings& out);
    void handleApplyButton();
    void handleResetButton();
    void handleRandomizeButton();
    void handleRefreshButton();
    void applySettings (const DisplaySettings& settings);
    static int getColorTypeForSection (const juce::String& name);
    static int getMuteTypeForSection (const juce::String& name);

    void paint (juce::Graphics& g) override;
    void resized() override;

    const DisplaySettings& getWorkingSettings() const noexcept { return workingSettings; }
    const juce::String& getCurrentDevice() const noexcept { return currentDevice; }
    ColorSection& getSection (int index) noexcept { return sections[static_cast<size_t> (index)]; }
    juce::ComboBox& getDeviceSelector() noexcept { return deviceSelector; }
    juce::Slider& getFontSizeSlider() noexcept { return fontSizeSlider; }
    juce::Slider& getFadeRateSlider() noexcept { return fadeRateSlider; }
    juce::ToggleButton& getOverrideToggle() noexcept { return overrideToggle; }
    juce::ToggleButton& getEnableFadingToggle() noexcept { return enableFadingToggle; }
    juce::Label& getOverrideDescription() noexcept { return overrideDescription; }
    juce::Viewport& getColorsViewport() noexcept { return colorsViewport; }

    /** The rows of the "Appearance" group and its insets: every row fits. */
    static constexpr int appearanceGroupHeight = 25 + 20 + 25 + 20 + 25 + 25 + 25;

private:
    SavedAppearanceSettingsManager& store() const noexcept { return cascadeDisplay.getSettingsManager(); }
    static juce::Colour& colorField (DisplaySettings& s, int index);
    static bool& muteField (DisplaySettings& s, int index);

    juce::ToggleButton overrideToggle;
    CascadeModeVisualDisplay& cascadeDisplay;
    std::function<void()> clearLogDisplay;
    MidiDeviceList* deviceList;
    bool isBeingDestroyed = false;
    std::unique_ptr<AudioMidiDeviceGroupHeader> deviceHeader, appearanceHeader, colorsHeader;
    DisplaySettings workingSettings;
    std::map<juce::String, DisplaySettings> settingsCache;
    juce::String currentDevice { "ALL" };
    bool settingsApplied = false;
    juce::Label deviceLabel { "Device Label", "Device:" };
    juce::ComboBox deviceSelector { "Device" };
    juce::Label fontSizeLabel { "Font Size Label", "Font Size:" };
    juce::Slider fontSizeSlider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    juce::Label fadeRateLabel { "Fade Rate Label", "Fade Rate:" };
    juce::Slider fadeRateSlider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    juce::ToggleButton enableFadingToggle { "Enable Fading" };
    std::unique_ptr<juce::Component> colorsContainer;
    juce::Viewport colorsViewport;
    std::array<ColorSection, numSections> sections;
    juce::TextButton applyButton { "Apply" }, resetButton { "Reset" }, randomizeButton { "Randomize Colors" }, refreshButton { "Refresh Display" };
    juce::Label overrideDescription { "Override Description", "Enable to apply color appearance settings to all devices" };

    // One for every selector of every panel, made when the first panel needs it.
    juce::SharedResourcePointer<LargeTextLookAndFeel> largeTextLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CascadeModeAppearanceSettingsComponent)
};
} // namespace Corvane
