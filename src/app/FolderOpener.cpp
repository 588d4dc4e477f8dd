#include "app/FolderOpener.h"

namespace Corvane
{
namespace
{
// How often and for how long the opener is watched: a desktop's opener hands the folder to
// the file manager and ends within a second; one that is still running then is left alone.
constexpr int pollMs = 50;
constexpr int maximumPolls = 200;

bool isOnPath (const juce::String& program)
{
    if (program.containsChar ('/'))
        return juce::File (program).existsAsFile();

    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", ""))
    {
        const auto candidate = juce::File::isAbsolutePath (folder) ? juce::File (folder).getChildFile (program) : juce::File();
        if (candidate.existsAsFile() && candidate.hasReadAccess())
            return true;
    }

    return false;
}
} // namespace

FolderOpener::~FolderOpener()
{
    stopTimer();
}

void FolderOpener::open (const juce::File& folder, std::function<void (const juce::String& reason)> onFailure)
{
    stopTimer();
    failure = std::move (onFailure);
    polls = 0;

    if (! isOnPath (program))
        return finish ("there is no " + program + " to open folders with");

    // Arguments straight to the program: a path with spaces or quotes stays one argument.
    process = std::make_unique<juce::ChildProcess>();
    if (! process->start (juce::StringArray { program, folder.getFullPathName() }, 0))
        return finish (program + " could not be started");

    startTimer (pollMs);
}

void FolderOpener::timerCallback()
{
    if (process == nullptr)
        return stopTimer();

    if (process->isRunning())
    {
        if (++polls >= maximumPolls)
            stopTimer();
        return;
    }

    stopTimer();
    if (const auto code = process->getExitCode(); code != 0)
        finish (program + " could not open it (exit status " + juce::String (code) + ")");
}

void FolderOpener::finish (const juce::String& reason)
{
    if (failure)
        failure (reason);
}
} // namespace Corvane
