#include "theme/UiScale.h"

// Xlib after the framework: its macros (None, Bool, Status) would clash with names in it.
#include <X11/Xlib.h>
#include <X11/Xresource.h>

namespace Corvane
{
namespace
{
// Xft.dpi values a desktop really sets lie well within this; others are mistakes.
constexpr double lowestDpi = 48.0;
constexpr double highestDpi = 480.0;
} // namespace

juce::String UiScale::nameOf (int choice)
{
    return choice == 0 ? juce::String ("Auto") : juce::String (choice) + "%";
}

std::optional<int> UiScale::fromName (const juce::String& name)
{
    for (const auto choice : choices)
        if (nameOf (choice) == name)
            return choice;
    return std::nullopt;
}

juce::String UiScale::toAttribute (int choice)
{
    return choice == 0 ? juce::String ("auto") : juce::String (choice);
}

std::optional<int> UiScale::fromAttribute (const juce::String& attribute)
{
    for (const auto choice : choices)
        if (toAttribute (choice) == attribute)
            return choice;
    return std::nullopt;
}

std::optional<double> UiScale::readXftDpi (const char* displayName)
{
    // A connection of its own, opened for this question: the resource string a connection
    // holds is the one the server had when it was opened, so a long-lived one goes stale.
    auto* display = XOpenDisplay (displayName);
    if (display == nullptr)
        return std::nullopt;

    std::optional<double> dpi;
    if (const char* resources = XResourceManagerString (display))
    {
        XrmInitialize();
        if (auto database = XrmGetStringDatabase (resources))
        {
            char* type = nullptr;
            XrmValue value {};
            if (XrmGetResource (database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr)
            {
                const auto text = juce::String (juce::CharPointer_UTF8 (value.addr), value.size).trim().trimCharactersAtEnd (juce::String::charToString (0));
                const auto number = text.getDoubleValue();
                if (text.containsOnly ("0123456789.") && text.isNotEmpty() && number >= lowestDpi && number <= highestDpi)
                    dpi = number;
            }
            XrmDestroyDatabase (database);
        }
    }

    XCloseDisplay (display);
    return dpi;
}

double UiScale::targetScale (int choice, std::optional<double> xftDpi)
{
    if (choice != 0)
        return choice / 100.0;

    return xftDpi.has_value() ? *xftDpi / 96.0 : 1.0;
}

double UiScale::globalFactorFor (int choice, std::optional<double> xftDpi)
{
    // Auto without Xft.dpi leaves the display's own scale alone.
    if (choice == 0 && ! xftDpi.has_value())
        return 1.0;

    // A display's scale includes the global factor in force: taken out, the display's own is left.
    auto& desktop = juce::Desktop::getInstance();
    const auto* primary = desktop.getDisplays().getPrimaryDisplay();
    const auto global = static_cast<double> (desktop.getGlobalScaleFactor());
    const auto displayScale = primary != nullptr && primary->scale > 0.0 && global > 0.0 ? primary->scale / global : 1.0;
    return targetScale (choice, xftDpi) / displayScale;
}

void UiScale::apply (int choice)
{
    auto& desktop = juce::Desktop::getInstance();

    // An open window keeps its size on the screen when the factor changes, and so would show
    // its content cut or lost in space: it is given back its own size in the new scale.
    std::vector<std::pair<juce::Component::SafePointer<juce::ResizableWindow>, juce::Rectangle<int>>> windows;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::ResizableWindow*> (desktop.getComponent (i)))
            windows.emplace_back (window, window->getBounds());

    desktop.setGlobalScaleFactor (static_cast<float> (globalFactorFor (choice, choice == 0 ? readXftDpi() : std::nullopt)));

    for (auto& [window, bounds] : windows)
    {
        if (window == nullptr)
            continue;
        window->setBounds (bounds);
        fitWindowToDisplay (*window);
    }
}

void UiScale::fitWindowToDisplay (juce::ResizableWindow& window)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForRect (window.getScreenBounds());
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    if (display == nullptr)
        return;

    const auto area = display->userArea;

    if (auto* limits = window.getConstrainer())
    {
        // A window of one fixed size keeps it where it fits; the others may grow to the whole
        // area again when the scale shrinks.
        const auto fixed = limits->getMinimumWidth() == limits->getMaximumWidth() && limits->getMinimumHeight() == limits->getMaximumHeight();
        const auto minWidth = juce::jmin (limits->getMinimumWidth(), area.getWidth());
        const auto minHeight = juce::jmin (limits->getMinimumHeight(), area.getHeight());
        const auto maxWidth = fixed ? minWidth : juce::jmax (minWidth, area.getWidth());
        const auto maxHeight = fixed ? minHeight : juce::jmax (minHeight, area.getHeight());

        // Set only when they change: setting them also pulls the window onto the screen.
        if (minWidth != limits->getMinimumWidth() || minHeight != limits->getMinimumHeight() || maxWidth != limits->getMaximumWidth()
            || maxHeight != limits->getMaximumHeight())
            window.setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    }

    // Too large for the area, a window shrinks into it. At the usual scale a window keeps the
    // place it was given; at another one, the places worked out for the usual scale may lie
    // outside the smaller area, so the window is moved into it.
    const auto bounds = window.getBounds();
    const auto scaled = juce::Desktop::getInstance().getGlobalScaleFactor() != 1.0f;
    if (bounds.getWidth() > area.getWidth() || bounds.getHeight() > area.getHeight() || (scaled && ! area.contains (bounds)))
        window.setBounds (bounds.constrainedWithin (area));
}
} // namespace Corvane
