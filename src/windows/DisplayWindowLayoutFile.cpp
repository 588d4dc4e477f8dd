#include "windows/DisplayWindowLayoutFile.h"

#include "services/AppDataFolder.h"
#include "services/SafeFileWriter.h"
#include "settings/SavedAppearanceSettingsManager.h"
#include "windows/ModeAdaptiveAuxiliaryWindow.h"

namespace Corvane
{
namespace
{
// The display windows are "A" to "Z"; the main window is not one of them.
bool isWindowName (const juce::String& name)
{
    return name != "MAIN" && SavedAppearanceSettingsManager::isWindowName (name);
}

/** Bounds from a file, kept to a size a window can have and to a place on a screen. */
juce::Rectangle<int> usableBounds (juce::Rectangle<int> bounds)
{
    if (bounds.getWidth() < 100 || bounds.getHeight() < 100 || bounds.getWidth() > 20000 || bounds.getHeight() > 20000)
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

DisplayWindowLayoutFile::Layout DisplayWindowLayoutFile::load() const
{
    Layout layout;
    const auto xml = file.existsAsFile() ? juce::XmlDocument::parse (file) : nullptr;
    if (xml == nullptr || ! xml->hasTagName ("DisplayWindows"))
        return layout;

    layout.viewMode = xml->getStringAttribute ("viewMode") == "log" ? ViewMode::Log : ViewMode::Cascade;

    for (const auto* element : xml->getChildWithTagNameIterator ("Window"))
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
        window.bounds = usableBounds ({ element->getIntAttribute ("x"), element->getIntAttribute ("y"), element->getIntAttribute ("width"),
        element->getIntAttribute ("height") });

        for (const auto* route : element->getChildWithTagNameIterator ("Route"))
            if (const auto device = route->getStringAttribute ("device"); device.isNotEmpty())
                window.devices.addIfNotAlreadyThere (device);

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

        for (const auto& device : window.devices)
            element->createNewChildElement ("Route")->setAttribute ("device", device);
    }

    file.getParentDirectory().createDirectory();
    // A failed write leaves the old layout whole.
    return SafeFileWriter::replaceWithXml (file, xml).wasOk();
}
} // namespace Corvane
