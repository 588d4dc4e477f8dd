#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane
{
/** Shows a folder in the desktop's file manager through `xdg-open`, run directly (no shell),
    and tells when nothing could open it: no `xdg-open` on the path, or one that ended with
    an error (it does when no file manager is set up). Message thread only. */
class FolderOpener final : private juce::Timer
{
public:
    FolderOpener() = default;
    ~FolderOpener() override;

    /** Starts the opener; onFailure runs (on the message thread, perhaps at once) with the
        reason when the folder could not be shown. */
    void open (const juce::File& folder, std::function<void (const juce::String& reason)> onFailure);

    /** The program asked to open folders ("xdg-open"); replaceable for tests. */
    juce::String program { "xdg-open" };

private:
    void timerCallback() override;
    void finish (const juce::String& reason);

    std::unique_ptr<juce::ChildProcess> process;
    std::function<void (const juce::String&)> failure;
    int polls = 0;

    JUCE_DECLARE_NON_COPYABLE (FolderOpener)
};
} // namespace Corvane
