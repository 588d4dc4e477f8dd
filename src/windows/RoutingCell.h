#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane
{
/** One cell of the routing grid: its toggle state is whether the device goes to the window. */
class RoutingCell final : public juce::ToggleButton
{
public:
    RoutingCell (const juce::String& deviceName, const juce::String& windowName);

    const juce::String deviceName;
    const juce::String windowName;
};
} // namespace Corvane
