#pragma once

#include "devices/MidiDeviceList.h"
#include "settings/ViewMode.h"
#include "windows/ModeAdaptiveAuxiliaryWindow.h"

#include <map>
#include <mutex>
#include <set>

namespace Corvane
{
/** The named display windows "A" to "Z", the routing of input devices to them, and the view
    mode they all follow. "MAIN" names the main window: it always exists and is open, and it is
    never shown, hidden or closed from here. Owned by the main component for the whole run. */
class DisplayWindowManager final
{
public:
    /** What a registered main window offers the manager: its list view. */
    struct MainWindowContent
    {
        virtual ~MainWindowContent() = default;
        virtual LogModeVisualDisplay* getLogModeDisplay() const = 0;
    };

    DisplayWindowManager (SavedAppearanceSettingsManager& settingsManager, MidiLogger* logger);
    ~DisplayWindowManager();

    void setViewMode (ViewMode mode);
    void updateAllWindowsViewMode();
    ViewMode getViewMode() const noexcept { return viewMode; }

    void createWindow (const juce::String& name);
    /** Keeps every display window, and each one made later, above other programs' windows. */
    void setWindowsAlwaysOnTop (bool shouldBeOnTop);
    bool areWindowsAlwaysOnTop() const noexcept { return windowsAlwaysOnTop; }
    bool isWindowOpen (const juce::String& name) const;
    void closeWindow (const juce::String& name);
    void reopenWindow (const juce::String& name);
    bool hasWindow (const juce::String& name) const;
    juce::StringArray getWindowNames() const;
    /** The first letter "A" to "Z" that names no window yet, open or closed; empty when all
        26 are taken. */
    juce::String getNextFreeWindowName() const;

    void routeDeviceToWindow (const juce::String& deviceName, const juce::String& windowName);
    void unrouteDeviceFromWindow (const juce::String& deviceName, const juce::String& windowName);
    bool isDeviceRoutedToWindow (const juce::String& deviceName, const juce::String& windowName) const;
    juce::StringArray getWindowsForDevice (const juce::String& deviceName) const;
    juce::StringArray getDevicesForWindow (const juce::String& windowName) const;

    /** Message thread, per accepted message: hands it to every window routed from the device,
        one message-loop turn later, in window-name order. */
    void routeMidiMessage (const MidiEvent& event);
    /** A bare message, stamped now (tests and tools). */
    void routeMidiMessage (const juce::MidiMessage& message, const juce::String& deviceName);

    void registerWindow (juce::Component* component);
    void unregisterWindow (juce::Component* component);

    /** Each window's own cascade and list backgrounds, by window name. */
    using BackgroundColors = std::map<juce::String, std::pair<juce::Colour, juce::Colour>>;

    SavedAppearanceSettingsManager& getSettingsManager() noexcept { return settingsManager; }
    /** The inputs the routing grid lists; null means the system's. */
    void setDeviceList (MidiDeviceList* list) noexcept { deviceList = list; }
    MidiDeviceList* getDeviceList() const noexcept { return deviceList; }
    void applyBackgroundColorOverride();
    /** Turns the override on (keeping every window's own backgrounds first) or off (giving
        them back), then applies it. The state and the kept backgrounds live in the settings
        store, which keeps them across a restart. */
    void setBackgroundColorOverride (bool enabled);
    bool isBackgroundColorOverrideEnabled() const noexcept { return settingsManager.getBackgroundOverride().enabled; }
    DisplaySettings getSettingsDirectly (const juce::String& name) const;
    void storeOriginalBackgroundColors();
    void restoreOriginalBackgroundColors();

    /** The background a window has in a view mode (black for a main window without a record). */
    juce::Colour getBackgroundColor (const juce::String& name, ViewMode mode) const;
    /** Stores a window's background for the current view mode, and shows it at once in a list. */
    void storeBackgroundColor (const juce::String& name, juce::Colour newColor);
    /** The backgrounds of every window, the main one included, as they are now. */
    BackgroundColors saveBackgroundColors() const;
    /** Puts saved backgrounds back; the main window's only into a record it still has. */
    void restoreBackgroundColors (const BackgroundColors& saved);

    void hideAuxiliaryWindows();
    void restoreAuxiliaryWindows();
    /** True for a window that was open when the log view hid it: it comes back with the cascade view. */
    bool isHiddenForLogView (const juce::String& name) const;

    int getWindowCountForDevice (const juce::String& deviceName) const;
    LogModeVisualDisplay* getMainLogModeDisplay() const;
    LogModeVisualDisplay* getAuxiliaryLogModeDisplay (const juce::String& name) const;
    ModeAdaptiveAuxiliaryWindow* getWindow (const juce::String& name) const;

    void updateMidiLogger (MidiLogger* newLogger) noexcept { logger = newLogger; }

    /** True while routed messages wait for their delivery. */
    bool hasPendingDeliveries() const noexcept { return nextDelivery < pendingDeliveries.size(); }

    static const juce::String mainWindowName;

private:
    using WindowPointer = juce::Component::SafePointer<ModeAdaptiveAuxiliaryWindow>;

    struct PendingDelivery
    {
        MidiEvent event;
        // The windows in name order, as they were when the message was routed; a window
        // destroyed before the delivery runs is skipped.
        std::vector<WindowPointer> windows;
    };

    void createWindowLocked (const juce::String& name);
    void postDeliveries();
    void runDeliveries();
    void repaintIfOpen (const juce::String& name);

    SavedAppearanceSettingsManager& settingsManager;
    MidiLogger* logger;
    MidiDeviceList* deviceList = nullptr;
    ViewMode viewMode = ViewMode::Cascade;
    std::map<juce::String, std::unique_ptr<ModeAdaptiveAuxiliaryWindow>> windows;
    bool windowsAlwaysOnTop = false;
    std::map<juce::String, bool> windowOpenStates;
    std::map<juce::String, std::set<juce::String>> deviceToWindows;
    std::map<juce::String, std::set<juce::String>> windowToDevices;
    std::vector<juce::Component*> registeredComponents;
    mutable std::mutex windowsMutex;
    juce::StringArray hiddenWindowNames;

    // Deliveries wait here and go out in one posted call per batch, because the framework's
    // Linux queue drains n posted calls in O(n²). Message thread only.
    std::vector<PendingDelivery> pendingDeliveries;
    size_t nextDelivery = 0;
    bool deliveryPosted = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DisplayWindowManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayWindowManager)
};
} // namespace Corvane
