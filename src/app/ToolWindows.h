#pragma once

#include "app/InfoWindow.h"
#include "app/PerformanceTuningWindow.h"
#include "app/ToolWindowSlot.h"
#include "cascade/CascadeModePositionControlWindow.h"
#include "devices/AudioMidiDeviceWindow.h"
#include "devices/MidiDeviceList.h"
#include "settings/ViewMode.h"
#include "windows/DisplayWindowManager.h"
#include "windows/LogAppearanceSettingsMenuWindow.h"
#include "windows/MidiRoutingToDisplayWindow.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace Corvane
{
/** The tool windows of the main window (settings, appearance, position, routing,
    performance, keyboard shortcuts, about): each is made when first asked for, placed beside the others, brought to the
    front when asked for again, and destroyed when closed. Message thread only. */
class ToolWindows final
{
public:
    struct Services
    {
        juce::AudioDeviceManager& deviceManager;
        MidiDeviceList& deviceList;
        ThemeManager& themeManager;
        SavedAppearanceSettingsManager& settingsManager;
        DisplayWindowManager& windowManager;
    };

    /** What the settings window's channel buttons and virtual-input switch act on. */
    struct DeviceControls
    {
        std::function<bool (const juce::String& device, int channel)> isChannelEnabled;
        std::function<void (const juce::String& device, int channel, bool enabled)> setChannelEnabled;
        std::function<juce::String (bool enable)> setVirtualInputEnabled;
        std::function<int()> getUiScale;
        std::function<void (int choice)> setUiScale;
        std::function<FileLimitsEditor::Limits()> getFileLimits;
        std::function<void (const FileLimitsEditor::Limits&)> setFileLimits;
    };

    ToolWindows (Services services, DeviceControls controls);
    ~ToolWindows();

    /** "Settings...": opens the settings window, or brings the open one to the front. */
    void openDeviceSettings();
    /** Opens the appearance window for a view unless it is open. */
    void initialiseLogSettings (ViewMode mode, CascadeModeVisualDisplay& cascade, LogModeVisualDisplay& log);
    /** "Log Display Settings...": opens the appearance window, or shows the view's panel. */
    void openLogSettings (ViewMode mode, CascadeModeVisualDisplay& cascade, LogModeVisualDisplay& log);
    /** "Position Control...": opens the position window, or brings it to the front. */
    void openPositionControl();
    /** "Midi Routing To Display Menu...": opens the routing window, or brings it to the front. */
    void openRouting();
    /** "Performance Settings...": opens the window unless it is open already. */
    void openPerformance (CascadeModeVisualDisplay& cascade, SharedMidiBuffer& buffer);

    /** "Keyboard Shortcuts...": opens the list of keys, or brings it to the front. */
    void openKeyboardShortcuts (std::vector<InfoPanel::Line> lines);
    /** "About Corvane": opens the about window, or brings it to the front. */
    void openAbout (std::vector<InfoPanel::Line> lines);

    /** The main view changed: the appearance window shows its panel, the routing grid follows. */
    void viewModeChanged (ViewMode mode);
    /** The main list was made anew (a new log file): the appearance window's panels use it. */
    void logDisplayReplaced (LogModeVisualDisplay& log);
    /** A device sent something: its light in the settings window blinks. */
    void midiActivity (const juce::String& deviceName);

    void closeAll();

    AudioMidiDeviceWindow* getDeviceSettingsWindow() const noexcept { return deviceSettingsWindow.get(); }
    LogAppearanceSettingsMenuWindow* getLogSettingsWindow() const noexcept { return logSettingsWindow.get(); }
    CascadeModePositionControlWindow* getPositionControlWindow() const noexcept { return positionControlWindow.get(); }
    MidiRoutingToDisplayWindow* getRoutingWindow() const noexcept { return routingWindow.get(); }
    PerformanceTuningWindow* getPerformanceWindow() const noexcept { return performanceWindow.get(); }
    InfoWindow* getKeyboardShortcutsWindow() const noexcept { return shortcutsWindow.get(); }
    InfoWindow* getAboutWindow() const noexcept { return aboutWindow.get(); }

    static constexpr const char* keyboardShortcutsTitle = "Keyboard Shortcuts";
    static constexpr const char* aboutTitle = "About Corvane";

private:
    void openInfo (ToolWindowSlot<InfoWindow>& slot, const juce::String& title, std::vector<InfoPanel::Line> lines);

    Services services;
    DeviceControls controls;

    ToolWindowSlot<AudioMidiDeviceWindow> deviceSettingsWindow;
    ToolWindowSlot<LogAppearanceSettingsMenuWindow> logSettingsWindow;
    ToolWindowSlot<CascadeModePositionControlWindow> positionControlWindow;
    ToolWindowSlot<MidiRoutingToDisplayWindow> routingWindow;
    ToolWindowSlot<PerformanceTuningWindow> performanceWindow;
    ToolWindowSlot<InfoWindow> shortcutsWindow;
    ToolWindowSlot<InfoWindow> aboutWindow;

    JUCE_DECLARE_NON_COPYABLE (ToolWindows)
};
} // namespace Corvane
