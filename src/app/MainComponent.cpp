#include "app/MainComponent.h"

#include "app/LogLocation.h"
#include "devices/AudioDeviceManagerMidiDeviceList.h"
#include "midi/MidiEventText.h"
#include "services/AppDataFolder.h"
#include "services/CaptureExport.h"
#include "theme/ColourContrast.h"
#include "theme/FontFactory.h"
#include "theme/UiScale.h"
#include "windows/DisplayWindowLayoutFile.h"
#include "windows/ShownRows.h"

#include <iostream>
#include <unordered_set>

namespace Corvane
{
namespace
{
// What an empty view says: what it waits for and where to act.
const char* const waitingForMidiText = "Waiting for MIDI.\nEnable your inputs in File > Settings...";

const juce::String defaultLogPath ("MidiTraffic.log");

std::unique_ptr<MidiDeviceList> initialiseDevices (juce::AudioDeviceManager& manager, std::unique_ptr<MidiDeviceList> devices)
{
    manager.initialiseWithDefaultDevices (0, 0);
    return devices != nullptr ? std::move (devices) : std::make_unique<AudioDeviceManagerMidiDeviceList> (manager);
}
} // namespace

MainComponent::MainComponent (std::unique_ptr<MidiDeviceList> devices)
    : intake (makeIntake())
    , deviceList (initialiseDevices (deviceManager, std::move (devices)))
    , toolWindows ({ deviceManager, *deviceList, themeManager, settingsManager, windowManager }, makeDeviceControls())
{
    showInformation = [] (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, message, "OK");
    };

    modernLookAndFeel = std::make_unique<ModernLookAndFeel> (&themeManager);
    setLookAndFeel (modernLookAndFeel.get());

    // A damaged file of Corvane's is moved aside and named, on standard error and in the
    // status line, before the defaults take its place. The status line shows these notices
    // (and a virtual input that cannot be opened) once the start is done.
    juce::StringArray startNotices;
    const auto noteDamage = [&startNotices] (const juce::String& report)
    {
        if (report.isEmpty())
            return;
        std::cerr << report << std::endl;
        startNotices.add (report);
    };

    juce::String damage;
    savedSettings = settingsFile.load (&damage);
    noteDamage (damage);
    for (const auto& identifier : savedSettings.enabledMidiDevices)
        deviceList->setInputEnabled (identifier, true);
    customLogFilePath = savedSettings.customLogFilePath;
    MidiEventText::viewNaming() = { savedSettings.middleCOctave, savedSettings.hexNumbers, savedSettings.flatNoteNames };
    virtualInputWanted = savedSettings.virtualInput;
    keepWindowsOnTop = savedSettings.keepWindowsOnTop;

    // The scale first: every window made from here on is laid out in it.
    if (const auto choice = UiScale::fromAttribute (savedSettings.uiScale.trim()))
        uiScale = *choice;
    else
        noteDamage ("Corvane: settings.xml: uiScale " + savedSettings.uiScale.quoted()
                    + " is not auto, 100, 125, 150, 175 or 200; Auto is used.");
    UiScale::apply (uiScale);
    windowManager.setWindowsAlwaysOnTop (keepWindowsOnTop);

    // The theme the user chose last time; a theme file's name works as well as a built-in one.
    if (const auto builtIn = Theme::createBuiltIn (savedSettings.theme))
        themeManager.applyTheme (*builtIn);
    else if (savedSettings.theme.isNotEmpty())
        themeManager.loadThemeFromFile (savedSettings.theme);
    themeManager.addChangeListener (this);

    // Colours, mutes and positions come back as the user left them.
    displaySettingsFile = std::make_unique<DisplaySettingsFile> (settingsManager, DisplaySettingsFile::defaultFile());
    displaySettingsFile->load (&damage);
    noteDamage (damage);
    displaySettingsFile->onWriteFailed = [target = safeThis] (const juce::String& problem)
    {
        if (auto* component = target.getComponent())
            component->reportProblem (problem + ".");
    };

    // Only the logger of the file that will be used is made: a logger empties its file when it
    // opens it, and a user with a chosen path may still want the old default log.
    midiLogger = std::make_unique<MidiLogger> (customLogFilePath.isNotEmpty() ? customLogFilePath : defaultLogPath, logRotation());
    watchLogger (*midiLogger);
    windowManager.updateMidiLogger (midiLogger.get());
    windowManager.setDeviceList (deviceList.get());
    statusLine.setPositionSource ([target = safeThis]
    {
        auto* component = target.getComponent();
        if (component == nullptr)
            return juce::String();

        const auto& decoder = component->understanding.getDecoder();
        juce::StringArray parts;
        if (decoder.getTimecodeText().isNotEmpty())
            parts.add ("MTC " + decoder.getTimecodeText());
        parts.add (decoder.getSongPositionText());
        parts.removeEmptyStrings();
        return parts.joinIntoString ("   |   ");
    });
    statusLine.setTempoSource ([target = safeThis] (juce::int64 nowMicros)
    {
        auto* component = target.getComponent();
        return component != nullptr && component->midiLogger != nullptr ? component->midiLogger->getClockStats (nowMicros)
                                                                        : ClockTempo::Stats {};
    });

    sharedBuffer = std::make_unique<SharedMidiBuffer> (1024);
    aiMidiManager = std::make_unique<AIMidiManager> (AIMidiManager::Rotation { savedSettings.dataMaxBytes, savedSettings.dataKeep });
    aiMidiManager->onWriteProblem = [target = safeThis] (const juce::String& problem)
    {
        if (auto* component = target.getComponent())
            component->reportProblem (problem);
    };
    if (! aiMidiManager->isRecording())
        reportProblem ("Corvane cannot write its data file " + aiMidiManager->getMidiDataFilePath() + ". MIDI is shown but not recorded.");
    midiEngine = create_midi_engine();

    setSize (800, 800);

    // Asked for in an earlier run: opened again; when it cannot be now, the wish stays.
    if (virtualInputWanted)
        if (const auto problem = deviceList->openVirtualInput (virtualInputName, virtualInputCallback); problem.isNotEmpty())
            startNotices.add ("Virtual input off: " + problem);

    addAndMakeVisible (statusLine);
    setWantsKeyboardFocus (true);

    cascadeDisplay = std::make_unique<CascadeModeVisualDisplay> (settingsManager, *midiLogger);
    cascadeDisplay->setWindowName ("MAIN");
    cascadeDisplay->setEmptyText (waitingForMidiText);
    addAndMakeVisible (*cascadeDisplay);

    makeMainLogDisplay (*midiLogger, savedSettings.logFilters);
    deviceManager.addMidiInputDeviceCallback ({}, &intake.getInputCallback());

    windowManager.registerWindow (this);
    toolWindows.initialiseLogSettings (currentViewMode, *cascadeDisplay, *logModeDisplay);

    // The display windows, their routes and places, and the view, as the last run left them.
    const auto layout = DisplayWindowLayoutFile (DisplayWindowLayoutFile::defaultFile()).load (&damage);
    noteDamage (damage);
    DisplayWindowLayoutFile::restore (windowManager, layout);
    if (layout.viewMode == ViewMode::Log)
        setViewMode (ViewMode::Log);

    if (! startNotices.isEmpty())
        statusLine.setNotice (startNotices.joinIntoString (" "));
}

MainComponent::~MainComponent()
{
    // No input callback may run past this point: it would push into members being destroyed.
    deviceManager.removeMidiInputDeviceCallback ({}, &intake.getInputCallback());
    deviceList->closeVirtualInput();

    // The last lines are written now, while a failure can still be told in full.
    if (midiLogger != nullptr)
        midiLogger->close();

    // The display settings are written once more when their file goes, after this component.
    if (displaySettingsFile != nullptr)
        displaySettingsFile->onWriteFailed = [] (const juce::String& problem)
        {
            std::cerr << problem << std::endl;
        };

    const DisplayWindowLayoutFile layoutFile (DisplayWindowLayoutFile::defaultFile());
    if (! layoutFile.save (DisplayWindowLayoutFile::capture (windowManager, currentViewMode)))
        std::cerr << "Corvane could not save its window layout to " << DisplayWindowLayoutFile::defaultFile().getFullPathName() << std::endl;
    themeManager.removeChangeListener (this);

    setLookAndFeel (nullptr);

    if (cascadeDisplay != nullptr)
        cascadeDisplay->setActive (false);

    if (logModeDisplay != nullptr)
        logModeDisplay->stopLoadingLog();

    windowManager.unregisterWindow (this);
    toolWindows.closeAll();

    if (midiEngine != nullptr)
        destroy_midi_engine (midiEngine);

    midiEngine = nullptr;

    saveSettings();
}

MidiIntake MainComponent::makeIntake()
{
    auto accepted = [this] (const MidiEvent& event)
    {
        toolWindows.midiActivity (event.device);
    };
    auto dispatch = [this] (MidiEvent& event)
    {
        dispatchMidiMessage (event);
    };
    return MidiIntake (std::move (accepted), std::move (dispatch));
}

ToolWindows::DeviceControls MainComponent::makeDeviceControls()
{
    ToolWindows::DeviceControls controls;
    controls.isChannelEnabled = [this] (const juce::String& device, int channel)
    {
        return intake.isDeviceChannelEnabled (device, channel);
    };
    controls.setChannelEnabled = [this] (const juce::String& device, int channel, bool enabled)
    {
        intake.setDeviceChannelEnabled (device, channel, enabled);
    };
    controls.setVirtualInputEnabled = [this] (bool enable)
    {
        return setVirtualInputEnabled (enable);
    };
    controls.getUiScale = [this]
    {
        return uiScale;
    };
    controls.setUiScale = [this] (int choice)
    {
        setUiScale (choice);
    };
    controls.getFileLimits = [this]
    {
        return FileLimitsEditor::Limits { savedSettings.logMaxBytes, savedSettings.logKeep, savedSettings.dataMaxBytes, savedSettings.dataKeep };
    };
    controls.setFileLimits = [this] (const FileLimitsEditor::Limits& limits)
    {
        // Kept for the next start: the open log and data file go on with the limits they have.
        savedSettings.logMaxBytes = limits.logMaxBytes;
        savedSettings.logKeep = limits.logKeep;
        savedSettings.dataMaxBytes = limits.dataMaxBytes;
        savedSettings.dataKeep = limits.dataKeep;
        saveSettings();
    };
    return controls;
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

bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::spaceKey)
    {
        setPaused (! paused);
        return true;
    }

    if (key == MainMenuModel::clearDisplayKey)
    {
        clearDisplays();
        return true;
    }

    if (key == MainMenuModel::quitKey)
    {
        quit();
        return true;
    }

    // The list's keys when the list itself does not have the focus.
    for (const auto& [listKey, command] : { std::pair (MainMenuModel::findKey, MenuCommand::findInLog),
         std::pair (MainMenuModel::copyKey, MenuCommand::copyRows), std::pair (MainMenuModel::selectAllKey, MenuCommand::selectAllRows) })
    {
        if (key == listKey && currentViewMode == ViewMode::Log)
        {
            perform (command);
            return true;
        }
    }

    return false;
}

//==============================================================================
void MainComponent::dispatchMidiMessage (MidiEvent& event)
{
    try
    {
        // Every accepted event, paused or not, so that what a device means stays in step.
        understanding.understand (event);

        if (sharedBuffer != nullptr)
            sharedBuffer->write (event);

        if (midiLogger != nullptr)
            midiLogger->logMessage (event);

        capture.add (event);
        statusLine.noteMessage();

        if (paused)
        {
            // The displays stand still; the data file (a cascade-view consumer) goes on.
            if (currentViewMode == ViewMode::Cascade && aiMidiManager != nullptr)
                aiMidiManager->processMidiMessage (event);
            notifyDispatchObservers (event);
            return;
        }

        if (currentViewMode == ViewMode::Log)
        {
            windowManager.routeMidiMessage (event);
            notifyDispatchObservers (event);
            return;
        }

        // The cascade repaints itself on its next frame when a line was added; a repaint of the
        // whole window here would redraw every child at the screen's rate under a flood.
        routeMidiMessage (event);
    }
    catch (const std::exception&)
    {
    }
}

void MainComponent::routeMidiMessage (const MidiEvent& event)
{
    if (cascadeDisplay != nullptr)
        cascadeDisplay->addMessage (event);

    windowManager.routeMidiMessage (event);

    if (aiMidiManager != nullptr)
        aiMidiManager->processMidiMessage (event);

    notifyDispatchObservers (event);
}

void MainComponent::notifyDispatchObservers (const MidiEvent& event)
{
    // By index: an observer may remove itself while being told.
    for (size_t i = 0; i < dispatchObservers.size(); ++i)
        dispatchObservers[i]->midiMessageDispatched (event.message, event.device);
}

void MainComponent::removeDispatchObserver (DispatchObserver* observer)
{
    dispatchObservers.erase (std::remove (dispatchObservers.begin(), dispatchObservers.end(), observer), dispatchObservers.end());
}

bool MainComponent::hasPendingMidi() const noexcept
{
    return intake.hasPendingMidi() || windowManager.hasPendingDeliveries();
}

//==============================================================================
void MainComponent::perform (MenuCommand command)
{
    lastCommandProblem.clear();

    switch (command)
    {
        case MenuCommand::settings: toolWindows.openDeviceSettings(); break;
        case MenuCommand::performanceSettings:
            if (cascadeDisplay != nullptr && sharedBuffer != nullptr)
                toolWindows.openPerformance (*cascadeDisplay, *sharedBuffer);
            break;
        case MenuCommand::routing: toolWindows.openRouting(); break;
        case MenuCommand::logDisplaySettings: toolWindows.openLogSettings (currentViewMode, *cascadeDisplay, *logModeDisplay); break;
        case MenuCommand::positionControl: toolWindows.openPositionControl(); break;
        case MenuCommand::saveFileLocation: chooseLogFileLocation(); break;
        case MenuCommand::cascadeMode: setViewMode (ViewMode::Cascade); break;
        case MenuCommand::logMode: setViewMode (ViewMode::Log); break;
        case MenuCommand::pauseDisplay: setPaused (! paused); break;
        case MenuCommand::clearDisplay: clearDisplays(); break;
        case MenuCommand::keepWindowsOnTop: setKeepWindowsOnTop (! keepWindowsOnTop); break;
        case MenuCommand::exportMidiFile:
            saveCapture ("Export MIDI File", "Corvane capture.mid", "*.mid;*.midi", &CaptureExport::writeMidiFile);
            break;
        case MenuCommand::saveCaptureScript:
            saveCapture ("Save Capture as Script", "Corvane capture.txt", "*.txt", &CaptureExport::writeScript);
            break;
        case MenuCommand::saveSysEx: saveCapture ("Save SysEx", "Corvane capture.syx", "*.syx", &CaptureExport::writeSysEx); break;
        case MenuCommand::saveShownRows: saveShownRows(); break;
        case MenuCommand::quit: quit(); break;
        case MenuCommand::keyboardShortcuts: toolWindows.openKeyboardShortcuts (getKeyboardShortcuts()); break;
        case MenuCommand::openDataFolder: openDataFolder(); break;
        case MenuCommand::about: toolWindows.openAbout (getAboutLines()); break;
        case MenuCommand::findInLog:
        case MenuCommand::copyRows:
        case MenuCommand::selectAllRows: editLogRows (command); break;
        case MenuCommand::middleCIsC3: setNaming (3, MidiEventText::viewNaming().hexNumbers, MidiEventText::viewNaming().flats); break;
        case MenuCommand::middleCIsC4: setNaming (4, MidiEventText::viewNaming().hexNumbers, MidiEventText::viewNaming().flats); break;
        case MenuCommand::middleCIsC5: setNaming (5, MidiEventText::viewNaming().hexNumbers, MidiEventText::viewNaming().flats); break;
        case MenuCommand::hexNumbers:
            setNaming (MidiEventText::viewNaming().middleCOctave, ! MidiEventText::viewNaming().hexNumbers, MidiEventText::viewNaming().flats);
            break;
        case MenuCommand::flatNoteNames:
            setNaming (MidiEventText::viewNaming().middleCOctave, MidiEventText::viewNaming().hexNumbers, ! MidiEventText::viewNaming().flats);
            break;
    }
}

void MainComponent::setViewMode (ViewMode mode)
{
    if (mode == currentViewMode)
        return;

    currentViewMode = mode;
    windowManager.setViewMode (mode);
    updateTooltipWindow();

    if (mode == ViewMode::Log)
    {
        cascadeDisplay->setActive (false);
        cascadeDisplay->setVisible (false);
        logModeDisplay->setVisible (true);

        // Paused, the list shows the log as it stands now, and then stands still.
        if (paused)
            logModeDisplay->loadLogContent();
        else
            logModeDisplay->startLoadingLog (250);

        windowManager.hideAuxiliaryWindows();
    }
    else
    {
        logModeDisplay->stopLoadingLog();
        logModeDisplay->setVisible (false);
        cascadeDisplay->setVisible (true);
        cascadeDisplay->setActive (true);

        if (midiLogger != nullptr)
            midiLogger->forceBpmRecalculationState();

        windowManager.restoreAuxiliaryWindows();
    }

    menuModel.menuItemsChanged();
    resized();
    toolWindows.viewModeChanged (mode);
}

void MainComponent::updateTooltipWindow()
{
    // The log view's rows have tooltips; the cascade's lines only hold still while paused.
    const auto wanted = currentViewMode == ViewMode::Log || paused;
    if (wanted != (tooltipWindow != nullptr))
        tooltipWindow = wanted ? std::make_unique<juce::TooltipWindow> (nullptr, 600) : nullptr;
}

void MainComponent::setPaused (bool shouldBePaused)
{
    if (paused == shouldBePaused)
        return;

    paused = shouldBePaused;
    statusLine.setPaused (paused);
    updateTooltipWindow();
    cascadeDisplay->setFrozen (paused);

    for (const auto& name : windowManager.getWindowNames())
        if (auto* window = windowManager.getWindow (name))
            if (auto* display = window->getCascadeDisplay())
                display->setFrozen (paused);

    // The main list stops reading the log; resumed, it reads on from where the file stands.
    if (currentViewMode == ViewMode::Log)
    {
        if (paused)
            logModeDisplay->stopLoadingLog();
        else
            logModeDisplay->startLoadingLog (250);
    }

    menuModel.menuItemsChanged();
    repaint();
}

void MainComponent::setUiScale (int choice)
{
    if (! UiScale::fromAttribute (UiScale::toAttribute (choice)))
        return;

    uiScale = choice;
    UiScale::apply (uiScale);
    saveSettings();
}

void MainComponent::setKeepWindowsOnTop (bool shouldKeepOnTop)
{
    keepWindowsOnTop = shouldKeepOnTop;
    windowManager.setWindowsAlwaysOnTop (shouldKeepOnTop);
    parentHierarchyChanged();
    menuModel.menuItemsChanged();
    saveSettings();
}

void MainComponent::parentHierarchyChanged()
{
    // The main window is the one this component is shown in: it is told when it gets one.
    if (auto* window = getTopLevelComponent(); window != this && window->isOnDesktop())
        window->setAlwaysOnTop (keepWindowsOnTop);
}

void MainComponent::clearDisplays()
{
    cascadeDisplay->clear();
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

//==============================================================================
void MainComponent::saveCapture (const juce::String& title, const juce::String& fileName, const juce::String& patterns,
juce::Result (*write) (const SessionCapture&, const juce::File&))
{
    const auto suggestion = juce::File::getCurrentWorkingDirectory().getChildFile (fileName);
    saveDialog.choose (title, suggestion, patterns, [this, write] (const juce::File& chosen)
    {
        const auto result = write (capture, chosen);
        if (result.wasOk())
        {
            statusLine.setNotice ("Saved " + chosen.getFileName());
            return;
        }

        lastCommandProblem = "Corvane could not save " + chosen.getFullPathName() + ": " + result.getErrorMessage() + ".";
        reportProblem (lastCommandProblem);
    });
}

void MainComponent::quit()
{
    // As the window's close button does: the application shuts down, and its shutdown
    // completes every file. Without an application (a test) there is nothing to quit.
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

juce::String MainComponent::describeKey (const juce::KeyPress& key)
{
    // "ctrl + K" as the framework says it, written as menus do: "Ctrl+K".
    auto parts = juce::StringArray::fromTokens (key.getTextDescription(), "+", "");
    for (auto& part : parts)
    {
        part = part.trim();
        part = part.substring (0, 1).toUpperCase() + part.substring (1);
    }
    return parts.joinIntoString ("+");
}

std::vector<InfoPanel::Line> MainComponent::getKeyboardShortcuts()
{
    // Every key Corvane itself answers, and the list's own keys, in the order a user meets them.
    return {
        { "Main window", {} },
        { "Space", "Pause or resume the displays (View > Pause Display)" },
        { describeKey (MainMenuModel::clearDisplayKey), "Clear the displays (View > Clear Display)" },
        { describeKey (MainMenuModel::quitKey), "Quit, completing every file (File > Quit)" },
        { "Log list", {} },
        { describeKey (MainMenuModel::findKey), "Find in the list (Edit > Find...)" },
        { "Enter, Shift+Enter (F3, Shift+F3)", "Next and previous match of the find bar" },
        { "Escape", "Close the find bar" },
        { describeKey (MainMenuModel::selectAllKey) + ", " + describeKey (MainMenuModel::copyKey),
        "Select every row; copy the selected rows as text" },
        { "Click, Shift-click, Ctrl-click", "Select a row, a range of rows, one more row" },
        { "End", "Go to the newest row and follow the log again" },
        { "Home, Page Up, Page Down", "Move through the rows" },
        { "Tool windows", {} },
        { "Escape", "Close the window" },
    };
}

std::vector<InfoPanel::Line> MainComponent::getAboutLines() const
{
    std::vector<InfoPanel::Line> lines {
        { "Corvane", {} },
        { "Version", JUCE_APPLICATION_VERSION_STRING },
        { "Licence", "GNU General Public License, version 3 or later" },
        { "Built with", "JUCE " + juce::SystemStats::getJUCEVersion().fromFirstOccurrenceOf ("v", false, false) },
        { "Files Corvane writes", {} },
        { "Traffic log", midiLogger != nullptr ? midiLogger->logFile.getFullPathName() : juce::String() },
        { "MIDI data", aiMidiManager != nullptr ? aiMidiManager->getMidiDataFilePath() : juce::String() },
        { "Settings", settingsFile.getFile().getFullPathName() },
        { "Display settings", DisplaySettingsFile::defaultFile().getFullPathName() },
        { "Window layout", DisplayWindowLayoutFile::defaultFile().getFullPathName() },
        { "Themes", themeManager.getThemesFolder().getFullPathName() },
        { "Lock", AppDataFolder::get().getChildFile ("corvane.lock").getFullPathName() },
        { "Saves", "where you choose them (File menu)" },
    };
    return lines;
}

void MainComponent::openDataFolder()
{
    const auto folder = AppDataFolder::get();
    folder.createDirectory();
    statusLine.setNotice ("Opening Corvane's folder " + folder.getFullPathName());

    folderOpener.open (folder, [target = safeThis, folder] (const juce::String& reason)
    {
        if (auto* component = target.getComponent())
            component->statusLine.setNotice ("Corvane's files are in " + folder.getFullPathName() + " (" + reason + ")");
    });
}

void MainComponent::setNaming (int middleCOctave, bool hexNumbers, bool flats)
{
    // New lines and rows take it at once; the list's rows are named anew as they are drawn.
    MidiEventText::viewNaming() = { middleCOctave, hexNumbers, flats };
    logModeDisplay->rowTextChanged();
    menuModel.menuItemsChanged();
    saveSettings();
}

void MainComponent::editLogRows (MenuCommand command)
{
    if (currentViewMode != ViewMode::Log)
    {
        lastCommandProblem = "Find, Copy and Select All work on the rows of the log view: switch to View > Log Mode first";
        statusLine.setNotice (lastCommandProblem);
        return;
    }

    if (command == MenuCommand::findInLog)
        logModeDisplay->showFindBar();
    else if (command == MenuCommand::selectAllRows)
        logModeDisplay->selectAllRows();
    else if (! logModeDisplay->copySelectedRows())
        statusLine.setNotice ("Nothing to copy: select rows first (click, Shift-click or Ctrl+A)");
}

void MainComponent::saveShownRows()
{
    if (currentViewMode != ViewMode::Log)
    {
        lastCommandProblem = "Save Shown Rows saves the rows of the log view: switch to View > Log Mode first";
        statusLine.setNotice (lastCommandProblem);
        return;
    }

    const auto suggestion = juce::File::getCurrentWorkingDirectory().getChildFile ("Corvane rows.txt");
    saveDialog.choose ("Save Shown Rows", suggestion, "*.txt;*.csv", [this] (const juce::File& chosen)
    {
        // The rows as the list shows them now: filtered, folded and decoded.
        const auto rows = logModeDisplay->getShownRowsCells();
        const auto text = chosen.hasFileExtension ("csv") ? ShownRows::toCsv (rows) : ShownRows::toText (rows);
        const auto result = CaptureExport::writeText (text, chosen);

        if (result.wasOk())
        {
            statusLine.setNotice ("Saved " + juce::String (static_cast<int> (rows.size())) + " rows to " + chosen.getFileName());
            return;
        }

        lastCommandProblem = "Corvane could not save " + chosen.getFullPathName() + ": " + result.getErrorMessage() + ".";
        reportProblem (lastCommandProblem);
    });
}

void MainComponent::chooseLogFileLocation()
{
    saveDialog.choose ("Select Log File Location", LogLocation::suggestedFile (customLogFilePath), "*.log;*.txt",
    [this] (const juce::File& chosen)
    {
        applyChosenLogFile (chosen);
    });
}

void MainComponent::applyChosenLogFile (const juce::File& chosen)
{
    const auto choice = LogLocation::resolve (chosen, midiLogger != nullptr ? midiLogger->logFile : juce::File());
    using Outcome = LogLocation::Choice::Outcome;

    if (choice.outcome == Outcome::ignored)
        return;

    if (choice.outcome == Outcome::refused)
    {
        std::cerr << "Corvane: the log file location was not changed: " << choice.reason << std::endl;
        lastCommandProblem = choice.reason;
        if (showInformation)
            showInformation ("Log File Location Not Changed", choice.reason);
        return;
    }

    // The same file again: a second logger would empty it while the first still writes.
    if (choice.outcome == Outcome::moved)
    {
        customLogFilePath = choice.file.getFullPathName();

        // The views are handed the new logger before the old one closes, so none of them is
        // ever left with a logger that no longer exists.
        auto newLogger = std::make_unique<MidiLogger> (customLogFilePath, logRotation());
        watchLogger (*newLogger);
        cascadeDisplay->setMidiLogger (*newLogger);

        const auto wasVisible = logModeDisplay->isVisible();
        const auto wasPolling = logModeDisplay->isTimerRunning();
        const auto filters = logModeDisplay->getFilterBar().getState();

        // The old list goes only once nothing refers to it: the appearance window's panels
        // are handed the new one first.
        const auto oldList = std::move (logModeDisplay);
        removeChildComponent (oldList.get());
        makeMainLogDisplay (*newLogger, filters);
        toolWindows.logDisplayReplaced (*logModeDisplay);
        logModeDisplay->setVisible (wasVisible);

        if (wasVisible && wasPolling)
            logModeDisplay->startLoadingLog (250);

        // The old log is finished and its last failure, if any, told.
        auto oldLogger = std::exchange (midiLogger, std::move (newLogger));
        windowManager.updateMidiLogger (midiLogger.get());
        oldLogger->close();
        oldLogger.reset();
        resized();
        saveSettings();
    }

    if (showInformation)
        showInformation ("Log File Location Updated", "MIDI log messages will now be saved to:\n" + choice.file.getFullPathName());
}

void MainComponent::makeMainLogDisplay (MidiLogger& logger, const juce::String& filters)
{
    logModeDisplay = std::make_unique<LogModeVisualDisplay> (settingsManager, logger);
    logModeDisplay->setWindowName ("MAIN");
    logModeDisplay->setCurrentDevice ("ALL");
    logModeDisplay->setEmptyText (waitingForMidiText);
    logModeDisplay->setDeviceList (deviceList.get());

    if (filters.isNotEmpty())
        logModeDisplay->getFilterBar().setState (filters);

    logModeDisplay->getColumns().setState (savedSettings.logColumns);
    logModeDisplay->onSaveShownRows = [target = safeThis]
    {
        if (auto* component = target.getComponent())
            component->saveShownRows();
    };
    logModeDisplay->getColumns().onChange = [target = safeThis]
    {
        if (auto* component = target.getComponent())
            component->saveSettings();
    };

    // The choice is kept for the next start as soon as it is made.
    logModeDisplay->onFiltersChanged = [target = safeThis]
    {
        if (auto* component = target.getComponent())
            component->saveSettings();
    };

    addChildComponent (*logModeDisplay);
}

//==============================================================================
juce::String MainComponent::setVirtualInputEnabled (bool shouldBeEnabled)
{
    juce::String problem;

    if (shouldBeEnabled)
        problem = deviceList->openVirtualInput (virtualInputName, virtualInputCallback);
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
    auto settings = savedSettings;
    settings.enabledMidiDevices.clear();

    // Sets beside the lists: a settings file may list many thousands of inputs, and a
    // search of the list per input made a start with 100,000 of them take minutes.
    std::unordered_set<juce::String> present, listed;
    const auto available = deviceList->getAvailableDevices();
    for (const auto& device : available)
    {
        present.insert (device.identifier);
        if (deviceList->isInputEnabled (device.identifier) && listed.insert (device.identifier).second)
            settings.enabledMidiDevices.add (device.identifier);
    }

    // An input that is not plugged in now keeps its place: it comes back enabled when it does.
    for (const auto& identifier : savedSettings.enabledMidiDevices)
        if (identifier.isNotEmpty() && present.count (identifier) == 0 && listed.insert (identifier).second)
            settings.enabledMidiDevices.add (identifier);

    settings.customLogFilePath = customLogFilePath;
    settings.theme = themeManager.getCurrentTheme().name;
    settings.virtualInput = virtualInputWanted;
    settings.middleCOctave = MidiEventText::viewNaming().middleCOctave;
    settings.hexNumbers = MidiEventText::viewNaming().hexNumbers;
    settings.flatNoteNames = MidiEventText::viewNaming().flats;
    settings.keepWindowsOnTop = keepWindowsOnTop;
    settings.uiScale = UiScale::toAttribute (uiScale);

    if (logModeDisplay != nullptr)
        savedSettings.logFilters = logModeDisplay->getFilterBar().getState();

    // Written only when the list hides or folds something: the default needs no entry.
    settings.logFilters = savedSettings.logFilters != LogFilterBar::defaultState ? savedSettings.logFilters : juce::String();

    // The same for the columns: written only when some are hidden.
    if (logModeDisplay != nullptr)
        savedSettings.logColumns = logModeDisplay->getColumns().getState();
    settings.logColumns = savedSettings.logColumns;

    if (! settingsFile.save (settings))
        reportProblem ("Corvane could not save its settings to " + settingsFile.getFile().getFullPathName() + ".");
}

void MainComponent::reportProblem (const juce::String& problem)
{
    // Each problem is said once; a window that is not showing (yet, or any more) is not
    // given an alert.
    if (reportedProblems.contains (problem))
        return;

    reportedProblems.add (problem);
    std::cerr << problem << std::endl;
    statusLine.setNotice (problem);

    if (isShowing() && showInformation)
        showInformation ("Corvane Cannot Write a File", problem);
}

void MainComponent::watchLogger (MidiLogger& logger)
{
    logger.onWriteProblem = [target = safeThis] (const juce::String& problem)
    {
        if (auto* component = target.getComponent())
            component->reportProblem (problem);
    };

    // The main list reads what was written at once, not at its next poll.
    logger.onLinesWritten = [target = safeThis]
    {
        if (auto* component = target.getComponent(); component != nullptr && component->logModeDisplay != nullptr)
            component->logModeDisplay->logFileGrew();
    };

    // A log that could not be opened is told once the window shows, by the logger's own
    // once-only report (its timer may tell a later write failure).
    if (! logger.hasOpenFile() || logger.hasWriteFailed())
        juce::MessageManager::callAsync ([target = safeThis, logger = &logger]
        {
            if (auto* component = target.getComponent(); component != nullptr && component->midiLogger.get() == logger)
                logger->reportProblemOnce();
        });
}
} // namespace Corvane
