#pragma once

#include "windows/DisplayWindowManager.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace Corvane
{
/** The routing grid: one column per display window, one row per MIDI input, a toggle per cell
    that routes the device to the window, a Remove/Recreate button per auxiliary window, a
    "New Window" button, per-window background sliders, and the background override switch.
    Works entirely through the window manager. Message thread only. */
class MidiRoutingToDisplayComponent final : public juce::Component
    , public juce::Button::Listener
    , public juce::Slider::Listener
    , public juce::ChangeListener
{
public:
    /** One routing: its toggle state is whether the device goes to the window. */
    class RoutingCell final : public juce::ToggleButton
    {
    public:
        RoutingCell (const juce::String& deviceName, const juce::String& windowName);
        const juce::String deviceName;
        const juce::String windowName;
    };

    /** Three sliders and an "Apply" button that set one window's background colour. */
    class RGBSliders final : public juce::Component
    {
    public:
        RGBSliders (const juce::String& windowName, juce::Colour color);

        void paint (juce::Graphics& g) override;
        void resized() override;
        /** Shows a colour on the sliders without telling their listeners. */
        void setColor (juce::Colour newColor);
        juce::Colour getSliderColor() const;

        const juce::String windowName;
        juce::Colour color;
        juce::Slider redSlider, greenSlider, blueSlider;
        juce::TextButton applyButton { "Apply" };
    };

    /** A window's colour as a button that opens the colour selector. */
    class ColorButton final : public juce::Component
    {
    public:
        ColorButton (const juce::String& windowName, juce::Colour color);

        void resized() override;
        void setColor (juce::Colour newColor);

        const juce::String windowName;
        juce::Colour color;
        juce::TextButton button { "RGB" };
        std::function<void()> onClick;
    };

    /** Closes or reopens one auxiliary window; its colour glides between the two states. */
    class WindowRemoveButton final : public juce::TextButton
        , private juce::Timer
    {
    public:
        class ButtonLookAndFeel final : public juce::LookAndFeel_V4
        {
        public:
            ButtonLookAndFeel();
            juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
            void setButtonFont (const juce::Font& newFont) { font = newFont; }

        private:
            juce::Font font;
        };

        WindowRemoveButton (const juce::String& windowName, bool windowOpen);
        ~WindowRemoveButton() override;

        void toggleStateWithAnimation();
        bool isWindowOpen() const noexcept { return windowOpen; }
        bool isAnimating() const noexcept { return isTimerRunning(); }

        const juce::String windowName;

    private:
        void updateButtonColors();
        void timerCallback() override;

        ButtonLookAndFeel buttonLookAndFeel;
        bool windowOpen;

        // The colour animation: ten ticks at 60 Hz from the colour the button had.
        juce::Colour startColor, targetColor;
        float progress = 0.0f;
    };

    explicit MidiRoutingToDisplayComponent (DisplayWindowManager& windowManager);
    ~MidiRoutingToDisplayComponent() override;

    void updateGrid();
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void createNewWindow();
    void applyBackgroundColorOverride();
    void removeWindow (const juce::String& name);
    void recreateWindow (const juce::String& name);
    void applyRGBSlidersToWindow (const juce::String& name);
    void showColorSelectorForWindow (const juce::String& name);
    void updateForViewModeChange();

    RoutingCell* findCell (const juce::String& deviceName, const juce::String& windowName) const;
    RGBSliders* findSliders (const juce::String& windowName) const;
    ColorButton* findColorButton (const juce::String& windowName) const;
    WindowRemoveButton* findRemoveButton (const juce::String& windowName) const;
    juce::ColourSelector* getColorSelector() const noexcept { return colorSelector.get(); }
    juce::ToggleButton& getBackgroundOverrideToggle() noexcept { return backgroundOverrideToggle; }

    static constexpr int colorButtonOffscreen = -1000;

private:
    juce::Array<juce::MidiDeviceInfo> availableDevices() const;
    /** The background colour the panel shows for a window in the manager's view mode. */
    juce::Colour backgroundColorFor (const juce::String& name) const;
    /** Stores a window's new background for the current mode, and shows it at once in a list. */
    void storeBackgroundColor (const juce::String& name, juce::Colour newColor);
    void closeColorSelector();

    DisplayWindowManager& windowManager;
    juce::TextButton newWindowButton { "New Window" };
    juce::ToggleButton backgroundOverrideToggle { "Enable Background Color Override Mode" };
    juce::TextButton applyButton { "Apply" };
    juce::OwnedArray<juce::Label> deviceLabels;
    juce::OwnedArray<juce::Label> windowLabels;
    juce::OwnedArray<RoutingCell> routingCells;
    juce::OwnedArray<ColorButton> colorButtons;
    juce::OwnedArray<RGBSliders> rgbSliders;
    std::unique_ptr<juce::CallOutBox> callOutBox;
    std::unique_ptr<juce::ColourSelector> colorSelector;
    juce::String colorSelectorWindowName;
    juce::OwnedArray<WindowRemoveButton> removeButtons;
    bool beingDestroyed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiRoutingToDisplayComponent)
};
} // namespace Corvane
