#pragma once

namespace Corvane
{
/** Which view a display window shows. The numbering is shared with the main component's and
    the appearance window's own view modes, so values pass between them unchanged. */
enum class ViewMode
{
    Cascade = 0,
    Log = 1
};
} // namespace Corvane
