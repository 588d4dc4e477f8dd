#pragma once

#include "devices/MidiDeviceList.h"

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
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;

private:
    std::unique_ptr<MainWindow> mainWindow;
};
} // namespace Corvane
