// corvane-replay SCRIPT: plays captured or written MIDI traffic into a real Corvane main
// window, then closes it the normal way so that every file Corvane writes is completed.

#include "ReplayPlayer.h"

#include <app/CorvaneApplication.h>
#include <devices/DeclaredMidiDeviceList.h>

#include <iostream>

namespace Corvane
{
class ReplayApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Corvane"; }
    const juce::String getApplicationVersion() override { return "1.1 Beta"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        const auto args = getCommandLineParameterArray();

        if (args.size() != 1)
            return failAtStart ("usage: corvane-replay SCRIPT", 2);

        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
        if (! file.existsAsFile())
            return failAtStart ("corvane-replay: cannot read " + file.getFullPathName(), 2);

        juce::String error;
        auto script = ReplayScript::parse (file.loadFileAsString(), error);
        if (! script)
            return failAtStart (args[0] + ": " + error, 1);

        auto devices = std::make_unique<DeclaredMidiDeviceList>();
        for (const auto& device : script->devices)
            devices->declareDevice (device.name, device.identifier, true);

        mainWindow = std::make_unique<CorvaneApplication::MainWindow> (getApplicationName(), std::move (devices));

        player = std::make_unique<ReplayPlayer> (std::move (*script), mainWindow->getMainComponent(), [this] (bool ok)
        {
            setApplicationReturnValue (ok ? 0 : 1);
            quit();
        });
        player->closeWindow = [this]
        {
            if (mainWindow != nullptr)
                mainWindow->closeButtonPressed();
        };
        player->start();
    }

    void shutdown() override
    {
        // The feeder refers to the main component, so it stops first.
        player.reset();
        mainWindow.reset();
    }

    void systemRequestedQuit() override
    {
        quit();
    }

    void anotherInstanceStarted (const juce::String&) override {}

private:
    void failAtStart (const juce::String& message, int code)
    {
        std::cerr << message << std::endl;
        setApplicationReturnValue (code);
        quit();
    }

    std::unique_ptr<CorvaneApplication::MainWindow> mainWindow;
    std::unique_ptr<ReplayPlayer> player;
};
} // namespace Corvane

START_JUCE_APPLICATION (Corvane::ReplayApplication)
