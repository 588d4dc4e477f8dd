#include "app/SaveFileDialog.h"

namespace Corvane
{
SaveFileDialog::~SaveFileDialog()
{
    // An open dialog goes with the component that asked for it.
    chooser.reset();
}

void SaveFileDialog::choose (const juce::String& title, const juce::File& suggestion, const juce::String& patterns,
std::function<void (const juce::File&)> then)
{
    if (nextAnswer != juce::File())
    {
        const auto answer = std::exchange (nextAnswer, juce::File());
        then (answer);
        return;
    }

    chooser = std::make_shared<juce::FileChooser> (title, suggestion, patterns, true);

    const auto flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::warnAboutOverwriting;
    // The chooser is held here only: its dialog must not outlive its owner.
    chooser->launchAsync (flags, [target = juce::WeakReference<SaveFileDialog> (this), then = std::move (then)] (const juce::FileChooser& fc)
    {
        if (target.get() != nullptr && fc.getResult() != juce::File())
            then (fc.getResult());
    });
}
} // namespace Corvane
