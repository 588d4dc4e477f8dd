#include "services/SessionCapture.h"

namespace Corvane
{
SessionCapture::SessionCapture (size_t capacity)
    : limit (juce::jmax<size_t> (1, capacity))
{
}

int SessionCapture::deviceIndexOf (const juce::String& deviceName)
{
    // Messages come in runs from one device: check the last one first.
    if (lastDevice >= 0 && deviceNames[lastDevice] == deviceName)
        return lastDevice;

    auto index = deviceNames.indexOf (deviceName);
    if (index < 0)
    {
        deviceNames.add (deviceName);
        index = deviceNames.size() - 1;
    }

    lastDevice = index;
    return index;
}

void SessionCapture::add (const juce::MidiMessage& message, const juce::String& deviceName)
{
    Entry entry { message, deviceIndexOf (deviceName) };

    if (entries.size() < limit)
    {
        entries.push_back (std::move (entry));
        ++count;
        return;
    }

    // By copy: the framework's move assignment of a MidiMessage does not free the bytes of a
    // long message (a SysEx) it replaces, so a full capture would leak every SysEx it drops.
    entries[first] = entry;
    first = (first + 1) % limit;
    ++dropped;
}

void SessionCapture::clear()
{
    std::vector<Entry>().swap (entries);
    first = 0;
    count = 0;
    dropped = 0;
    deviceNames.clear();
    lastDevice = -1;
}

void SessionCapture::forEach (const std::function<void (const juce::MidiMessage&, int)>& visit) const
{
    for (size_t i = 0; i < count; ++i)
    {
        const auto& entry = entries[(first + i) % entries.size()];
        visit (entry.message, entry.device);
    }
}

size_t SessionCapture::getMemoryUsage() const noexcept
{
    auto bytes = entries.capacity() * sizeof (Entry);

    // A message longer than its inline space (SysEx) holds its bytes on the heap.
    for (const auto& entry : entries)
        if (entry.message.getRawDataSize() > static_cast<int> (sizeof (void*)))
            bytes += static_cast<size_t> (entry.message.getRawDataSize());

    return bytes;
}
} // namespace Corvane
