/*
 * Owns one ToolWindowSlot per tool window and opens each on demand. A window made for the first
 * time is wired to the services and device controls and placed; each later request shows the
 * existing window in front. Placement chains windows: position control goes under the appearance
 * window, routing under position control, and performance under position control when that is
 * open. The notification methods forward view changes, a replaced log display and device activity
 * only to windows that are currently open.
 */
#include "app/ToolWindows.h"

namespace Corvane
{
ToolWindows::ToolWindows (Services s, DeviceControls c)
    : services (s)
    , controls (std::move (c))
{
}

ToolWindows::~ToolWindows()
{
    // Every window is closed here in one fixed order, before any slot member's own destructor
    // runs.
    closeAll();
}

void ToolWindows::closeAll()
{
    logSettingsWindow.close();
    positionControlWindow.close();
    routingWindow.close();
    performanceWindow.close();
    shortcutsWindow.close();
    aboutWindow.close();
    deviceSettingsWindow.close();
}

void ToolWindows::openDeviceSettings()
{
    // The wiring below runs only when open created a new window; an already open one is just shown
    // again.
    if (deviceSettingsWindow.open ([this]
        {
        return std::make_unique<AudioMidiDeviceWindow> ("Corvane Settings", services.deviceManager, services.themeManager,
        &services.deviceList);
        }))
    {
        // The channel buttons are the device's channel filter: they show it and change it.
        auto& panel = deviceSettingsWindow->getPanel();
        // The panel reads and writes channel state through the caller's functions, so the filter
        // itself stays outside the window.
        panel.isChannelEnabled = controls.isChannelEnabled;
        panel.onChannelToggled = controls.setChannelEnabled;
        panel.updateMidiChannelSelectors();

        panel.onVirtualInputToggled = controls.setVirtualInputEnabled;
        const auto isOpen = services.deviceList.isVirtualInputOpen();
        // An open virtual input gets an empty message; a closed one shows the device list's
        // reason.
        panel.showVirtualInput (isOpen, isOpen ? juce::String() : services.deviceList.getVirtualInputProblem());

        // Getters are optional and only read when set, while setters are handed over even when
        // empty.
        if (controls.getUiScale)
            panel.showUiScale (controls.getUiScale());
        panel.onUiScaleChosen = controls.setUiScale;
        if (controls.getFileLimits)
            panel.getFileLimits().setLimits (controls.getFileLimits());
        panel.getFileLimits().onChange = controls.setFileLimits;
    }

    deviceSettingsWindow.show();
}

void ToolWindows::initialiseLogSettings (ViewMode mode, CascadeModeVisualDisplay& cascade, LogModeVisualDisplay& log)
{
    // Returns before open so that an existing window is not moved back to 100,100 and refitted.
    if (logSettingsWindow != nullptr)
        return;

    logSettingsWindow.open ([this, mode, &cascade, &log]
    {
        return std::make_unique<LogAppearanceSettingsMenuWindow> (LogAppearanceSettingsMenuWindow::titleFor (mode), cascade, log,
        services.themeManager, mode);
    });
    // The slot was empty, so open has just created the window and the pointer is valid here.
    logSettingsWindow->setBackgroundColour (ModernLookAndFeel::Colors::background);
    logSettingsWindow->setTopLeftPosition (100, 100);
    UiScale::fitWindowToDisplay (*logSettingsWindow.get());
}

void ToolWindows::openLogSettings (ViewMode mode, CascadeModeVisualDisplay& cascade, LogModeVisualDisplay& log)
{
    if (logSettingsWindow != nullptr)
    {
        // An open window switches to the requested view; the cascade and log displays passed in
        // are then not used.
        logSettingsWindow->switchToViewMode (mode);
        logSettingsWindow.show();
        return;
    }

    initialiseLogSettings (mode, cascade, log);
    logSettingsWindow.show();
}

void ToolWindows::openPositionControl()
{
    if (positionControlWindow.open ([this]
        {
        return std::make_unique<CascadeModePositionControlWindow> ("Position Control", services.settingsManager, services.themeManager,
        &services.deviceList);
        }))
    {
        // Asked for 400 x 200; the window's fixed size keeps every row of the panel visible.
        positionControlWindow->setBoundsConstrained (positionControlWindow->getBounds().withSize (400, 200));
        // Falls back to (100, 100) when no appearance window is open.
        positionControlWindow.placeBelow (logSettingsWindow.get(), 10, juce::Point<int> (100, 100));
    }

    positionControlWindow.show();
}

void ToolWindows::openRouting()
{
    if (routingWindow.open ([this]
        {
        return std::make_unique<MidiRoutingToDisplayWindow> ("Midi Routing To Display Menu", services.windowManager, services.themeManager);
        }))
    {
        routingWindow->setBackgroundColour (ModernLookAndFeel::Colors::background);
        // Asked for 400 x 300; the window's own limits keep the grid readable.
        routingWindow->setBoundsConstrained (routingWindow->getBounds().withSize (400, 300));

        // Without a position window, routing goes 800 pixels under the appearance window; with
        // neither window, placeBelow gets no fallback and leaves it where it was made.
        if (positionControlWindow != nullptr)
            routingWindow.placeBelow (positionControlWindow.get(), 10);
        else
            routingWindow.placeBelow (logSettingsWindow.get(), 800);
    }

    routingWindow.show();
}

void ToolWindows::openPerformance (CascadeModeVisualDisplay& cascade, SharedMidiBuffer& buffer)
{
    // Unlike the other tools, an already open performance window is not brought to the front here.
    if (performanceWindow != nullptr)
        return;

    performanceWindow.open ([this, &cascade, &buffer]
    {
        return std::make_unique<PerformanceTuningWindow> ("Performance Settings", cascade, buffer, services.themeManager);
    });
    performanceWindow->setBackgroundColour (ModernLookAndFeel::Colors::background);

    const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // Without a primary display, the right edge is taken as 1920.
    const auto right = primary != nullptr ? primary->userArea.getRight() : 1920;

    // To the right of the primary display, where a second display usually is; with no display
    // there the window stays on the primary one instead of opening out of sight, and it keeps
    // the size its panel needs.
    auto position = juce::Point<int> (right + 100, 100);
    // Example: primary user area 0 to 1920 and a 600-wide window; (2020, 100) is used if a second
    // display covers it, otherwise x = max(0, 1920 - 100 - 600) = 1220 and y = the primary's top +
    // 100.
    if (! juce::Desktop::getInstance().getDisplays().getTotalBounds (true).contains (position) && primary != nullptr)
        position = { juce::jmax (primary->userArea.getX(), right - 100 - performanceWindow->getWidth()), primary->userArea.getY() + 100 };

    performanceWindow->setTopLeftPosition (position);

    // An open position window takes precedence over the display-based position.
    if (positionControlWindow != nullptr)
        performanceWindow.placeBelow (positionControlWindow.get(), 30);

    performanceWindow.show();
}

void ToolWindows::openKeyboardShortcuts (std::vector<InfoPanel::Line> lines)
{
    openInfo (shortcutsWindow, keyboardShortcutsTitle, std::move (lines));
}

void ToolWindows::openAbout (std::vector<InfoPanel::Line> lines)
{
    openInfo (aboutWindow, aboutTitle, std::move (lines));
}

void ToolWindows::openInfo (ToolWindowSlot<InfoWindow>& slot, const juce::String& title, std::vector<InfoPanel::Line> lines)
{
    // The lines are moved into a window only when open calls the factory; if the window is open
    // already, the new lines are dropped and the old window is shown.
    slot.open ([&]
    {
        return std::make_unique<InfoWindow> (title, std::move (lines), services.themeManager);
    });

    slot.show();
}

void ToolWindows::viewModeChanged (ViewMode mode)
{
    if (logSettingsWindow != nullptr)
    {
        logSettingsWindow->switchToViewMode (mode);
        // Keeps the window inside its display after the panel for the new view is shown.
        UiScale::fitWindowToDisplay (*logSettingsWindow.get());
    }

    if (routingWindow != nullptr)
        routingWindow->getPanel().updateForViewModeChange();
}

void ToolWindows::logDisplayReplaced (LogModeVisualDisplay& log)
{
    // Points the open appearance window's panels at the new log display, so they do not keep
    // referring to the replaced one.
    if (logSettingsWindow != nullptr)
        logSettingsWindow->setLogDisplay (log);
}

void ToolWindows::midiActivity (const juce::String& deviceName)
{
    // Activity is forwarded only while the settings window is open; otherwise it is ignored.
    if (deviceSettingsWindow != nullptr)
        deviceSettingsWindow->getPanel().triggerActivityForDevice (deviceName);
}
} // namespace Corvane
