/*
 * Implements a lock-free stack of heap-allocated items. push() prepends each item with a
 * compare-exchange on the head. The consumer swaps the head out for null and reverses the chain so
 * the oldest item comes first. The destructor drains with an empty callback so that leftover items
 * are freed.
 */
#include "app/MidiIntakeQueue.h"

namespace Corvane
{
MidiIntakeQueue::~MidiIntakeQueue()
{
    drain ([] (const MidiEvent&) {});
}

// Input thread (or any producer): copies the message and links it in, nothing else.
bool MidiIntakeQueue::push (const MidiEvent& event)
{
    auto* item = new Item { event, nullptr };
    auto* expected = head.load (std::memory_order_relaxed);

    do
    {
        item->next = expected;
    } while (! head.compare_exchange_weak (expected, item, std::memory_order_release, std::memory_order_relaxed));

    // expected holds the head that the successful exchange replaced, so null means the queue was
    // empty before this push.
    return expected == nullptr;
}

MidiIntakeQueue::Item* MidiIntakeQueue::takeAllOldestFirst() noexcept
{
    auto* newestFirst = head.exchange (nullptr, std::memory_order_acquire);
    Item* oldestFirst = nullptr;

    while (newestFirst != nullptr)
    {
        auto* next = newestFirst->next;
        newestFirst->next = oldestFirst;
        oldestFirst = newestFirst;
        newestFirst = next;
    }

    return oldestFirst;
}
} // namespace Corvane
