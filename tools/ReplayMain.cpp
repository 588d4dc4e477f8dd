// corvane-replay SCRIPT | FILE.mid [--speed X]: plays captured or written MIDI traffic (a
// script or a Standard MIDI File) into a real Corvane main
// window, then closes it the normal way so that every file Corvane writes is completed.

#include "ReplayPlayer.h"

#include <app/CorvaneApplication.h>
#include <devices/DeclaredMidiDeviceList.h>
#include <services/ExternalFileReader.h>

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
        // First: a quit signal from here on (or one that came while the tool was starting)
        // shuts down the normal way, so every file is completed, and says so.
        signalWatcher = std::make_unique<QuitSignalWatcher> ([this] (int signalNumber)
        {
            std::cerr << "corvane-replay: interrupted by signal " << signalNumber << "; the script was not played to its end" << std::endl;
            interrupted = true;
            setApplicationReturnValue (128 + signalNumber);
            quit();
        });
        if (QuitSignalWatcher::pendingSignal() != 0)
            return;

        auto args = getCommandLineParameterArray();

        // --speed X scales a MIDI file's time (2 = twice as fast, 0 = as fast as it goes).
        double speed = 1.0;
        if (const auto at = args.indexOf ("--speed"); at >= 0)
        {
            const auto value = args[at + 1];
            if (value.isEmpty() || ! value.containsOnly ("0123456789.") || value.getDoubleValue() < 0.0)
                return failAtStart ("corvane-replay: --speed needs a number of 0 or more", 2);
            speed = value.getDoubleValue();
            args.removeRange (at, 2);
        }

        if (args.size() != 1)
            return failAtStart ("usage: corvane-replay SCRIPT | FILE.mid [--speed X]", 2);

        // Only a regular file is read: a FIFO would block the start and a device never end.
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
        auto read = ExternalFileReader::readRegularFile (file, maximumInputSize);
        if (read.status == ExternalFileReader::Status::missing)
            return failAtStart ("corvane-replay: cannot read " + file.getFullPathName() + ": there is no such file", 2);
        if (read.status != ExternalFileReader::Status::read)
            return failAtStart ("corvane-replay: cannot read " + file.getFullPathName() + ": " + read.problem, 2);

        juce::String error;
        auto bytes = std::move (read.data);

        // A script is checked whole now and parsed again line by line as it plays.
        auto script = ReplayScript::isMidiFile (bytes.getData(), bytes.getSize())
                      ? ReplayScript::fromMidiFile (bytes.getData(), bytes.getSize(), speed, error)
                      : ReplayScript::readForPlaying (std::move (bytes), error);
        if (! script)
            return failAtStart (args[0] + ": " + error, 1);

        if (const auto problem = CorvaneApplication::checkDisplay(); problem.isNotEmpty())
            return failAtStart ("corvane-replay: " + problem + ". The replay tool opens Corvane's real windows and needs a display.", 1);

        // Corvane's own files are shared with a running Corvane: never write them from two programs.
        const auto folder = AppDataFolder::get();
        folderLock = std::make_unique<AppDataFolder::Lock> (folder);
        if (! folderLock->isHeld())
            return failAtStart ("corvane-replay: " + folderLock->getProblem() + ". Only one Corvane program (the app or corvane-replay) may use "
                                + folder.getFullPathName() + " at a time; close the other one, or make the lock file a regular file Corvane can open.",
            3);

        auto devices = std::make_unique<DeclaredMidiDeviceList>();
        for (const auto& device : script->devices)
            devices->declareDevice (device.name, device.identifier, true);

        mainWindow = std::make_unique<CorvaneApplication::MainWindow> (getApplicationName(), std::move (devices));

        player = std::make_unique<ReplayPlayer> (std::move (*script), mainWindow->getMainComponent(), [this] (bool ok)
        {
            // An interruption keeps its exit status, even when the script ended meanwhile.
            if (! interrupted)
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
        folderLock.reset();
        signalWatcher.reset();
    }

    void systemRequestedQuit() override
    {
        quit();
    }

    void anotherInstanceStarted (const juce::String&) override {}

private:
    // A capture of a million messages saved as a script is about 40 MiB.
    static constexpr size_t maximumInputSize = 512 * 1024 * 1024;

    void failAtStart (const juce::String& message, int code)
    {
        std::cerr << message << std::endl;
        setApplicationReturnValue (code);
        quit();
    }

    bool interrupted = false;
    std::unique_ptr<QuitSignalWatcher> signalWatcher;
    std::unique_ptr<AppDataFolder::Lock> folderLock;
    std::unique_ptr<CorvaneApplication::MainWindow> mainWindow;
    std::unique_ptr<ReplayPlayer> player;
};
} // namespace Corvane

namespace
{
// Before main: no moment of the start is left to the signals' default actions.
[[maybe_unused]] const bool signalsCaught = Corvane::QuitSignalWatcher::catchSignalsFromStart();
} // namespace

START_JUCE_APPLICATION (Corvane::ReplayApplication)
