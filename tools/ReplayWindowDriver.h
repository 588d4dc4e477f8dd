#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace Corvane
{
/** Finds Corvane's windows and their controls by name and operates them as a user would.
    A control's name is its accessible title, its component name or its button text.
    Message thread only; every operation returns an error text, empty on success. */
class ReplayWindowDriver final
{
public:
    /** The top-level window with this title, a visible one before a hidden one. */
    static juce::Component* findWindow (const juce::String& title);

    /** The n-th (from 1) component below root, in component-tree order, with this name. */
    static juce::Component* findControl (juce::Component& root, const juce::String& name, int occurrence);

    static juce::String click (const juce::String& windowTitle, const juce::String& control, int occurrence);
    static juce::String set (const juce::String& windowTitle, const juce::String& control, const juce::String& value);

    /** Writes a PNG of a window's content. */
    static juce::String snapshot (juce::Component& window, const juce::File& file);

private:
    static bool hasName (juce::Component& component, const juce::String& name);
};
} // namespace Corvane
