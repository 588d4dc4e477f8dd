#pragma once

#include "theme/UiScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace Corvane
{
/** Holds one tool window while it is open: creates it, gives it the close callback that
    destroys it, and closes it when asked or when the slot goes.

    A tool window's close button hides the window and then runs its `onCloseCallback`; the
    window is destroyed one message-loop turn later, after the callback has returned, and only
    if it was not shown again in the meantime. Message thread only. */
template <typename Window>
class ToolWindowSlot final
{
public:
    ToolWindowSlot() = default;
    ~ToolWindowSlot() { close(); }

    Window* get() const noexcept { return window.get(); }
    Window* operator->() const noexcept { return window.get(); }
    bool operator== (std::nullptr_t) const noexcept { return window == nullptr; }
    bool operator!= (std::nullptr_t) const noexcept { return window != nullptr; }

    /** Creates the window with make() unless one is open; true when it was created. */
    template <typename Factory>
    bool open (Factory&& make)
    {
        if (window != nullptr)
            return false;

        window = make();
        window->onCloseCallback = [weak = juce::WeakReference<ToolWindowSlot> (this)]
        {
            juce::MessageManager::callAsync ([weak]
            {
                if (auto* slot = weak.get())
                    slot->destroyIfHidden();
            });
        };
        return true;
    }

    /** Hides and destroys the window now. */
    void close()
    {
        if (window == nullptr)
            return;

        window->setVisible (false);
        window.reset();
    }

    /** Shows the window in front, within its display (a large scale may have left it too
        big or out of sight). */
    void show() const
    {
        if (window == nullptr)
            return;

        UiScale::fitWindowToDisplay (*window);
        window->setVisible (true);
        window->toFront (true);
    }

    /** Puts the window below another one (gap pixels under its bottom edge), or at the
        fallback position when there is no other window. */
    void placeBelow (const juce::Component* above, int gap, std::optional<juce::Point<int>> fallback = std::nullopt) const
    {
        if (window == nullptr)
            return;

        if (above != nullptr)
            window->setTopLeftPosition (above->getX(), above->getBottom() + gap);
        else if (fallback.has_value())
            window->setTopLeftPosition (*fallback);
    }

private:
    void destroyIfHidden()
    {
        if (window != nullptr && ! window->isVisible())
            window.reset();
    }

    std::unique_ptr<Window> window;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ToolWindowSlot)
    JUCE_DECLARE_NON_COPYABLE (ToolWindowSlot)
};
} // namespace Corvane
