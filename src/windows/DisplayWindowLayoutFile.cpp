#include "windows/DisplayWindowLayoutFile.h"

#include "services/AppDataFolder.h"
#include "services/ExternalFileReader.h"
#include "services/SafeFileWriter.h"
#include "settings/SavedAppearanceSettingsManager.h"
#include "windows/ModeAdaptiveAuxiliaryWindow.h"

#include <set>

namespace Corvane
{
namespace
{
// The display windows are "A" to "Z"; the main window is not one of them.
bool isWindowName (const juce::String& name)
{
    return name != "MAIN" && SavedAppearanceSettingsManager::isWindowName (name);
}

/** Bounds from a file, kept to a size a window can have. */
juce::Rectangle<int> usableSize (juce::Rectangle<int> bounds)
{
    if (bounds.getWidth() < 100 || bounds.getHeight() < 100 || bounds.getWidth() > 20000 || bounds.getHeight() > 20000)
        return {};
    return bounds;
}

/** Bounds kept to a place on a screen of this computer. */
juce::Rectangle<int> onAScreen (juce::Rectangle<int> bounds)
{
    if (bounds.isEmpty())
        return {};

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    for (const auto& display : displays.displays)
        if (display.userArea.intersects (bounds))
            return bounds;

    // Off every screen now (a monitor was unplugged): centred on the main one.
    if (const auto* primary = displays.getPrimaryDisplay())
        return bounds.withCentre (primary->userArea.getCentre());

    return {};
}
} // namespace

DisplayWindowLayoutFile::DisplayWindowLayoutFile (juce::File f)
    : file (std::move (f))
{
}

juce::File DisplayWindowLayoutFile::defaultFile()
{
    return AppDataFolder::get().getChildFile ("DisplayWindows.xml");
}

DisplayWindowLayoutFile::Layout DisplayWindowLayoutFile::capture (const DisplayWindowManager& manager, ViewMode viewMode)
{
    Layout layout;
    layout.viewMode = viewMode;

    for (const auto& name : manager.getWindowNames())
    {
        auto* window = manager.getWindow (name);
        if (! isWindowName (name) || window == nullptr)
            continue;

        // In the log view the open display windows are hidden for the view, not closed.
        const auto open = viewMode == ViewMode::Log ? manager.isHiddenForLogView (name) : manager.isWindowOpen (name) && window->isVisible();
        layout.windows.push_back ({ name, open, window->getBounds(), manager.getDevicesForWindow (name) });
    }

    return layout;
}

void DisplayWindowLayoutFile::restore (DisplayWindowManager& manager, const Layout& layout)
{
    for (const auto& saved : layout.windows)
    {
        manager.createWindow (saved.name);
        auto* window = manager.getWindow (saved.name);
        if (window == nullptr)
            continue;

        if (! saved.bounds.isEmpty())
            window->setBounds (saved.bounds);

        for (const auto& device : saved.devices)
            manager.routeDeviceToWindow (device, saved.name);

        if (! saved.open)
            manager.closeWindow (saved.name);
    }
}

DisplayWindowLayoutFile::Layout DisplayWindowLayoutFile::load (juce::String* damageReport) const
{
    juce::String report;
    const auto xml = ExternalFileReader::readXmlFile (file, "DisplayWindows", report);
    if (damageReport != nullptr)
        *damageReport = report;
    if (xml == nullptr)
        return {};

    auto layout = fromXml (*xml);
    for (auto& window : layout.windows)
        window.bounds = onAScreen (window.bounds);
    return layout;
}

DisplayWindowLayoutFile::Layout DisplayWindowLayoutFile::fromXml (const juce::XmlElement& xml)
{
    Layout layout;
    layout.viewMode = xml.getStringAttribute ("viewMode") == "log" ? ViewMode::Log : ViewMode::Cascade;

    for (const auto* element : xml.getChildWithTagNameIterator ("Window"))
    {
        Window window;
        window.name = element->getStringAttribute ("name");
        if (! isWindowName (window.name)
            || std::any_of (layout.windows.begin(), layout.windows.end(), [&] (const Window& w)
            {
            return w.name == window.name;
               }))
            continue;

        window.open = element->getBoolAttribute ("open", true);
        // Read strictly: the framework's own reading overflows on a long number.
        const auto number = [element] (const char* name)
        {
            return ExternalFileReader::readInteger (element->getStringAttribute (name)).value_or (0);
        };
        window.bounds = usableSize ({ number ("x"), number ("y"), number ("width"),
        element->getIntAttribute ("height") });

        // A set beside the list: a window with thousands of routes is read in linear time.
        std::set<juce::String> seen;
        for (const auto* route : element->getChildWithTagNameIterator ("Route"))
            if (const auto device = route->getStringAttribute ("device"); device.isNotEmpty() && seen.insert (device).second)
                window.devices.add (device);

        layout.windows.push_back (std::move (window));
    }

    return layout;
}

bool DisplayWindowLayoutFile::save (const Layout& layout) const
{
    juce::XmlElement xml ("DisplayWindows");
    xml.setAttribute ("viewMode", layout.viewMode == ViewMode::Log ? "log" : "cascade");

    for (const auto& window : layout.windows)
    {
        auto* element = xml.createNewChildElement ("Window");
        element->setAttribute ("name", window.name);
        element->setAttribute ("open", window.open);
        element->setAttribute ("x", window.bounds.getX());
        element->setAttribute ("y", window.bounds.getY());
        element->setAttribute ("width", window.bounds.getWidth());
        element->setAttribute ("height", window.bounds.getHeight());

        // Prepended from the last: the framework appends a child by walking the list of those
        // before it, which made a window with 10,000 routes take seconds to write.
        for (int i = window.devices.size(); --i >= 0;)
        {
            auto route = std::make_unique<juce::XmlElement> ("Route");
            route->setAttribute ("device", window.devices[i]);
            element->prependChildElement (route.release());
        }
    }

    file.getParentDirectory().createDirectory();
    // A failed write leaves the old layout whole.
    return SafeFileWriter::replaceWithXml (file, xml).wasOk();
}
} // namespace Corvane
