/*
 * Keeps the auxiliary display windows by name and mirrors which devices are routed to which
 * windows in two maps. Each MIDI event is queued for the windows its device is routed to, and the
 * queue is delivered on the message thread in runs of about 8 ms. It also keeps window backgrounds
 * in the settings manager, including an override in which every window takes the main window's
 * colours while its own colours are stored for later. windowsMutex guards the window map in most
 * public methods. getWindow, isWindowOpen and createWindowLocked take no lock, since std::mutex is
 * not recursive and they are called inside locked methods.
 */
#include "windows/DisplayWindowManager.h"

#include "theme/UiScale.h"

namespace Corvane
{
namespace
{
// A delivery run hands the message thread back after this long, so that timers and repaints
// keep running while a flood is routed.
constexpr double deliverySliceMs = 8.0;

// Fallback background for any window whose settings record does not exist yet.
const juce::Colour opaqueBlack { 0xff000000 };
} // namespace

// Reserved name for the main window: isWindowOpen always reports it open, and closeWindow and
// reopenWindow leave it alone.
const juce::String DisplayWindowManager::mainWindowName ("MAIN");

DisplayWindowManager::DisplayWindowManager (SavedAppearanceSettingsManager& sm, MidiLogger* l)
    : settingsManager (sm)
    , logger (l)
{
}

DisplayWindowManager::~DisplayWindowManager()
{
    // Each window is hidden, its cascade display deactivated and its log loading stopped before
    // the map is cleared and the windows are destroyed.
    std::unique_lock<std::mutex> lock (windowsMutex);

    for (auto& [name, window] : windows)
    {
        if (window == nullptr)
            continue;

        window->setVisible (false);

        if (auto* cascade = window->getCascadeDisplay())
            cascade->setActive (false);

        if (auto* list = window->getLogModeDisplay())
            list->stopLoadingLog();

        // Detaches the look-and-feel so no window still refers to one while the windows are torn
        // down.
        window->setLookAndFeel (nullptr);
    }

    windows.clear();
    deviceToWindows.clear();
    windowToDevices.clear();
    windowOpenStates.clear();
    registeredComponents.clear();
    pendingDeliveries.clear();
    // A delivery callback posted before destruction finds no manager through its WeakReference and
    // does nothing.
    nextDelivery = 0;
}

//==============================================================================
void DisplayWindowManager::setViewMode (ViewMode mode)
{
    std::lock_guard<std::mutex> lock (windowsMutex);
    // Stored as well as pushed out, because createWindowLocked starts each new window in this
    // mode.
    viewMode = mode;

    for (auto& [name, window] : windows)
        if (window != nullptr)
            window->setViewMode (mode);
}

void DisplayWindowManager::updateAllWindowsViewMode()
{
    std::lock_guard<std::mutex> lock (windowsMutex);

    for (auto& [name, window] : windows)
        if (window != nullptr)
            window->setViewMode (viewMode);
}

void DisplayWindowManager::createWindow (const juce::String& name)
{
    std::lock_guard<std::mutex> lock (windowsMutex);
    createWindowLocked (name);
}

void DisplayWindowManager::setWindowsAlwaysOnTop (bool shouldBeOnTop)
{
    std::lock_guard<std::mutex> lock (windowsMutex);
    // Remembered so that windows created later are made always-on-top too.
    windowsAlwaysOnTop = shouldBeOnTop;

    for (auto& [name, window] : windows)
        if (window != nullptr)
            window->setAlwaysOnTop (shouldBeOnTop);
}

void DisplayWindowManager::createWindowLocked (const juce::String& name)
{
    // An existing window is shown and brought to front rather than replaced. A name mapped to null
    // falls through and gets a new window in the same slot.
    if (auto it = windows.find (name); it != windows.end() && it->second != nullptr)
    {
        it->second->setVisible (true);
        it->second->toFront (true);
        return;
    }

    // Without a logger no window can be built, so the name stays absent and later lookups return
    // null.
    if (logger == nullptr)
        return;

    auto& window = windows[name];
    window = std::make_unique<ModeAdaptiveAuxiliaryWindow> (settingsManager, *logger, name, viewMode);
    if (windowsAlwaysOnTop)
        window->setAlwaysOnTop (true);
    // Fitted at once, so a window made at a larger scale does not start beyond its display's
    // working area.
    UiScale::fitWindowToDisplay (*window);
}

// Takes no lock, so reopenWindow can call it while holding the mutex. An explicit state wins;
// otherwise any created window counts as open, e.g. one made by createWindow and never closed.
bool DisplayWindowManager::isWindowOpen (const juce::String& name) const
{
    if (name == mainWindowName)
        return true;

    if (auto it = windowOpenStates.find (name); it != windowOpenStates.end())
        return it->second;

    return windows.count (name) > 0;
}

void DisplayWindowManager::closeWindow (const juce::String& name)
{
    if (name == mainWindowName)
        return;

    std::lock_guard<std::mutex> lock (windowsMutex);

    if (auto it = windows.find (name); it != windows.end())
    {
        if (it->second != nullptr)
            it->second->setVisible (false);

        // The window stays in the map, hidden; only its state says closed, so reopenWindow can
        // show the same window again.
        windowOpenStates[name] = false;
    }
}

void DisplayWindowManager::reopenWindow (const juce::String& name)
{
    if (name == mainWindowName)
        return;

    std::lock_guard<std::mutex> lock (windowsMutex);

    auto it = windows.find (name);
    if (it == windows.end() || it->second == nullptr)
    {
        // An unknown name or a null entry is built fresh through the locked helper, since
        // createWindow would lock the mutex a second time.
        createWindowLocked (name);
        return;
    }

    // A window hidden with its own close button still counts as open.
    if (isWindowOpen (name))
        return;

    it->second->setVisible (true);
    it->second->toFront (true);
    windowOpenStates[name] = true;
}

bool DisplayWindowManager::hasWindow (const juce::String& name) const
{
    return name == mainWindowName || windows.count (name) > 0;
}

juce::StringArray DisplayWindowManager::getWindowNames() const
{
    // MAIN is listed first whether or not it was ever created, and a map entry of that name is
    // skipped so it is not listed twice.
    juce::StringArray names (mainWindowName);

    for (const auto& [name, window] : windows)
        if (name != mainWindowName)
            names.add (name);

    return names;
}

juce::String DisplayWindowManager::getNextFreeWindowName() const
{
    // Returns the first letter not in use, e.g. B when A and C are open; returns an empty string
    // when all 26 are taken.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
    {
        const auto candidate = juce::String::charToString (static_cast<juce::juce_wchar> (letter));
        if (! hasWindow (candidate))
            return candidate;
    }

    return {};
}

ModeAdaptiveAuxiliaryWindow* DisplayWindowManager::getWindow (const juce::String& name) const
{
    auto it = windows.find (name);
    return it != windows.end() ? it->second.get() : nullptr;
}

//==============================================================================
void DisplayWindowManager::routeDeviceToWindow (const juce::String& deviceName, const juce::String& windowName)
{
    std::lock_guard<std::mutex> lock (windowsMutex);
    // Both maps are kept mirrored. The route is recorded even when the window does not exist yet,
    // and only an existing window is told.
    deviceToWindows[deviceName].insert (windowName);
    windowToDevices[windowName].insert (deviceName);

    if (auto* window = getWindow (windowName))
        window->addRoutedDevice (deviceName);
}

void DisplayWindowManager::unrouteDeviceFromWindow (const juce::String& deviceName, const juce::String& windowName)
{
    std::lock_guard<std::mutex> lock (windowsMutex);

    // Emptied sets are erased, so presence in either map means at least one route.
    if (auto it = deviceToWindows.find (deviceName); it != deviceToWindows.end())
    {
        it->second.erase (windowName);
        if (it->second.empty())
            deviceToWindows.erase (it);
    }

    if (auto it = windowToDevices.find (windowName); it != windowToDevices.end())
    {
        it->second.erase (deviceName);
        if (it->second.empty())
            windowToDevices.erase (it);
    }

    if (auto* window = getWindow (windowName))
        window->removeRoutedDevice (deviceName);
}

bool DisplayWindowManager::isDeviceRoutedToWindow (const juce::String& deviceName, const juce::String& windowName) const
{
    auto it = deviceToWindows.find (deviceName);
    return it != deviceToWindows.end() && it->second.count (windowName) > 0;
}

juce::StringArray DisplayWindowManager::getWindowsForDevice (const juce::String& deviceName) const
{
    juce::StringArray names;

    if (auto it = deviceToWindows.find (deviceName); it != deviceToWindows.end())
        for (const auto& name : it->second)
            names.add (name);

    return names;
}

juce::StringArray DisplayWindowManager::getDevicesForWindow (const juce::String& windowName) const
{
    juce::StringArray names;

    if (auto it = windowToDevices.find (windowName); it != windowToDevices.end())
        for (const auto& name : it->second)
            names.add (name);

    return names;
}

int DisplayWindowManager::getWindowCountForDevice (const juce::String& deviceName) const
{
    std::lock_guard<std::mutex> lock (windowsMutex);
    auto it = deviceToWindows.find (deviceName);
    return it != deviceToWindows.end() ? static_cast<int> (it->second.size()) : 0;
}

//==============================================================================
void DisplayWindowManager::routeMidiMessage (const juce::MidiMessage& message, const juce::String& deviceName)
{
    routeMidiMessage (MidiEvent::make (message, deviceName));
}

void DisplayWindowManager::routeMidiMessage (const MidiEvent& event)
{
    // A device with no routes returns here, before any lock or allocation.
    auto routes = deviceToWindows.find (event.device);
    if (routes == deviceToWindows.end() || routes->second.empty())
        return;

    PendingDelivery delivery { event, {} };

    {
        std::lock_guard<std::mutex> lock (windowsMutex);

        for (const auto& name : routes->second)
        {
            // MAIN is never a delivery target, even when routed; only auxiliary windows receive
            // events here.
            if (name == mainWindowName)
                continue;

            if (auto* window = getWindow (name))
                delivery.windows.emplace_back (window);
        }
    }

    if (delivery.windows.empty())
        return;

    pendingDeliveries.push_back (std::move (delivery));

    // At most one callback is outstanding at a time; events arriving before it runs join the same
    // queue.
    if (! deliveryPosted)
        postDeliveries();
}

void DisplayWindowManager::postDeliveries()
{
    deliveryPosted = true;
    juce::MessageManager::callAsync ([target = juce::WeakReference<DisplayWindowManager> (this)]
    {
        if (auto* manager = target.get())
            manager->runDeliveries();
    });
}

void DisplayWindowManager::runDeliveries()
{
    // Cleared first, so an event routed during this run, even from inside addMessage, can post the
    // next callback.
    deliveryPosted = false;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    // No lock is held here: a window may route, create or close while it is handed a message.
    while (nextDelivery < pendingDeliveries.size())
    {
        // Moved out to a local and indexed rather than erased from the front. addMessage may route
        // more events, whose push_back can reallocate the vector, and erasing each front item
        // would shift all the rest.
        auto item = std::move (pendingDeliveries[nextDelivery++]);

        for (auto& window : item.windows)
            if (auto* w = window.getComponent())
                w->addMessage (item.event);

        // The clock is read only after every 64th item (64, 128, ...). Past 8 ms the run stops and
        // the rest waits for a new callback.
        if ((nextDelivery & 63) == 0 && juce::Time::getMillisecondCounterHiRes() - started > deliverySliceMs)
            break;
    }

    if (nextDelivery < pendingDeliveries.size())
    {
        postDeliveries();
        return;
    }

    // Everything is delivered, so the queue is emptied and the index starts at zero again.
    pendingDeliveries.clear();
    nextDelivery = 0;

    // When a flood has grown the buffer beyond 4096 entries, its memory is released by swapping
    // with an empty vector.
    if (pendingDeliveries.capacity() > 4096)
        std::vector<PendingDelivery>().swap (pendingDeliveries);
}

//==============================================================================
void DisplayWindowManager::registerWindow (juce::Component* component)
{
    if (component == nullptr)
        return;

    // Null and duplicate registrations are ignored.
    if (std::find (registeredComponents.begin(), registeredComponents.end(), component) == registeredComponents.end())
        registeredComponents.push_back (component);
}

void DisplayWindowManager::unregisterWindow (juce::Component* component)
{
    if (auto it = std::find (registeredComponents.begin(), registeredComponents.end(), component); it != registeredComponents.end())
        registeredComponents.erase (it);
}

LogModeVisualDisplay* DisplayWindowManager::getMainLogModeDisplay() const
{
    std::lock_guard<std::mutex> lock (windowsMutex);

    // The first registered MainWindowContent wins; null when none is registered.
    for (auto* component : registeredComponents)
        if (auto* main = dynamic_cast<MainWindowContent*> (component))
            return main->getLogModeDisplay();

    return nullptr;
}

LogModeVisualDisplay* DisplayWindowManager::getAuxiliaryLogModeDisplay (const juce::String& name) const
{
    std::lock_guard<std::mutex> lock (windowsMutex);
    auto* window = getWindow (name);
    return window != nullptr ? window->getLogModeDisplay() : nullptr;
}

//==============================================================================
DisplaySettings DisplayWindowManager::getSettingsDirectly (const juce::String& name) const
{
    // Reads the raw record without creating one, and gives a default DisplaySettings when the name
    // has none.
    return settingsManager.hasSettings (name) ? settingsManager.getRawSettings (name) : DisplaySettings();
}

void DisplayWindowManager::repaintIfOpen (const juce::String& name)
{
    if (auto* window = getWindow (name); window != nullptr && isWindowOpen (name))
        window->repaint();
}

void DisplayWindowManager::applyBackgroundColorOverride()
{
    if (! isBackgroundColorOverrideEnabled())
        return;

    auto cascadeBackground = opaqueBlack;
    auto logBackground = opaqueBlack;

    // Every window takes the main window's cascade and log colours, or black for both when the
    // main window has no record.
    if (settingsManager.hasSettings (mainWindowName))
    {
        const auto main = settingsManager.getRawSettings (mainWindowName);
        cascadeBackground = main.backgroundColor;
        logBackground = main.logBackgroundColor;
    }

    for (const auto& [name, window] : windows)
    {
        settingsManager.setBackgroundColors (name, cascadeBackground, logBackground);
        repaintIfOpen (name);
    }
}

void DisplayWindowManager::setBackgroundColorOverride (bool enabled)
{
    const auto wasEnabled = isBackgroundColorOverrideEnabled();

    // Originals are stored only on the off-to-on step, so enabling twice does not overwrite them
    // with the override colours. Turning off restores them and forgets them.
    if (enabled && ! wasEnabled)
        storeOriginalBackgroundColors();
    else if (! enabled && wasEnabled)
        restoreOriginalBackgroundColors();

    // Read after storing or restoring, so the ownBackgrounds just written are kept when the
    // enabled flag is saved.
    auto state = settingsManager.getBackgroundOverride();
    state.enabled = enabled;
    settingsManager.setBackgroundOverride (std::move (state));
    applyBackgroundColorOverride();
}

void DisplayWindowManager::storeOriginalBackgroundColors()
{
    auto state = settingsManager.getBackgroundOverride();
    // Replaced wholesale with a snapshot of the current windows. MAIN is left out, since its
    // colours are what the override applies.
    state.ownBackgrounds.clear();

    for (const auto& [name, window] : windows)
    {
        if (name == mainWindowName)
            continue;

        if (settingsManager.hasSettings (name))
        {
            const auto own = settingsManager.getRawSettings (name);
            state.ownBackgrounds[name] = { own.backgroundColor, own.logBackgroundColor };
        }
        else
        {
            state.ownBackgrounds[name] = { opaqueBlack, opaqueBlack };
        }
    }

    settingsManager.setBackgroundOverride (std::move (state));
}

void DisplayWindowManager::restoreOriginalBackgroundColors()
{
    auto state = settingsManager.getBackgroundOverride();

    // Each stored pair is the cascade colour, then the log colour. Windows gone since the store
    // still get their settings written.
    for (const auto& [name, colours] : state.ownBackgrounds)
    {
        settingsManager.setBackgroundColors (name, colours.first, colours.second);
        repaintIfOpen (name);
    }

    state.ownBackgrounds.clear();
    settingsManager.setBackgroundOverride (std::move (state));
}

juce::Colour DisplayWindowManager::getBackgroundColor (const juce::String& name, ViewMode mode) const
{
    const auto logMode = mode == ViewMode::Log;

    // The main window's record is read as it is, never made; the others' follow their rules.
    if (name == mainWindowName)
    {
        if (! settingsManager.hasSettings (name))
            return opaqueBlack;

        const auto main = settingsManager.getRawSettings (name);
        return logMode ? main.logBackgroundColor : main.backgroundColor;
    }

    const auto& settings = settingsManager.getSettings (name);
    return logMode ? settings.logBackgroundColor : settings.backgroundColor;
}

void DisplayWindowManager::storeBackgroundColor (const juce::String& name, juce::Colour newColor)
{
    // Defaults used when no record exists, with a separate default for the log view.
    auto cascadeBackground = opaqueBlack;
    auto logBackground = juce::Colour (0xff222222);

    if (settingsManager.hasSettings (name))
    {
        const auto own = settingsManager.getRawSettings (name);
        cascadeBackground = own.backgroundColor;
        logBackground = own.logBackgroundColor;
    }

    // Only the colour of the current view changes. For example, in log view with no record this
    // stores black for cascade and newColor for log.
    const auto logMode = viewMode == ViewMode::Log;
    (logMode ? logBackground : cascadeBackground) = newColor;
    settingsManager.setBackgroundColors (name, cascadeBackground, logBackground);

    if (! logMode)
        return;

    // In log view the live list is given the colour directly; in cascade view only the setting
    // changes.
    auto* list = name == mainWindowName ? getMainLogModeDisplay() : getAuxiliaryLogModeDisplay (name);
    if (list != nullptr)
        list->setBackgroundColor (newColor);
}

DisplayWindowManager::BackgroundColors DisplayWindowManager::saveBackgroundColors() const
{
    BackgroundColors saved;

    // Includes MAIN. Each pair is cascade first, then log, matching what restoreBackgroundColors
    // expects.
    for (const auto& name : getWindowNames())
        saved[name] = { getBackgroundColor (name, ViewMode::Cascade), getBackgroundColor (name, ViewMode::Log) };

    return saved;
}

void DisplayWindowManager::restoreBackgroundColors (const BackgroundColors& saved)
{
    for (const auto& [name, colours] : saved)
    {
        // MAIN is written only when its record exists, through addSettings so its other fields
        // keep their values; a main record is never created here.
        if (name != mainWindowName)
        {
            settingsManager.setBackgroundColors (name, colours.first, colours.second);
        }
        else if (settingsManager.hasSettings (name))
        {
            auto main = settingsManager.getRawSettings (name);
            main.backgroundColor = colours.first;
            main.logBackgroundColor = colours.second;
            settingsManager.addSettings (name, main);
        }
    }
}

//==============================================================================
void DisplayWindowManager::hideAuxiliaryWindows()
{
    std::lock_guard<std::mutex> lock (windowsMutex);
    // Replaced on each call: only the windows visible right now are remembered, hidden and marked
    // closed.
    hiddenWindowNames.clear();

    for (auto& [name, window] : windows)
    {
        if (name == mainWindowName || window == nullptr || ! window->isVisible())
            continue;

        hiddenWindowNames.add (name);
        window->setVisible (false);
        windowOpenStates[name] = false;
    }
}

bool DisplayWindowManager::isHiddenForLogView (const juce::String& name) const
{
    std::lock_guard<std::mutex> lock (windowsMutex);
    return hiddenWindowNames.contains (name);
}

void DisplayWindowManager::restoreAuxiliaryWindows()
{
    std::lock_guard<std::mutex> lock (windowsMutex);

    // The list is not cleared here, so isHiddenForLogView stays true until the next hide. Windows
    // destroyed in the meantime are skipped.
    for (const auto& name : hiddenWindowNames)
    {
        if (auto* window = getWindow (name))
        {
            window->setVisible (true);
            window->toFront (true);
            windowOpenStates[name] = true;
        }
    }
}
} // namespace Corvane
