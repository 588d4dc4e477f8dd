#pragma once

#include "windows/DisplayWindowManager.h"

namespace Corvane
{
/** "DisplayWindows.xml" in Corvane's folder: the display windows "A" to "Z" of the last run
    (open or closed, routes, bounds) and the view it ended in, so that the next start comes
    back as it was left. A missing or malformed file, or a bad entry, starts empty. */
class DisplayWindowLayoutFile final
{
public:
    struct Window
    {
        juce::String name;
        bool open = true;
        juce::Rectangle<int> bounds;
        juce::StringArray devices;
    };

    struct Layout
    {
        ViewMode viewMode = ViewMode::Cascade;
        std::vector<Window> windows;
    };

    explicit DisplayWindowLayoutFile (juce::File file);
    static juce::File defaultFile();

    /** What the manager shows now. */
    static Layout capture (const DisplayWindowManager& manager, ViewMode viewMode);
    /** Makes the windows, routes and bounds of a layout (its view mode is the caller's). */
    static void restore (DisplayWindowManager& manager, const Layout& layout);

    Layout load() const;
    bool save (const Layout& layout) const;

private:
    juce::File file;
};
} // namespace Corvane
