/*
 * Keeps recent SysEx bytes keyed by the text of their row, in arrival order, with a running total
 * that add keeps equal to the sum of the kept blocks. find and the hex formatters read them back
 * for display.
 */
#include "services/RecentSysEx.h"

namespace Corvane
{
void RecentSysEx::add (const juce::String& line, const void* data, size_t size)
{
    entries.emplace_back (line, juce::MemoryBlock (data, size));
    totalBytes += size;

    // The byte limit applies only while more than one entry is kept, so a single message larger
    // than maxBytes stays until the next add pushes it out.
    while (entries.size() > maxMessages || (totalBytes > maxBytes && entries.size() > 1))
    {
        totalBytes -= entries.front().second.getSize();
        entries.pop_front();
    }
}

const juce::MemoryBlock* RecentSysEx::find (const juce::String& line) const
{
    // Newest first: the rows being looked at are usually the latest.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->first == line)
            return &it->second;

    return nullptr;
}

juce::String RecentSysEx::toHex (const juce::MemoryBlock& bytes, size_t maxShown)
{
    return toHex (bytes, maxShown, bytes.getSize());
}

juce::String RecentSysEx::toHex (const juce::MemoryBlock& bytes, size_t maxShown, size_t wholeSize)
{
    const auto shown = juce::jmin (maxShown, bytes.getSize());
    // A whole size below what is held is raised to it: for 300 bytes with maxShown 16, the text is
    // 16 hex bytes then " ... (300 bytes)".
    const auto whole = juce::jmax (wholeSize, bytes.getSize());
    auto text = juce::String::toHexString (bytes.getData(), static_cast<int> (shown)).toUpperCase();

    if (shown < whole)
        text << " ... (" << juce::String (static_cast<juce::int64> (whole)) << " bytes)";

    return text;
}
} // namespace Corvane
