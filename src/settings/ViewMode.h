#pragma once

namespace Corvane
{
/** Which view a window shows: the main window, the display windows and the appearance
    window all speak of it with this one type. */
enum class ViewMode
{
    Cascade = 0,
    Log = 1
};
} // namespace Corvane
