#pragma once

#include "app/AppSettingsFile.h"
#include "app/FolderOpener.h"
#include "app/MainMenuModel.h"
#include "app/MidiIntake.h"
#include "app/SaveFileDialog.h"
#include "app/StatusLine.h"
#include "app/ToolWindows.h"
#include "cascade/CascadeModeVisualDisplay.h"
#include "devices/MidiDeviceList.h"
#include "midi/MidiUnderstanding.h"
#include "services/AIMidiManager.h"
#include "services/MidiLogger.h"
#include "services/SessionCapture.h"
#include "services/SharedMidiBuffer.h"
#include "settings/DisplaySettingsFile.h"
#include "settings/SavedAppearanceSettingsManager.h"
#include "settings/ViewMode.h"
#include "theme/ModernLookAndFeel.h"
#include "theme/ThemeManager.h"
#include "windows/DisplayWindowManager.h"
#include "windows/LogModeVisualDisplay.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <midi_engine.h>

namespace Corvane
{
/** The content of the main window. It owns the long-lived services of a run and wires them:
    the intake hands each accepted event to the consumers in a fixed order; the menu model,
    the tool windows, the settings file and the log location are parts of their own. */
class MainComponent final : public juce::Component
    , public DisplayWindowManager::MainWindowContent
    , private MainMenuModel::Owner
    , private juce::ChangeListener
{
public:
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
    bool keyPressed (const juce::KeyPress& key) override;
    void paintOverChildren (juce::Graphics& g) override;

    // Intake.
    MidiIntake& getIntake() noexcept { return intake; }
    MidiIntake::InputCallback& getMidiInputCallback() noexcept { return intake.getInputCallback(); }
    /** True while messages received or added are still waiting for their hand-off, to the
        consumers or to the display windows. */
    bool hasPendingMidi() const noexcept;
    /** The cascade view's consumers of an event: the main cascade, the display windows and
        the data file. */
    void routeMidiMessage (const MidiEvent& event);
    void routeMidiMessage (const juce::MidiMessage& message, const juce::String& deviceName)
    {
        routeMidiMessage (MidiEvent::make (message, deviceName));
    }

    void addDispatchObserver (DispatchObserver* observer) { dispatchObservers.push_back (observer); }
    void removeDispatchObserver (DispatchObserver* observer);

    // Menus.
    MainMenuModel& getMenuModel() noexcept { return menuModel; }
    void perform (MenuCommand command) override;
    void setViewMode (ViewMode mode);
    ViewMode getViewMode() const noexcept override { return currentViewMode; }

    // Pause and clear (View menu). Paused, the displays stand still while the log, the data
    // file and the capture go on; resumed, they show what comes from then on.
    void setPaused (bool shouldBePaused);
    bool isPaused() const noexcept override { return paused; }
    void clearDisplays();

    /** "Keep Windows on Top" (View menu): the main window and the display windows stay above
        other programs' windows; kept in the settings. */
    void setKeepWindowsOnTop (bool shouldKeepOnTop);
    bool isKeepingWindowsOnTop() const noexcept override { return keepWindowsOnTop; }

    /** "UI Scale" (settings window): 0 for Auto, else a percentage; applied at once to every
        window and kept in the settings. */
    void setUiScale (int choice);
    int getUiScale() const noexcept { return uiScale; }
    void parentHierarchyChanged() override;
    /** "Quit" (File menu, Ctrl+Q): the normal shutdown, which completes every file. */
    void quit();

    // Help menu.
    /** Every key Corvane answers, as "Keyboard Shortcuts..." lists them. */
    static std::vector<InfoPanel::Line> getKeyboardShortcuts();
    /** A key as the shortcuts list and the menus write it ("Ctrl+K"). */
    static juce::String describeKey (const juce::KeyPress& key);
    /** "About Corvane": the version, the licence and the files Corvane writes. */
    std::vector<InfoPanel::Line> getAboutLines() const;
    /** "Open Data Folder": Corvane's folder in the file manager; the status line says where
        it is when nothing can show it. */
    void openDataFolder();
    FolderOpener& getFolderOpener() noexcept { return folderOpener; }

    // Tool windows.
    ToolWindows& getToolWindows() noexcept { return toolWindows; }
    void openDeviceSettingsWindow() { toolWindows.openDeviceSettings(); }
    void openPositionControlWindow() { toolWindows.openPositionControl(); }
    AudioMidiDeviceWindow* getDeviceSettingsWindow() const noexcept { return toolWindows.getDeviceSettingsWindow(); }
    LogAppearanceSettingsMenuWindow* getLogSettingsWindow() const noexcept { return toolWindows.getLogSettingsWindow(); }
    CascadeModePositionControlWindow* getPositionControlWindow() const noexcept { return toolWindows.getPositionControlWindow(); }
    MidiRoutingToDisplayWindow* getRoutingWindow() const noexcept { return toolWindows.getRoutingWindow(); }
    PerformanceTuningWindow* getPerformanceWindow() const noexcept { return toolWindows.getPerformanceWindow(); }

    // The traffic log's place.
    /** "Save File Location...": asks for a file, then applyChosenLogFile. */
    void chooseLogFileLocation();
    /** Moves the traffic log to the chosen file (".log" is added unless it ends in .log or .txt),
        saves the settings and confirms; a choice whose folder does not exist changes nothing. */
    void applyChosenLogFile (const juce::File& chosen);
    const juce::String& getCustomLogFilePath() const noexcept { return customLogFilePath; }

    /** The next file dialog is answered with this file at once, without showing. */
    void answerNextFileDialog (const juce::File& file) { saveDialog.answerNext (file); }

    /** The virtual input other programs send to ("Corvane In"): its messages come through the
        same intake as a device's. Returns why it cannot be opened; the wish is kept in the
        settings either way it is switched by the user. */
    static constexpr const char* virtualInputName = "Corvane In";
    juce::String setVirtualInputEnabled (bool shouldBeEnabled);
    bool isVirtualInputWanted() const noexcept { return virtualInputWanted; }

    // Settings file.
    void saveSettings();
    static juce::File getSettingsFile() { return AppSettingsFile::defaultFile(); }

    /** A file Corvane cannot write: said once, on standard error, in the status line and in an
        alert. */
    void reportProblem (const juce::String& problem);
    /** Why the last menu command could not do what it was asked (a save that failed, a log
        place refused); empty when it did. */
    const juce::String& getLastCommandProblem() const noexcept { return lastCommandProblem; }
    /** Shows the one message Corvane has for the user; replaceable so that tests see it. */
    std::function<void (const juce::String& title, const juce::String& message)> showInformation;

    SessionCapture& getCapture() noexcept { return capture; }
    StatusLine& getStatusLine() noexcept { return statusLine; }
    DisplayWindowManager& getWindowManager() noexcept { return windowManager; }
    SharedMidiBuffer* getSharedBuffer() const noexcept { return sharedBuffer.get(); }
    AIMidiManager* getAIMidiManager() const noexcept { return aiMidiManager.get(); }
    MidiLogger* getMidiLogger() const noexcept { return midiLogger.get(); }
    CascadeModeVisualDisplay* getCascadeDisplay() const noexcept { return cascadeDisplay.get(); }
    LogModeVisualDisplay* getLogModeDisplay() const noexcept override { return logModeDisplay.get(); }
    SavedAppearanceSettingsManager& getSettingsManager() noexcept { return settingsManager; }
    ThemeManager& getThemeManager() noexcept { return themeManager; }
    MidiDeviceList& getDeviceList() noexcept { return *deviceList; }
    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    bool hasCapture() const override { return capture.size() > 0; }

    MidiIntake makeIntake();
    ToolWindows::DeviceControls makeDeviceControls();
    void dispatchMidiMessage (MidiEvent& event);
    void updateTooltipWindow();
    void notifyDispatchObservers (const MidiEvent& event);
    /** Tells the user of the logger's problems and the main list of the lines it wrote. */
    void watchLogger (MidiLogger& logger);
    /** Makes the main log list for that logger, with a filter choice, as a hidden child. */
    void makeMainLogDisplay (MidiLogger& logger, const juce::String& filters);
    /** Saves the capture through a dialog with one of the writers; says how it went. */
    /** How the views name notes and numbers (View > Notes and Numbers); kept in the settings. */
    void setNaming (int middleCOctave, bool hexNumbers, bool flats);
    /** "Save Shown Rows...": the main list's rows as text, or as CSV for a ".csv" name. */
    void saveShownRows();
    /** The Edit menu's commands on the main list's rows (log view only). */
    void editLogRows (MenuCommand command);
    void saveCapture (const juce::String& title, const juce::String& fileName, const juce::String& patterns,
    juce::Result (*write) (const SessionCapture&, const juce::File&));

    /** Hands what other programs send to the virtual input to the intake, under its name. */
    struct VirtualInputCallback final : juce::MidiInputCallback
    {
        explicit VirtualInputCallback (MidiIntake& i)
            : intake (i)
        {
        }
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
        {
            intake.getInputCallback().receive (message, name);
        }
        MidiIntake& intake;
        // One string for every message, as a device hands on its name: nothing is allocated
        // per message on the input thread.
        const juce::String name { virtualInputName };
    };

    // Settles what is left on the message queue when the component goes.
    juce::Component::SafePointer<MainComponent> safeThis { this };

    MidiIntake intake;
    VirtualInputCallback virtualInputCallback { intake };
    bool virtualInputWanted = false;
    ViewMode currentViewMode = ViewMode::Cascade;
    std::unique_ptr<MidiLogger> midiLogger;
    juce::AudioDeviceManager deviceManager;
    std::unique_ptr<MidiDeviceList> deviceList;
    SavedAppearanceSettingsManager settingsManager;
    std::unique_ptr<DisplaySettingsFile> displaySettingsFile;
    AppSettingsFile settingsFile { AppSettingsFile::defaultFile() };
    AppSettingsFile::Settings savedSettings; // as read, kept for what is not in use now
    MidiLogger::Rotation logRotation() const { return { savedSettings.logMaxBytes, savedSettings.logKeep }; }
    ThemeManager themeManager;
    std::unique_ptr<ModernLookAndFeel> modernLookAndFeel;
    std::unique_ptr<AIMidiManager> aiMidiManager;
    MidiEngine* midiEngine = nullptr;
    MainMenuModel menuModel { *this };
    SaveFileDialog saveDialog;
    FolderOpener folderOpener;
    SessionCapture capture;
    MidiUnderstanding understanding;
    StatusLine statusLine;
    // Shows the tooltips with a row's or a line's bytes. It polls the mouse, so it exists only
    // while they can be read: in the log view, or while the cascade is paused.
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    bool paused = false;
    bool keepWindowsOnTop = false;
    int uiScale = 0;
    juce::String customLogFilePath;
    juce::StringArray reportedProblems;
    juce::String lastCommandProblem;
    std::unique_ptr<SharedMidiBuffer> sharedBuffer;

    // Its windows hold displays registered with the settings store; the tool windows below
    // refer to it, so they go before it.
    DisplayWindowManager windowManager { settingsManager, nullptr };
    ToolWindows toolWindows;

    // Views last: they refer to the settings store and the logger, so they go first.
    std::unique_ptr<CascadeModeVisualDisplay> cascadeDisplay;
    std::unique_ptr<LogModeVisualDisplay> logModeDisplay;

    std::vector<DispatchObserver*> dispatchObservers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
} // namespace Corvane
