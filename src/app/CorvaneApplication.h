#pragma once

#include "app/QuitSignalWatcher.h"
#include "devices/MidiDeviceList.h"
#include "services/AppDataFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane
{
class MainComponent;

/** The application object: opens the one main window and quits when it closes. */
class CorvaneApplication final : public juce::JUCEApplication
{
public:
    /** The main window; its content is the MainComponent, and closing it quits. */
    class MainWindow final : public juce::DocumentWindow
    {
    public:
        explicit MainWindow (const juce::String& name, std::unique_ptr<MidiDeviceList> devices = nullptr);
        ~MainWindow() override;

        void closeButtonPressed() override;

        MainComponent& getMainComponent() const;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

    CorvaneApplication() = default;

    const juce::String getApplicationName() override { return "Corvane"; }
    const juce::String getApplicationVersion() override { return "1.1 Beta"; }
    // One Corvane at a time: two would write the same log, data and settings files. A second
    // start brings the first to the front instead.
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;

    /** Why no window can be opened here (no display, or none reachable); empty when one can. */
    static juce::String checkDisplay();

    /** Prints a message on standard error and quits with an exit code, before any file is touched. */
    void failAtStart (const juce::String& message, int exitCode);

private:
    std::unique_ptr<QuitSignalWatcher> signalWatcher;
    std::unique_ptr<AppDataFolder::Lock> folderLock;
    std::unique_ptr<MainWindow> mainWindow;
};
} // namespace Corvane
