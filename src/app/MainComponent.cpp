#include "app/MainComponent.h"

#include "devices/AudioDeviceManagerMidiDeviceList.h"
#include "services/AppDataFolder.h"
#include "services/CaptureExport.h"
#include "theme/ColourContrast.h"
#include "theme/FontFactory.h"
#include "windows/DisplayWindowLayoutFile.h"

#include <iostream>

namespace Corvane
{
namespace
{
enum MenuItemIds
{
    settingsItem = 1,
    logDisplaySettingsItem = 2,
    routingItem = 3,
    saveFileLocationItem = 4,
    positionControlItem = 5,
    performanceSettingsItem = 6,
    exportMidiFileItem = 7,
    saveCaptureScriptItem = 8,
    saveSysExItem = 9,
    cascadeModeItem = 100,
    logModeItem = 101,
    pauseDisplayItem = 102,
    clearDisplayItem = 103
};

// "Clear Display" is Ctrl+K (Cmd+K on a Mac).
const juce::KeyPress clearDisplayKey ('k', juce::ModifierKeys::commandModifier, 0);

// What an empty view says: what it waits for and where to act.
const char* const waitingForMidiText = "Waiting for MIDI.\nEnable your inputs in File > Settings...";

// A dispatch run hands over the message thread after this long, so that timers and
// repaints keep running under a flood.
constexpr double dispatchSliceMs = 8.0;
} // namespace

//==============================================================================
MainComponent::MidiInputCallback::MidiInputCallback (MainComponent& o)
    : owner (o)
{
}

// MIDI input thread: copy and hand over, nothing else.
void MainComponent::MidiInputCallback::handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message)
{
    receive (message, source != nullptr ? source->getName() : juce::String());
}

// Any thread: copy and hand over, nothing else.
void MainComponent::MidiInputCallback::receive (const juce::MidiMessage& message, const juce::String& deviceName)
{
    if (owner.intakeQueue.push (message, deviceName))
    {
        juce::MessageManager::callAsync ([target = owner.safeThis]
        {
            if (auto* component = target.getComponent())
                component->drainIntake();
        });
    }
}

//==============================================================================
MainComponent::MainComponent (std::unique_ptr<MidiDeviceList> devices)
    : safeThis (this)
{
    currentViewMode = ViewMode::Cascade;

    deviceManager.initialiseWithDefaultDevices (0, 0);
    deviceList = devices != nullptr ? std::move (devices)
                                    : std::make_unique<AudioDeviceManagerMidiDeviceList> (deviceManager);
    settingsManager.setAudioDeviceManager (&deviceManager);
    settingsManager.setDeviceList (deviceList.get());

    showInformation = [] (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, message, "OK");
    };

    modernLookAndFeel = std::make_unique<ModernLookAndFeel> (&themeManager);
    setLookAndFeel (modernLookAndFeel.get());

    loadSettings();

    // The theme the user chose last time; a theme file's name works as well as a built-in one.
    if (const auto builtIn = Theme::createBuiltIn (savedThemeName))
        themeManager.applyTheme (*builtIn);
    else if (savedThemeName.isNotEmpty())
        themeManager.loadThemeFromFile (savedThemeName);
    themeManager.addChangeListener (this);

    // Colours, mutes and positions come back as the user left them.
    displaySettingsFile = std::make_unique<DisplaySettingsFile> (settingsManager, DisplaySettingsFile::defaultFile());
    displaySettingsFile->load();

    // Only the logger of the file that will be used is made: a logger empties its file when it
    // opens it, and a user with a chosen path may still want the old default log.
    midiLogger = std::make_unique<MidiLogger> (customLogFilePath.isNotEmpty() ? customLogFilePath : juce::String ("MidiTraffic.log"));
    watchForWriteProblems (*midiLogger);
    windowManager.updateMidiLogger (midiLogger.get());

    sharedBuffer = std::make_unique<SharedMidiBuffer> (1024);
    impl = std::make_unique<Impl> (Impl { *this, std::make_unique<AIMidiManager>() });
    impl->aiMidiManager->onWriteProblem = [target = safeThis] (const juce::String& problem)
    {
        if (auto* component = target.getComponent())
            component->reportProblem (problem);
    };
    if (! impl->aiMidiManager->isRecording())
        reportProblem ("Corvane cannot write its data file " + impl->aiMidiManager->getMidiDataFilePath() + ". MIDI is shown but not recorded.");
    midiEngine = create_midi_engine();

    setSize (800, 800);

    midiInputCallback = std::make_unique<MidiInputCallback> (*this);
    virtualInputCallback = std::make_unique<VirtualInputCallback> (*this);

    // Asked for in an earlier run: opened again; when it cannot be now, the wish stays.
    if (virtualInputWanted)
        if (const auto problem = deviceList->openVirtualInput (virtualInputName, *virtualInputCallback); problem.isNotEmpty())
            statusLine.setNotice ("Virtual input off: " + problem);

    addAndMakeVisible (statusLine);
    setWantsKeyboardFocus (true);

    cascadeDisplay = std::make_unique<CascadeModeVisualDisplay> (settingsManager, *midiLogger);
    cascadeDisplay->setWindowName ("MAIN");
    cascadeDisplay->setEmptyText (waitingForMidiText);
    addAndMakeVisible (*cascadeDisplay);

    makeMainLogDisplay (*midiLogger, savedLogFilters);
    deviceManager.addMidiInputDeviceCallback ({}, midiInputCallback.get());

    appleMenuExtras.addItem (settingsItem, "Settings...");
#if JUCE_MAC
    juce::MenuBarModel::setMacMainMenu (this, &appleMenuExtras, {});
#endif

    windowManager.registerWindow (this);
    initialiseLogAppearanceSettingsWindow();

    // The display windows, their routes and places, and the view, as the last run left them.
    const auto layout = DisplayWindowLayoutFile (DisplayWindowLayoutFile::defaultFile()).load();
    DisplayWindowLayoutFile::restore (windowManager, layout);
    if (layout.viewMode == Corvane::ViewMode::Log)
        setViewMode (ViewMode::Log);
}

MainComponent::~MainComponent()
{
    // No input callback may run past this point: it would push into members being destroyed.
    deviceManager.removeMidiInputDeviceCallback ({}, midiInputCallback.get());
    deviceList->closeVirtualInput();

    // An open "Save File Location..." dialog goes with the component that asked for it.
    logFileChooser.reset();

    const DisplayWindowLayoutFile layoutFile (DisplayWindowLayoutFile::defaultFile());
    if (! layoutFile.save (DisplayWindowLayoutFile::capture (windowManager, static_cast<Corvane::ViewMode> (currentViewMode))))
        std::cerr << "Corvane could not save its window layout to " << DisplayWindowLayoutFile::defaultFile().getFullPathName() << std::endl;
    themeManager.removeChangeListener (this);

    setLookAndFeel (nullptr);

    if (cascadeDisplay != nullptr)
        cascadeDisplay->setActive (false);

    if (logModeDisplay != nullptr)
        logModeDisplay->stopLoadingLog();

    windowManager.unregisterWindow (this);

    logSettingsWindow.close();
    positionControlWindow.close();
    routingWindow.close();
    performanceWindow.close();
    deviceSettingsWindow.close();

#if JUCE_MAC
    juce::MenuBarModel::setMacMainMenu (nullptr, nullptr, {});
#endif

    if (midiEngine != nullptr)
        destroy_midi_engine (midiEngine);

    midiEngine = nullptr;

    saveSettings();
}

//==============================================================================
void MainComponent::paint (juce::Graphics& g)
{
    if (getNumChildComponents() > 0)
        return;

    auto& lf = getLookAndFeel();
    g.fillAll (lf.findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (lf.findColour (juce::Label::textColourId));
    g.setFont (20.0f);
    g.drawText ("Corvane", getLocalBounds(), juce::Justification::centred, true);
}

void MainComponent::resized()
{
    auto full = getLocalBounds();
    statusLine.setBounds (full.removeFromBottom (StatusLine::height));

    if (cascadeDisplay != nullptr)
        cascadeDisplay->setBounds (currentViewMode == ViewMode::Cascade ? full : juce::Rectangle<int>());

    if (logModeDisplay != nullptr)
        logModeDisplay->setBounds (currentViewMode == ViewMode::Log ? full : juce::Rectangle<int>());
}

//==============================================================================
MainComponent::MidiDeviceChannelState& MainComponent::findOrAddChannelState (const juce::String& deviceName, bool& added)
{
    for (auto& state : deviceChannelStates)
    {
        if (state.deviceName == deviceName)
        {
            added = false;
            return state;
        }
    }

    MidiDeviceChannelState state;
    state.deviceName = deviceName;
    deviceChannelStates.add (state);
    added = true;
    return deviceChannelStates.getReference (deviceChannelStates.size() - 1);
}

bool MainComponent::shouldProcessMidiMessage (const juce::MidiMessage& message, const juce::String& deviceName)
{
    bool added = false;
    const auto& state = findOrAddChannelState (deviceName, added);

    if (added)
        return true;

    const auto channel = message.getChannel();
    return channel >= 1 && channel <= 16 ? state.channelEnabled[channel - 1] : true;
}

void MainComponent::setDeviceChannelEnabled (const juce::String& deviceName, int channel, bool shouldBeEnabled)
{
    if (channel < 1 || channel > 16)
        return;

    bool added = false;
    findOrAddChannelState (deviceName, added).channelEnabled[channel - 1] = shouldBeEnabled;
}

void MainComponent::drainIntake()
{
    intakeQueue.drain ([this] (const juce::MidiMessage& message, const juce::String& deviceName)
    {
        if (! shouldProcessMidiMessage (message, deviceName))
            return;

        addMidiMessage (message, deviceName);
        triggerMidiActivity (deviceName);
    });
}

void MainComponent::addMidiMessage (const juce::MidiMessage& message, const juce::String& deviceName)
{
    pendingDispatches.push_back ({ message, deviceName });

    if (dispatchPosted)
        return;

    postPendingDispatches();
}

void MainComponent::postPendingDispatches()
{
    dispatchPosted = true;
    juce::MessageManager::callAsync ([target = safeThis]
    {
        if (auto* component = target.getComponent())
            component->runPendingDispatches();
    });
}

void MainComponent::runPendingDispatches()
{
    dispatchPosted = false;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    while (nextDispatch < pendingDispatches.size())
    {
        // Moved out first: a consumer may add messages, which can grow the list.
        auto item = std::move (pendingDispatches[nextDispatch++]);
        dispatchMidiMessage (item.message, item.deviceName);

        if ((nextDispatch & 63) == 0 && juce::Time::getMillisecondCounterHiRes() - started > dispatchSliceMs)
            break;
    }

    if (nextDispatch < pendingDispatches.size())
    {
        postPendingDispatches();
        return;
    }

    pendingDispatches.clear();
    nextDispatch = 0;

    // A flood can leave a very large list behind; give its memory back.
    if (pendingDispatches.capacity() > 4096)
        std::vector<PendingDispatch>().swap (pendingDispatches);
}

void MainComponent::dispatchMidiMessage (const juce::MidiMessage& message, const juce::String& deviceName)
{
    try
    {
        if (sharedBuffer != nullptr)
            sharedBuffer->write (message, deviceName);

        if (midiLogger != nullptr)
            midiLogger->logMessage (message, message.getTimeStamp());

        capture.add (message, deviceName);
        statusLine.noteMessage();
        if (message.isMidiClock())
            statusLine.noteClock (message.getTimeStamp());

        if (paused)
        {
            // The displays stand still; the data file (a cascade-view consumer) goes on.
            if (currentViewMode == ViewMode::Cascade && impl != nullptr && impl->aiMidiManager != nullptr)
                impl->aiMidiManager->processMidiMessage (message, deviceName);
            notifyDispatchObservers (message, deviceName);
            return;
        }

        if (currentViewMode == ViewMode::Log)
        {
            windowManager.routeMidiMessage (message, deviceName);
            notifyDispatchObservers (message, deviceName);
            return;
        }

        // The cascade repaints itself on its next frame when a line was added; a repaint of the
        // whole window here would redraw every child at the screen's rate under a flood.
        routeMidiMessage (message, deviceName);
    }
    catch (const std::exception&)
    {
    }
}

void MainComponent::routeMidiMessage (const juce::MidiMessage& message, const juce::String& deviceName)
{
    if (cascadeDisplay != nullptr)
        cascadeDisplay->addMessage (message, deviceName);

    windowManager.routeMidiMessage (message, deviceName);

    if (impl != nullptr && impl->aiMidiManager != nullptr)
        impl->aiMidiManager->processMidiMessage (message, deviceName);

    notifyDispatchObservers (message, deviceName);
}

void MainComponent::notifyDispatchObservers (const juce::MidiMessage& message, const juce::String& deviceName)
{
    // By index: an observer may remove itself while being told.
    for (size_t i = 0; i < dispatchObservers.size(); ++i)
        dispatchObservers[i]->midiMessageDispatched (message, deviceName);
}

void MainComponent::removeDispatchObserver (DispatchObserver* observer)
{
    dispatchObservers.erase (std::remove (dispatchObservers.begin(), dispatchObservers.end(), observer), dispatchObservers.end());
}

void MainComponent::triggerMidiActivity (const juce::String& deviceName)
{
    if (deviceSettingsWindow != nullptr)
        deviceSettingsWindow->getPanel().triggerActivityForDevice (deviceName);
}

bool MainComponent::isDeviceChannelEnabled (const juce::String& deviceName, int channel) const
{
    if (channel < 1 || channel > 16)
        return true;

    for (const auto& state : deviceChannelStates)
        if (state.deviceName == deviceName)
            return state.channelEnabled[channel - 1];

    return true;
}

void MainComponent::initialisePerformanceSettingsWindow()
{
    if (performanceWindow != nullptr || cascadeDisplay == nullptr || sharedBuffer == nullptr)
        return;

    performanceWindow.open ([this]
    {
        return std::make_unique<PerformanceTuningWindow> ("Performance Settings", *cascadeDisplay, *sharedBuffer, themeManager);
    });
    performanceWindow->setBackgroundColour (ModernLookAndFeel::Colors::background);

    const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto right = primary != nullptr ? primary->userArea.getRight() : 1920;

    // To the right of the primary display, where a second display usually is; with no display
    // there the window stays on the primary one instead of opening out of sight, and it keeps
    // the size its panel needs.
    auto position = juce::Point<int> (right + 100, 100);
    if (! juce::Desktop::getInstance().getDisplays().getTotalBounds (true).contains (position) && primary != nullptr)
        position = { juce::jmax (primary->userArea.getX(), right - 100 - performanceWindow->getWidth()), primary->userArea.getY() + 100 };

    performanceWindow->setTopLeftPosition (position);

    if (positionControlWindow != nullptr)
        performanceWindow.placeBelow (positionControlWindow.get(), 30);

    performanceWindow->toFront (true);
}

void MainComponent::openDeviceSettingsWindow()
{
    if (deviceSettingsWindow.open ([this]
        {
        return std::make_unique<AudioMidiDeviceWindow> ("Corvane Settings", deviceManager, themeManager, deviceList.get());
        }))
    {
        // The channel buttons are the device's channel filter: they show it and change it.
        auto& panel = deviceSettingsWindow->getPanel();
        panel.isChannelEnabled = [this] (const juce::String& device, int channel)
        {
            return isDeviceChannelEnabled (device, channel);
        };
        panel.onChannelToggled = [this] (const juce::String& device, int channel, bool enabled)
        {
            setDeviceChannelEnabled (device, channel, enabled);
        };
        panel.updateMidiChannelSelectors();

        panel.onVirtualInputToggled = [this] (bool enable)
        {
            return setVirtualInputEnabled (enable);
        };
        const auto isOpen = deviceList->isVirtualInputOpen();
        panel.showVirtualInput (isOpen, isOpen ? juce::String() : deviceList->getVirtualInputProblem());
    }

    deviceSettingsWindow->setVisible (true);
    deviceSettingsWindow->toFront (true);
}

void MainComponent::initialiseLogAppearanceSettingsWindow()
{
    if (logSettingsWindow != nullptr || cascadeDisplay == nullptr || logModeDisplay == nullptr)
        return;

    const auto mode = currentViewMode == ViewMode::Log ? LogAppearanceSettingsMenuWindow::ViewMode::Log
                                                       : LogAppearanceSettingsMenuWindow::ViewMode::Cascade;
    logSettingsWindow.open ([this, mode]
    {
        return std::make_unique<LogAppearanceSettingsMenuWindow> (LogAppearanceSettingsMenuWindow::titleFor (mode), *cascadeDisplay,
        *logModeDisplay, themeManager, mode);
    });
    logSettingsWindow->setBackgroundColour (ModernLookAndFeel::Colors::background);
    logSettingsWindow->setTopLeftPosition (100, 100);
}

void MainComponent::openLogSettingsWindow()
{
    if (logSettingsWindow != nullptr)
    {
        logSettingsWindow->switchToViewMode (currentViewMode == ViewMode::Log ? LogAppearanceSettingsMenuWindow::ViewMode::Log
                                                                              : LogAppearanceSettingsMenuWindow::ViewMode::Cascade);
        logSettingsWindow->setVisible (true);
        logSettingsWindow->toFront (true);
        return;
    }

    initialiseLogAppearanceSettingsWindow();

    if (logSettingsWindow != nullptr)
        logSettingsWindow->toFront (true);
}

void MainComponent::openPositionControlWindow()
{
    if (positionControlWindow.open ([this]
        {
        return std::make_unique<CascadeModePositionControlWindow> ("Position Control", settingsManager, themeManager);
        }))
    {
        // Asked for 400 x 200; the window's fixed size keeps every row of the panel visible.
        positionControlWindow->setBoundsConstrained (positionControlWindow->getBounds().withSize (400, 200));
        positionControlWindow.placeBelow (logSettingsWindow.get(), 10, juce::Point<int> (100, 100));
    }

    positionControlWindow->setVisible (true);
    positionControlWindow->toFront (true);
}

void MainComponent::openRoutingWindow()
{
    if (routingWindow.open ([this]
        {
        return std::make_unique<MidiRoutingToDisplayWindow> ("Midi Routing To Display Menu", windowManager, themeManager);
        }))
    {
        routingWindow->setBackgroundColour (ModernLookAndFeel::Colors::background);
        // Asked for 400 x 300; the window's own limits keep the grid readable.
        routingWindow->setBoundsConstrained (routingWindow->getBounds().withSize (400, 300));

        if (positionControlWindow != nullptr)
            routingWindow.placeBelow (positionControlWindow.get(), 10);
        else
            routingWindow.placeBelow (logSettingsWindow.get(), 800);
    }

    routingWindow->setVisible (true);
    routingWindow->toFront (true);
}

void MainComponent::makeMainLogDisplay (MidiLogger& logger, const juce::String& filters)
{
    logModeDisplay = std::make_unique<LogModeVisualDisplay> (settingsManager, logger);
    logModeDisplay->setWindowName ("MAIN");
    logModeDisplay->setCurrentDevice ("ALL");
    logModeDisplay->setEmptyText (waitingForMidiText);
    followLogFilters (filters);
    addChildComponent (*logModeDisplay);
}

void MainComponent::followLogFilters (const juce::String& state)
{
    if (state.isNotEmpty())
        logModeDisplay->getFilterBar().setState (state);

    // The choice is kept for the next start as soon as it is made.
    logModeDisplay->onFiltersChanged = [target = safeThis]
    {
        if (auto* component = target.getComponent())
            component->saveSettings();
    };
}

void MainComponent::reportProblem (const juce::String& problem)
{
    std::cerr << problem << std::endl;

    // Each problem is shown once; a window that is going away only prints it.
    if (reportedProblems.contains (problem) || ! isShowing())
        return;

    reportedProblems.add (problem);
    if (showInformation)
        showInformation ("Corvane Cannot Write a File", problem);
}

void MainComponent::watchForWriteProblems (MidiLogger& logger)
{
    logger.onWriteProblem = [target = safeThis] (const juce::String& problem)
    {
        if (auto* component = target.getComponent())
            component->reportProblem (problem);
    };

    if (! logger.hasOpenFile())
        juce::MessageManager::callAsync ([target = safeThis, path = logger.logFile.getFullPathName()]
        {
            if (auto* component = target.getComponent())
                component->reportProblem ("Corvane cannot create the traffic log " + path
                                          + ". MIDI is shown but not logged; choose another place with File > Save File Location...");
        });
}

bool MainComponent::hasPendingMidi() const noexcept
{
    return ! intakeQueue.isEmpty() || nextDispatch < pendingDispatches.size() || windowManager.hasPendingDeliveries();
}

//==============================================================================
juce::File MainComponent::getSettingsFile()
{
    return AppDataFolder::get().getChildFile ("settings.xml");
}

void MainComponent::loadSettings()
{
    const auto file = getSettingsFile();

    if (! file.existsAsFile())
        return;

    const auto xml = juce::XmlDocument::parse (file);
    if (xml == nullptr)
        return;

    const auto tree = juce::ValueTree::fromXml (*xml);

    juce::StringArray identifiers;
    identifiers.addTokens (tree.getProperty ("enabledMidiDevices").toString(), ";", "");

    for (const auto& identifier : identifiers)
        deviceList->setInputEnabled (identifier, true);

    savedEnabledIdentifiers = identifiers;

    customLogFilePath = tree.getProperty ("customLogFilePath").toString();
    savedLogFilters = tree.getProperty ("logFilters").toString();
    savedThemeName = tree.getProperty ("theme").toString();
    virtualInputWanted = static_cast<bool> (tree.getProperty ("virtualInput", false));
}

juce::String MainComponent::setVirtualInputEnabled (bool shouldBeEnabled)
{
    juce::String problem;

    if (shouldBeEnabled)
        problem = deviceList->openVirtualInput (virtualInputName, *virtualInputCallback);
    else
        deviceList->closeVirtualInput();

    virtualInputWanted = shouldBeEnabled && problem.isEmpty();
    statusLine.setNotice (problem.isEmpty() ? juce::String() : "Virtual input off: " + problem);
    saveSettings();
    return problem;
}

void MainComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A theme chosen is kept at once, not only at a clean shutdown.
    if (source == &themeManager)
        saveSettings();
}

void MainComponent::saveSettings()
{
    juce::ValueTree tree ("CorvaneSettings");

    juce::StringArray enabled;
    for (const auto& device : deviceList->getAvailableDevices())
        if (deviceList->isInputEnabled (device.identifier))
            enabled.add (device.identifier);

    // An input that is not plugged in now keeps its place: it comes back enabled when it does.
    const auto available = deviceList->getAvailableDevices();
    for (const auto& identifier : savedEnabledIdentifiers)
    {
        const auto present = std::any_of (available.begin(), available.end(), [&] (const juce::MidiDeviceInfo& d)
        {
            return d.identifier == identifier;
        });

        if (identifier.isNotEmpty() && ! present)
            enabled.addIfNotAlreadyThere (identifier);
    }

    tree.setProperty ("enabledMidiDevices", enabled.joinIntoString (";"), nullptr);

    if (customLogFilePath.isNotEmpty())
        tree.setProperty ("customLogFilePath", customLogFilePath, nullptr);

    tree.setProperty ("theme", themeManager.getCurrentTheme().name, nullptr);
    if (virtualInputWanted)
        tree.setProperty ("virtualInput", true, nullptr);

    if (logModeDisplay != nullptr)
        savedLogFilters = logModeDisplay->getFilterBar().getState();

    // Written only when the list hides or folds something: the default needs no entry.
    if (savedLogFilters.isNotEmpty() && savedLogFilters != LogFilterBar::defaultState)
        tree.setProperty ("logFilters", savedLogFilters, nullptr);

    const auto file = getSettingsFile();
    file.getParentDirectory().createDirectory();

    // writeTo goes through a temporary file: a failed write leaves the old settings whole.
    if (auto xml = tree.createXml(); xml == nullptr || ! xml->writeTo (file))
        reportProblem ("Corvane could not save its settings to " + file.getFullPathName() + ".");
}

//==============================================================================
juce::StringArray MainComponent::getMenuBarNames()
{
    return { "File", "View" };
}

juce::PopupMenu MainComponent::getMenuForIndex (int, const juce::String& menuName)
{
    juce::PopupMenu menu;

    if (menuName == "File")
    {
#if ! JUCE_MAC
        // Without a global application menu, its one extra item leads the File menu.
        menu.addItem (settingsItem, "Settings...");
        menu.addSeparator();
#endif
        menu.addItem (saveFileLocationItem, "Save File Location...");
        const auto captured = capture.size() > 0;
        menu.addItem (exportMidiFileItem, "Export MIDI File...", captured);
        menu.addItem (saveCaptureScriptItem, "Save Capture as Script...", captured);
        menu.addItem (saveSysExItem, "Save SysEx...", captured);
        menu.addSeparator();
        menu.addItem (logDisplaySettingsItem, "Log Display Settings...");
        menu.addItem (positionControlItem, "Position Control...");
        menu.addItem (performanceSettingsItem, "Performance Settings...");
        menu.addItem (routingItem, "Midi Routing To Display Menu...");
    }
    else if (menuName == "View")
    {
        menu.addItem (cascadeModeItem, "Cascade Mode", true, currentViewMode == ViewMode::Cascade);
        menu.addItem (logModeItem, "Log Mode", true, currentViewMode == ViewMode::Log);
        menu.addSeparator();

        juce::PopupMenu::Item pause ("Pause Display");
        pause.setID (pauseDisplayItem).setTicked (paused);
        pause.shortcutKeyDescription = "Space";
        menu.addItem (pause);

        juce::PopupMenu::Item clear ("Clear Display");
        clear.setID (clearDisplayItem);
        clear.shortcutKeyDescription = clearDisplayKey.getTextDescriptionWithIcons();
        menu.addItem (clear);
    }

    return menu;
}

void MainComponent::menuItemSelected (int menuItemID, int)
{
    switch (menuItemID)
    {
        case settingsItem: openDeviceSettingsWindow(); break;
        case performanceSettingsItem: initialisePerformanceSettingsWindow(); break;
        case routingItem: openRoutingWindow(); break;
        case logDisplaySettingsItem: openLogSettingsWindow(); break;
        case positionControlItem: openPositionControlWindow(); break;
        case saveFileLocationItem: chooseLogFileLocation(); break;
        case cascadeModeItem: setViewMode (ViewMode::Cascade); break;
        case logModeItem: setViewMode (ViewMode::Log); break;
        case pauseDisplayItem: setPaused (! paused); break;
        case clearDisplayItem: clearDisplays(); break;
        case exportMidiFileItem: exportMidiFile(); break;
        case saveCaptureScriptItem: saveCaptureAsScript(); break;
        case saveSysExItem: saveSysEx(); break;
        default: break;
    }
}

void MainComponent::setPaused (bool shouldBePaused)
{
    if (paused == shouldBePaused)
        return;

    paused = shouldBePaused;
    statusLine.setPaused (paused);

    if (cascadeDisplay != nullptr)
        cascadeDisplay->setFrozen (paused);

    for (const auto& name : windowManager.getWindowNames())
        if (auto* window = windowManager.getWindow (name))
            if (auto* display = window->getCascadeDisplay())
                display->setFrozen (paused);

    // The main list stops reading the log; resumed, it reads on from where the file stands.
    if (logModeDisplay != nullptr && currentViewMode == ViewMode::Log)
    {
        if (paused)
            logModeDisplay->stopLoadingLog();
        else
            logModeDisplay->startLoadingLog (250);
    }

    menuItemsChanged();
    repaint();
}

void MainComponent::clearDisplays()
{
    if (cascadeDisplay != nullptr)
        cascadeDisplay->clear();

    if (logModeDisplay != nullptr)
        logModeDisplay->clearShownRows();

    for (const auto& name : windowManager.getWindowNames())
    {
        if (auto* window = windowManager.getWindow (name))
        {
            if (auto* display = window->getCascadeDisplay())
                display->clear();
            if (auto* list = window->getLogModeDisplay())
                list->clearShownRows();
        }
    }
}

bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::spaceKey)
    {
        setPaused (! paused);
        return true;
    }

    if (key == clearDisplayKey)
    {
        clearDisplays();
        return true;
    }

    return false;
}

void MainComponent::paintOverChildren (juce::Graphics& g)
{
    if (! paused)
        return;

    // A badge in the top right corner of the view.
    const auto badge = getLocalBounds().removeFromTop (34).removeFromRight (110).reduced (8, 6);
    const auto fill = ModernLookAndFeel::roleOf (*this, &Theme::accent);
    g.setColour (fill);
    g.fillRoundedRectangle (badge.toFloat(), 4.0f);
    g.setColour (ColourContrast::ensure (ModernLookAndFeel::roleOf (*this, &Theme::textOnAccent), { fill }, ColourContrast::text));
    g.setFont (FontFactory::withStyle ({}, "Bold", 14.0f));
    g.drawText ("PAUSED", badge, juce::Justification::centred, false);
}

void MainComponent::saveCapture (const juce::String& title, const juce::String& fileName, const juce::String& patterns,
juce::Result (*write) (const SessionCapture&, const juce::File&))
{
    const auto suggestion = juce::File::getCurrentWorkingDirectory().getChildFile (fileName);
    chooseFileToSave (title, suggestion, patterns, [this, write] (const juce::File& chosen)
    {
        const auto result = write (capture, chosen);
        if (result.wasOk())
            statusLine.setNotice ("Saved " + chosen.getFileName());
        else
            reportProblem ("Corvane could not save " + chosen.getFullPathName() + ": " + result.getErrorMessage() + ".");
    });
}

void MainComponent::exportMidiFile()
{
    saveCapture ("Export MIDI File", "Corvane capture.mid", "*.mid;*.midi", &CaptureExport::writeMidiFile);
}

void MainComponent::saveCaptureAsScript()
{
    saveCapture ("Save Capture as Script", "Corvane capture.txt", "*.txt", &CaptureExport::writeScript);
}

void MainComponent::saveSysEx()
{
    saveCapture ("Save SysEx", "Corvane capture.syx", "*.syx", &CaptureExport::writeSysEx);
}

void MainComponent::updateViewMenu()
{
    menuItemsChanged();
}

void MainComponent::setViewMode (ViewMode mode)
{
    if (mode == currentViewMode)
        return;

    currentViewMode = mode;
    windowManager.setViewMode (static_cast<Corvane::ViewMode> (mode));
    tooltipWindow = mode == ViewMode::Log ? std::make_unique<juce::TooltipWindow> (nullptr, 600) : nullptr;

    if (mode == ViewMode::Log)
    {
        if (cascadeDisplay != nullptr)
        {
            cascadeDisplay->setActive (false);
            cascadeDisplay->setVisible (false);
        }

        if (logModeDisplay != nullptr)
        {
            logModeDisplay->setVisible (true);

            // Paused, the list shows the log as it stands now, and then stands still.
            if (paused)
                logModeDisplay->loadLogContent();
            else
                logModeDisplay->startLoadingLog (250);
        }

        windowManager.hideAuxiliaryWindows();
    }
    else
    {
        if (logModeDisplay != nullptr)
        {
            logModeDisplay->stopLoadingLog();
            logModeDisplay->setVisible (false);
        }

        if (cascadeDisplay != nullptr)
        {
            cascadeDisplay->setVisible (true);
            cascadeDisplay->setActive (true);
        }

        if (midiLogger != nullptr)
            midiLogger->forceBpmRecalculationState();

        windowManager.restoreAuxiliaryWindows();
    }

    updateViewMenu();
    resized();

    if (logSettingsWindow != nullptr)
        logSettingsWindow->switchToViewMode (mode == ViewMode::Log ? LogAppearanceSettingsMenuWindow::ViewMode::Log
                                                                   : LogAppearanceSettingsMenuWindow::ViewMode::Cascade);

    if (routingWindow != nullptr)
        routingWindow->getPanel().updateForViewModeChange();
}

void MainComponent::chooseLogFileLocation()
{
    auto defaultFile = customLogFilePath.isNotEmpty() ? juce::File::getCurrentWorkingDirectory().getChildFile (customLogFilePath)
                                                      : juce::File();
    const auto fallback = juce::File::getCurrentWorkingDirectory().getChildFile ("logs").getChildFile ("MidiTraffic.log");

    if (customLogFilePath.isEmpty() && midiLogger != nullptr)
        defaultFile = fallback;

    if (! defaultFile.existsAsFile())
        defaultFile = fallback;

    chooseFileToSave ("Select Log File Location", defaultFile, "*.log;*.txt", [this] (const juce::File& chosen)
    {
        applyChosenLogFile (chosen);
    });
}

void MainComponent::chooseFileToSave (const juce::String& title, const juce::File& suggestion, const juce::String& patterns,
std::function<void (const juce::File&)> then)
{
    if (nextDialogAnswer != juce::File())
    {
        const auto answer = std::exchange (nextDialogAnswer, juce::File());
        then (answer);
        return;
    }

    logFileChooser = std::make_shared<juce::FileChooser> (title, suggestion, patterns, true);

    const auto flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::warnAboutOverwriting;
    // The chooser is held by this component only: its dialog must not outlive the component.
    logFileChooser->launchAsync (flags, [target = safeThis, then = std::move (then)] (const juce::FileChooser& fc)
    {
        if (target.getComponent() != nullptr && fc.getResult() != juce::File())
            then (fc.getResult());
    });
}

void MainComponent::applyChosenLogFile (const juce::File& chosen)
{
    auto result = chosen;

    if (result == juce::File() || (! result.existsAsFile() && ! result.getParentDirectory().isDirectory()))
        return;

    if (! result.hasFileExtension ("log;txt"))
        result = result.getSiblingFile (result.getFileNameWithoutExtension() + ".log");

    // Corvane's own files are never a log target: the logger would empty them.
    const auto ownFolder = AppDataFolder::get();
    if (result.isAChildOf (ownFolder))
    {
        if (showInformation)
            showInformation ("Log File Location Not Changed", result.getFullPathName() + "\nis in Corvane's own settings folder, which holds its "
                                                                                         "settings and data files. Choose a file in another folder.");
        return;
    }

    // The same file again: a second logger would empty it while the first still writes.
    if (midiLogger != nullptr && midiLogger->logFile == result)
    {
        if (showInformation)
            showInformation ("Log File Location Updated", "MIDI log messages will now be saved to:\n" + result.getFullPathName());
        return;
    }

    customLogFilePath = result.getFullPathName();

    // The views are handed the new logger before the old one closes, so none of them is ever
    // left with a logger that no longer exists.
    auto newLogger = std::make_unique<MidiLogger> (customLogFilePath);
    watchForWriteProblems (*newLogger);

    if (cascadeDisplay != nullptr)
        cascadeDisplay->setMidiLogger (*newLogger);

    if (logModeDisplay != nullptr)
    {
        const auto wasVisible = logModeDisplay->isVisible();
        const auto wasPolling = logModeDisplay->isTimerRunning();
        const auto filters = logModeDisplay->getFilterBar().getState();
        removeChildComponent (logModeDisplay.get());

        makeMainLogDisplay (*newLogger, filters);
        logModeDisplay->setVisible (wasVisible);

        if (wasVisible && wasPolling)
            logModeDisplay->startLoadingLog (250);
    }

    midiLogger = std::move (newLogger);
    windowManager.updateMidiLogger (midiLogger.get());
    resized();
    saveSettings();

    if (showInformation)
        showInformation ("Log File Location Updated", "MIDI log messages will now be saved to:\n" + customLogFilePath);
}
} // namespace Corvane
