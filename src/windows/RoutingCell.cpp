/*
 * Creates a routing toggle titled with its device and window pair.
 */
#include "windows/RoutingCell.h"

namespace Corvane
{
RoutingCell::RoutingCell (const juce::String& device, const juce::String& window)
    : deviceName (device)
    , windowName (window)
{
    setTitle (device + " -> " + window);
}
} // namespace Corvane
