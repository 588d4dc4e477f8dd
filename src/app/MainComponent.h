#pragma once

#include "app/MidiIntakeQueue.h"
#include "app/PerformanceTuningWindow.h"
#include "app/StatusLine.h"
#include "app/ToolWindowSlot.h"
#include "cascade/CascadeModePositionControlWindow.h"
#include "cascade/CascadeModeVisualDisplay.h"
#include "cascade/DisplaySettingsFile.h"
#include "cascade/SavedAppearanceSettingsManager.h"
#include "devices/AudioMidiDeviceWindow.h"
#include "devices/MidiDeviceList.h"
#include "services/AIMidiManager.h"
#include "services/MidiLogger.h"
#include "services/SessionCapture.h"
#include "services/SharedMidiBuffer.h"
#include "theme/ModernLookAndFeel.h"
#include "theme/ThemeManager.h"
#include "windows/DisplayWindowManager.h"
#include "windows/LogAppearanceSettingsMenuWindow.h"
#include "windows/LogModeVisualDisplay.h"
#include "windows/MidiRoutingToDisplayWindow.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <midi_engine.h>

namespace Corvane
{
/** The content of the main window. It owns the long-lived services of a run, receives all
    MIDI input, filters it by device and channel and hands each accepted message to the
    consumers in a fixed order. It is also the menu-bar model of the application. */
class MainComponent final : public juce::Component
    , public juce::MenuBarModel
    , public DisplayWindowManager::MainWindowContent
    , private juce::ChangeListener
{
public:
    enum class ViewMode
    {
        Cascade = 0,
        Log = 1
    };

    struct MidiDeviceChannelState
    {
        juce::String deviceName;
        bool channelEnabled[16] = { true, true, true, true, true, true, true, true,
            true, true, true, true, true, true, true, true };
    };

    /** Registered with the device manager for every enabled input. */
    class MidiInputCallback final : public juce::MidiInputCallback
    {
    public:
        explicit MidiInputCallback (MainComponent& owner);

        void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

        /** Any thread: the one door through which every message enters Corvane. The device
            callback, the tests and the replay tool all come through here. */
        void receive (const juce::MidiMessage& message, const juce::String& deviceName);

    private:
        MainComponent& owner;
    };

    /** Owns the insight manager. */
    struct Impl
    {
        MainComponent& owner;
        std::unique_ptr<AIMidiManager> aiMidiManager;
    };

    /** Sees every message after the consumers have handled it (in the cascade view, after
        routing); used by tools and tests that need to know what was delivered. */
    struct DispatchObserver
    {
        virtual ~DispatchObserver() = default;
        virtual void midiMessageDispatched (const juce::MidiMessage& message, const juce::String& deviceName) = 0;
    };

    /** devices: where the device questions go; null means the system's inputs through the
        device manager. */
    explicit MainComponent (std::unique_ptr<MidiDeviceList> devices = nullptr);
    ~MainComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Intake and dispatch (message thread unless said otherwise).
    bool shouldProcessMidiMessage (const juce::MidiMessage& message, const juce::String& deviceName);
    void addMidiMessage (const juce::MidiMessage& message, const juce::String& deviceName);
    void routeMidiMessage (const juce::MidiMessage& message, const juce::String& deviceName);
    void triggerMidiActivity (const juce::String& deviceName);

    /** Switches one MIDI channel (1..16) of a device on or off in the filter; a device not
        seen before gets its entry here. */
    void setDeviceChannelEnabled (const juce::String& deviceName, int channel, bool shouldBeEnabled);

    /** True while messages received or added are still waiting for their hand-off. */
    bool hasPendingMidi() const noexcept;

    MidiInputCallback& getMidiInputCallback() noexcept { return *midiInputCallback; }
    const juce::Array<MidiDeviceChannelState>& getDeviceChannelStates() const noexcept { return deviceChannelStates; }

    void addDispatchObserver (DispatchObserver* observer) { dispatchObservers.push_back (observer); }
    void removeDispatchObserver (DispatchObserver* observer);

    // Settings file.
    void loadSettings();
    void saveSettings();
    static juce::File getSettingsFile();

    // Menus.
    juce::StringArray getMenuBarNames() override;
    int getNumMenuBarItems() { return getMenuBarNames().size(); }
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;
    void updateViewMenu();
    void setViewMode (ViewMode mode);

    /** "Settings...": opens the settings window, or brings the open one to the front. */
    void openDeviceSettingsWindow();
    AudioMidiDeviceWindow* getDeviceSettingsWindow() const noexcept { return deviceSettingsWindow.get(); }

    /** "Performance Settings...": opens the window unless it is open already. */
    void initialisePerformanceSettingsWindow();
    PerformanceTuningWindow* getPerformanceWindow() const noexcept { return performanceWindow.get(); }

    /** Opens the appearance settings window for the current view unless it is open. */
    void initialiseLogAppearanceSettingsWindow();
    /** "Log Display Settings...": opens the appearance window, or shows the current view's panel. */
    void openLogSettingsWindow();
    LogAppearanceSettingsMenuWindow* getLogSettingsWindow() const noexcept { return logSettingsWindow.get(); }

    /** "Position Control...": opens the position window, or brings it to the front. */
    void openPositionControlWindow();
    CascadeModePositionControlWindow* getPositionControlWindow() const noexcept { return positionControlWindow.get(); }

    /** "Midi Routing To Display Menu...": opens the routing window, or brings it to the front. */
    void openRoutingWindow();
    MidiRoutingToDisplayWindow* getRoutingWindow() const noexcept { return routingWindow.get(); }
    DisplayWindowManager& getWindowManager() noexcept { return windowManager; }
    SharedMidiBuffer* getSharedBuffer() const noexcept { return sharedBuffer.get(); }
    AIMidiManager* getAIMidiManager() const noexcept { return impl != nullptr ? impl->aiMidiManager.get() : nullptr; }
    bool isDeviceChannelEnabled (const juce::String& deviceName, int channel) const;

    /** "Save File Location...": asks for a file, then applyChosenLogFile. */
    void chooseLogFileLocation();
    /** Moves the traffic log to the chosen file (".log" is added unless it ends in .log or .txt),
        saves the settings and confirms; a choice whose folder does not exist changes nothing. */
    void applyChosenLogFile (const juce::File& chosen);

    /** Asks for a file to save to, then hands it on (not when the dialog is cancelled). The
        dialog goes with this component. */
    void chooseFileToSave (const juce::String& title, const juce::File& suggestion, const juce::String& patterns,
    std::function<void (const juce::File&)> then);
    /** The next file dialog is answered with this file at once, without showing (the replay
        tool's "menu <id> <file>"). */
    void answerNextFileDialog (const juce::File& file) { nextDialogAnswer = file; }

    // Pause and clear (View menu). Paused, the displays stand still while the log, the data
    // file and the capture go on; resumed, they show what comes from then on.
    void setPaused (bool shouldBePaused);
    bool isPaused() const noexcept { return paused; }
    void clearDisplays();

    /** The virtual input other programs send to ("Corvane In"): its messages come through the
        same intake as a device's. Returns why it cannot be opened; the wish is kept in the
        settings either way it is switched by the user. */
    static constexpr const char* virtualInputName = "Corvane In";
    juce::String setVirtualInputEnabled (bool shouldBeEnabled);
    bool isVirtualInputWanted() const noexcept { return virtualInputWanted; }

    // The session capture and what saves it (File menu).
    SessionCapture& getCapture() noexcept { return capture; }
    void exportMidiFile();
    void saveCaptureAsScript();
    void saveSysEx();
    StatusLine& getStatusLine() noexcept { return statusLine; }

    bool keyPressed (const juce::KeyPress& key) override;
    void paintOverChildren (juce::Graphics& g) override;

    /** A file Corvane cannot write: printed on standard error and shown once in an alert. */
    void reportProblem (const juce::String& problem);

    /** Shows the one message Corvane has for the user; replaceable so that tests see it. */
    std::function<void (const juce::String& title, const juce::String& message)> showInformation;
    ViewMode getViewMode() const noexcept { return currentViewMode; }

    MidiLogger* getMidiLogger() const noexcept { return midiLogger.get(); }
    CascadeModeVisualDisplay* getCascadeDisplay() const noexcept { return cascadeDisplay.get(); }
    LogModeVisualDisplay* getLogModeDisplay() const noexcept override { return logModeDisplay.get(); }
    SavedAppearanceSettingsManager& getSettingsManager() noexcept { return settingsManager; }
    ThemeManager& getThemeManager() noexcept { return themeManager; }
    MidiDeviceList& getDeviceList() noexcept { return *deviceList; }
    const juce::String& getCustomLogFilePath() const noexcept { return customLogFilePath; }
    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    struct PendingDispatch
    {
        juce::MidiMessage message;
        juce::String deviceName;
    };

    MidiDeviceChannelState& findOrAddChannelState (const juce::String& deviceName, bool& added);
    void drainIntake();
    void postPendingDispatches();
    void runPendingDispatches();

    void dispatchMidiMessage (const juce::MidiMessage& message, const juce::String& deviceName);
    void watchForWriteProblems (MidiLogger& logger);
    /** Makes the main log list for that logger, with a filter choice, as a hidden child. */
    void makeMainLogDisplay (MidiLogger& logger, const juce::String& filters);
    /** Gives the main list a saved filter choice and keeps later choices in the settings. */
    void followLogFilters (const juce::String& state);
    void notifyDispatchObservers (const juce::MidiMessage& message, const juce::String& deviceName);
    /** Saves the capture through a dialog with one of the writers; says how it went. */
    void saveCapture (const juce::String& title, const juce::String& fileName, const juce::String& patterns,
    juce::Result (*write) (const SessionCapture&, const juce::File&));

    /** Hands what other programs send to the virtual input to the intake, under its name. */
    struct VirtualInputCallback final : juce::MidiInputCallback
    {
        explicit VirtualInputCallback (MainComponent& o)
            : owner (o)
        {
        }
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
        {
            owner.getMidiInputCallback().receive (message, name);
        }
        MainComponent& owner;
        // One string for every message, as a device hands on its name: nothing is allocated
        // per message on the input thread.
        const juce::String name { virtualInputName };
    };

    std::unique_ptr<Impl> impl;
    std::unique_ptr<MidiInputCallback> midiInputCallback;
    std::unique_ptr<VirtualInputCallback> virtualInputCallback;
    bool virtualInputWanted = false;
    ViewMode currentViewMode = ViewMode::Cascade;
    std::unique_ptr<MidiLogger> midiLogger;
    juce::AudioDeviceManager deviceManager;
    std::unique_ptr<MidiDeviceList> deviceList;
    SavedAppearanceSettingsManager settingsManager;
    std::unique_ptr<DisplaySettingsFile> displaySettingsFile;
    juce::String savedThemeName;
    ThemeManager themeManager;
    std::unique_ptr<ModernLookAndFeel> modernLookAndFeel;
    MidiEngine* midiEngine = nullptr;
    juce::PopupMenu appleMenuExtras;
    std::shared_ptr<juce::FileChooser> logFileChooser; // any open save dialog
    juce::File nextDialogAnswer;
    SessionCapture capture;
    StatusLine statusLine;
    // Shows the log view's tooltips (a SysEx row's bytes); it polls the mouse, so it exists
    // only while the log view does.
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    bool paused = false;
    juce::Array<MidiDeviceChannelState> deviceChannelStates;
    juce::String customLogFilePath;
    juce::StringArray savedEnabledIdentifiers; // as read from the settings file
    juce::StringArray reportedProblems;
    juce::String savedLogFilters; // the main list's filter choice, as in the settings file
    std::unique_ptr<SharedMidiBuffer> sharedBuffer;

    // Its windows hold displays registered with the settings store; the tool windows below
    // refer to it, so they go before it.
    DisplayWindowManager windowManager { settingsManager, nullptr };

    ToolWindowSlot<AudioMidiDeviceWindow> deviceSettingsWindow;
    ToolWindowSlot<LogAppearanceSettingsMenuWindow> logSettingsWindow;
    ToolWindowSlot<CascadeModePositionControlWindow> positionControlWindow;
    ToolWindowSlot<MidiRoutingToDisplayWindow> routingWindow;
    ToolWindowSlot<PerformanceTuningWindow> performanceWindow;

    // Views last: they refer to the settings store and the logger, so they go first.
    std::unique_ptr<CascadeModeVisualDisplay> cascadeDisplay;
    std::unique_ptr<LogModeVisualDisplay> logModeDisplay;

    // Hand-offs to the message thread. The intake queue is filled by input threads; the
    // dispatch list and its flag belong to the message thread.
    MidiIntakeQueue intakeQueue;
    std::vector<PendingDispatch> pendingDispatches;
    size_t nextDispatch = 0;
    bool dispatchPosted = false;
    std::vector<DispatchObserver*> dispatchObservers;

    // Created on the message thread so that input threads only ever copy it.
    juce::Component::SafePointer<MainComponent> safeThis;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
} // namespace Corvane
