/*
 * Locates top-level desktop windows by title and the controls below them by name, then works those
 * controls through the framework's own calls. findWindow scans the desktop and prefers a visible
 * window over a hidden one. findControl walks the whole component tree depth-first through collect
 * and picks the n-th match. click and set build on both and turn each failure into an error text,
 * returning an empty string on success. snapshot renders a window's content component, or the
 * window itself, to a PNG and writes it through SafeFileWriter.
 */
#include "ReplayWindowDriver.h"

#include <services/ExternalFileReader.h>
#include <services/SafeFileWriter.h>

namespace Corvane
{
namespace
{
// Wraps a name in double quotes for error texts, so an empty or space-padded name is still
// visible.
juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

// Pre-order, depth-first: a component is tested before its children, and each child's whole
// subtree is searched before its next sibling. This gives findControl its tree order, and a match
// nested inside another match is collected too.
void collect (juce::Component& parent, const juce::String& name, std::vector<juce::Component*>& found,
const std::function<bool (juce::Component&, const juce::String&)>& matches)
{
    for (auto* child : parent.getChildren())
    {
        if (matches (*child, name))
            found.push_back (child);

        collect (*child, name, found, matches);
    }
}
} // namespace

// The comparison is exact and case-sensitive. Button text counts only for buttons; any other
// component must match by accessible title or component name.
bool ReplayWindowDriver::hasName (juce::Component& component, const juce::String& name)
{
    if (component.getTitle() == name || component.getName() == name)
        return true;

    if (auto* button = dynamic_cast<juce::Button*> (&component))
        return button->getButtonText() == name;

    return false;
}

juce::Component* ReplayWindowDriver::findWindow (const juce::String& title)
{
    auto& desktop = juce::Desktop::getInstance();
    // The first invisible window with the title; it is returned only when no visible one turns up
    // anywhere in the scan.
    juce::Component* hidden = nullptr;

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent (i);
        // Desktop windows are matched by component name only, not by accessible title.
        if (window == nullptr || window->getName() != title)
            continue;

        if (window->isVisible())
            return window;

        if (hidden == nullptr)
            hidden = window;
    }

    return hidden;
}

juce::Component* ReplayWindowDriver::findControl (juce::Component& root, const juce::String& name, int occurrence)
{
    std::vector<juce::Component*> found;
    collect (root, name, found, [] (juce::Component& c, const juce::String& n)
    {
        return hasName (c, n);
    });

    // occurrence counts from 1, and 0, a negative number or a count past the matches gives null.
    // For example, three matches and occurrence 3 return found[2].
    return occurrence >= 1 && static_cast<size_t> (occurrence) <= found.size() ? found[static_cast<size_t> (occurrence - 1)] : nullptr;
}

juce::String ReplayWindowDriver::click (const juce::String& windowTitle, const juce::String& control, int occurrence)
{
    auto* window = findWindow (windowTitle);
    if (window == nullptr)
        return "no window " + quoted (windowTitle);

    auto* target = findControl (*window, control, occurrence);
    if (target == nullptr)
        return "window " + quoted (windowTitle) + " has no control " + quoted (control)
               + (occurrence > 1 ? " number " + juce::String (occurrence) : juce::String());

    auto* button = dynamic_cast<juce::Button*> (target);
    if (button == nullptr)
        return quoted (control) + " in " + quoted (windowTitle) + " is not a button";

    // A disabled button is reported as an error and not clicked, so a script cannot press what a
    // user could not.
    if (! button->isEnabled())
        return quoted (control) + " in " + quoted (windowTitle) + " is disabled";

    // The framework's own click: toggles change state and listeners run as for the mouse.
    button->triggerClick();
    return {};
}

juce::String ReplayWindowDriver::set (const juce::String& windowTitle, const juce::String& control, const juce::String& value)
{
    auto* window = findWindow (windowTitle);
    if (window == nullptr)
        return "no window " + quoted (windowTitle);

    // set always works on the first control with the name.
    auto* target = findControl (*window, control, 1);
    if (target == nullptr)
        return "window " + quoted (windowTitle) + " has no control " + quoted (control);

    // The casts are tried in this order and the first kind that matches decides how value is read.
    if (auto* slider = dynamic_cast<juce::Slider*> (target))
    {
        const auto number = ExternalFileReader::readNumber (value);
        if (! number)
            return quoted (control) + " is a slider: " + quoted (value) + " is not a number";
        // Synchronous, so the slider's listeners have run before set returns and the next command
        // sees the change.
        slider->setValue (*number, juce::sendNotificationSync);
        return {};
    }

    if (auto* button = dynamic_cast<juce::Button*> (target))
    {
        // Only lowercase "on" or "off" is accepted, and any Button, not only a toggle, has its
        // toggle state set.
        if (value != "on" && value != "off")
            return quoted (control) + " is a toggle: use on or off";
        button->setToggleState (value == "on", juce::sendNotificationSync);
        return {};
    }

    if (auto* combo = dynamic_cast<juce::ComboBox*> (target))
    {
        // The item is matched by its exact display text; the first item with that text wins, and
        // it is selected by index, not by item ID.
        for (int i = 0; i < combo->getNumItems(); ++i)
        {
            if (combo->getItemText (i) == value)
            {
                combo->setSelectedItemIndex (i, juce::sendNotificationSync);
                return {};
            }
        }
        return quoted (control) + " has no item " + quoted (value);
    }

    if (auto* editor = dynamic_cast<juce::TextEditor*> (target))
    {
        if (editor->isReadOnly() || ! editor->isEnabled())
            return quoted (control) + " in " + quoted (windowTitle) + " cannot be typed into";
        // As typed: the field's listeners are told (through a posted message, as for typing).
        editor->setText (value, true);
        return {};
    }

    if (auto* selector = dynamic_cast<juce::ColourSelector*> (target))
    {
        // Without a leading '#' hex stays empty and fails the length check. For example,
        // "#FF102030" gives alpha FF, red 10, green 20 and blue 30.
        const auto hex = value.startsWithChar ('#') ? value.substring (1) : juce::String();
        if (hex.length() != 8 || ! hex.containsOnly ("0123456789abcdefABCDEF"))
            return quoted (control) + " is a colour selector: use #AARRGGBB";
        // Asynchronous: with a synchronous change the selector's own sliders echo the colour
        // back one channel at a time and keep only the red one.
        selector->setCurrentColour (juce::Colour (static_cast<juce::uint32> (hex.getHexValue64())), juce::sendNotificationAsync);
        return {};
    }

    // A label or any other kind of component is reported instead of being changed.
    return quoted (control) + " in " + quoted (windowTitle) + " cannot be set";
}

juce::String ReplayWindowDriver::snapshot (juce::Component& window, const juce::File& file)
{
    // For a window with a content component, only the content is captured, without title bar or
    // border; any other component is captured whole.
    auto* content = &window;
    if (auto* document = dynamic_cast<juce::ResizableWindow*> (&window); document != nullptr && document->getContentComponent() != nullptr)
        content = document->getContentComponent();

    // At the interface scale in force, pixel for pixel as the screen shows it.
    const auto image = content->createComponentSnapshot (content->getLocalBounds(), true, juce::Desktop::getInstance().getGlobalScaleFactor());
    // Makes the folder, so a snapshot path into a directory that does not exist yet can be
    // written.
    file.getParentDirectory().createDirectory();

    const auto result = SafeFileWriter::replace (file, [&] (juce::OutputStream& out)
    {
        // Reports whether the PNG encoder wrote the image to the stream.
        return juce::PNGImageFormat().writeImageToStream (image, out);
    });

    // The error names the full path so a failing snapshot line can be traced to its file.
    if (result.failed())
        return "cannot write snapshot " + file.getFullPathName() + ": " + result.getErrorMessage();

    return {};
}
} // namespace Corvane
