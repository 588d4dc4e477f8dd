#pragma once

#include <juce_core/juce_core.h>

#include <deque>

namespace Corvane
{
/** The bytes of the last SysEx messages, each under the text of the row or log line that
    stands for it, so that a list showing those lines can show the bytes too. Bounded by
    count and by bytes: the oldest go first. Message thread only. */
class RecentSysEx final
{
public:
    static constexpr size_t maxMessages = 256;
    static constexpr size_t maxBytes = 4 * 1024 * 1024;

    void add (const juce::String& line, const void* data, size_t size);

    /** The bytes kept for that line; null when it was never kept or has made room since. */
    const juce::MemoryBlock* find (const juce::String& line) const;

    /** Bytes as spaced hex ("F0 43 ... F7"), at most maxShown of them, then "..." and the size. */
    static juce::String toHex (const juce::MemoryBlock& bytes, size_t maxShown);
    /** The same for the first bytes of a message of wholeSize bytes. */
    static juce::String toHex (const juce::MemoryBlock& bytes, size_t maxShown, size_t wholeSize);

private:
    std::deque<std::pair<juce::String, juce::MemoryBlock>> entries;
    size_t totalBytes = 0;
};
} // namespace Corvane
