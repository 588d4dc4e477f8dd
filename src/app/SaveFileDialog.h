#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane
{
/** The save dialogs of the File menu: one at a time, owned here so that it goes with its
    owner, and answerable without showing (the replay tool's "menu <id> <file>"). */
class SaveFileDialog final
{
public:
    SaveFileDialog() = default;
    ~SaveFileDialog();

    /** Asks for a file to save to, then hands it on (not when the dialog is cancelled). */
    void choose (const juce::String& title, const juce::File& suggestion, const juce::String& patterns,
    std::function<void (const juce::File&)> then);

    /** The next dialog is answered with this file at once, without showing. */
    void answerNext (const juce::File& file) { nextAnswer = file; }

private:
    std::shared_ptr<juce::FileChooser> chooser;
    juce::File nextAnswer;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SaveFileDialog)
    JUCE_DECLARE_NON_COPYABLE (SaveFileDialog)
};
} // namespace Corvane
