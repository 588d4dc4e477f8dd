#pragma once

#include "windows/ColorButton.h"
#include "windows/DisplayWindowManager.h"
#include "windows/RGBSliders.h"
#include "windows/RoutingCell.h"
#include "windows/WindowRemoveButton.h"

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
    // The grid's widgets, by the names the panel has always given them.
    using RoutingCell = Corvane::RoutingCell;
    using RGBSliders = Corvane::RGBSliders;
    using ColorButton = Corvane::ColorButton;
    using WindowRemoveButton = Corvane::WindowRemoveButton;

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
    void closeColorSelector();
    /** Shows every window's background, as the manager's view mode has it, on its sliders and colour button. */
    void showBackgroundColors();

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
