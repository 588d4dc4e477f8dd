#pragma once

#include "midi/MidiEvent.h"

#include <atomic>

namespace Corvane
{
/** Carries messages from any number of input threads to the message thread.

    Producers push without locks; the message thread takes everything pushed so far in one
    go, oldest first. A push reports whether the queue was empty, so that exactly one
    hand-off to the message thread is posted per batch instead of one per message: the
    framework's message queue drains a backlog of n posted calls in O(n^2).
*/
class MidiIntakeQueue final
{
public:
    struct Item
    {
        MidiEvent event;
        Item* next = nullptr;
    };

    MidiIntakeQueue() = default;
    ~MidiIntakeQueue();

    /** Any thread. Returns true when the queue was empty before this push. */
    bool push (const MidiEvent& event);

    /** Consumer thread. Takes every item pushed so far and calls fn for each, oldest first. */
    template <typename Fn>
    void drain (Fn&& fn)
    {
        auto* item = takeAllOldestFirst();

        while (item != nullptr)
        {
            std::unique_ptr<Item> owned (item);
            item = item->next;
            fn (owned->event);
        }
    }

    bool isEmpty() const noexcept { return head.load (std::memory_order_acquire) == nullptr; }

private:
    Item* takeAllOldestFirst() noexcept;

    std::atomic<Item*> head { nullptr };

    JUCE_DECLARE_NON_COPYABLE (MidiIntakeQueue)
};
} // namespace Corvane
