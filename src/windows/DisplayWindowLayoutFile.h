#pragma once

#include "windows/DisplayWindowManager.h"

namespace Corvane
{
/** "DisplayWindows.xml" in Corvane's folder: the display windows "A" to "Z" of the last run
    (open or closed, routes, bounds) and the view it ended in, so that the next start comes
    back as it was left. A missing file or a bad entry starts empty; a damaged file is moved
    aside (DisplayWindows.damaged-<date>.xml) and starts empty. */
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

    /** The layout in the file; when it was damaged and moved aside, damageReport (if given)
        is set to one line saying so. */
    Layout load (juce::String* damageReport = nullptr) const;
    /** The layout in a layout document (its root already checked); bad entries are left out
        and a size no window can have is empty. Placing on this computer's screens is load's. */
    static Layout fromXml (const juce::XmlElement& xml);
    bool save (const Layout& layout) const;

private:
    juce::File file;
};
} // namespace Corvane
