#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace Corvane
{
/** How large Corvane draws: "Auto" or a percentage of the usual size (100% is 96 dots per
    inch). Auto takes the X resource `Xft.dpi` when the desktop sets it (96 = 100%, 192 =
    200%), and otherwise the framework's own scale for the display. Message thread only. */
class UiScale final
{
public:
    /** 0 is Auto; the others are percentages. */
    static constexpr int choices[] = { 0, 100, 125, 150, 175, 200 };

    /** "Auto", "100%", ... */
    static juce::String nameOf (int choice);
    /** The choice a name stands for; none for a name that is not one of them. */
    static std::optional<int> fromName (const juce::String& name);

    /** The choice as settings.xml keeps it: "auto" or the percentage. */
    static juce::String toAttribute (int choice);
    /** The choice settings.xml names; none when it names none ("90", "big", "200%"). */
    static std::optional<int> fromAttribute (const juce::String& attribute);

    /** The X resource database's `Xft.dpi`, read anew from the named X display (null: the
        one Corvane uses, $DISPLAY); none when it is not set, not a number, out of reason, or
        there is no such display. */
    static std::optional<double> readXftDpi (const char* displayName = nullptr);

    /** The size a choice asks for, as a factor of 96 dpi; for Auto, from xftDpi when given,
        else 1 (the framework's own scale alone). */
    static double targetScale (int choice, std::optional<double> xftDpi);

    /** The framework's global factor that makes the target size on the primary display, whose
        own scale (the desktop's integer factor) the framework applies beneath it. */
    static double globalFactorFor (int choice, std::optional<double> xftDpi);

    /** Applies a choice at once: the framework's global factor, over the display's own scale,
        makes the target size; then every open window is fitted into the display again. */
    static void apply (int choice);

    /** Keeps a window within its display's working area: its size limits and size shrink to
        it when the scale has grown (its content scrolls where it must); at a scale other than
        the usual one it is also moved into the area. */
    static void fitWindowToDisplay (juce::ResizableWindow& window);
};
} // namespace Corvane
