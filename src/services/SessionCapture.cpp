#include "services/SessionCapture.h"

namespace Corvane
{
SessionCapture::SessionCapture (size_t capacity, size_t byteCapacity)
    : limit (juce::jmax<size_t> (1, capacity))
    , byteLimit (byteCapacity)
{
}

size_t SessionCapture::longBytesOf (const juce::MidiMessage& message) noexcept
{
    const auto size = static_cast<size_t> (message.getRawDataSize());
    return size > sizeof (void*) ? size : 0;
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
    const auto bytes = longBytesOf (message);
    while (count > 0 && (count == limit || longBytes + bytes > byteLimit))
        dropOldest();

    Entry entry { message, deviceIndexOf (deviceName) };
    longBytes += bytes;

    // The kept entries run from first to the end while the vector grows, round its end after.
    if (entries.size() < limit && first + count == entries.size())
    {
        entries.push_back (std::move (entry));
        ++count;
        return;
    }

    // By copy: the framework's move assignment of a MidiMessage does not free the bytes of a
    // long message (a SysEx) it replaces.
    entries[(first + count) % entries.size()] = entry;
    ++count;
}

void SessionCapture::dropOldest()
{
    // Emptied by copy, for the same reason: the dropped SysEx's bytes are freed now.
    static const juce::MidiMessage empty;
    auto& oldest = entries[first];
    longBytes -= longBytesOf (oldest.message);
    oldest.message = empty;
    first = (first + 1) % entries.size();
    --count;
    ++dropped;

    // Empty, a capture still growing starts again from the front, so that it can grow on.
    if (count == 0 && entries.size() < limit)
    {
        entries.clear();
        first = 0;
    }
}

void SessionCapture::clear()
{
    std::vector<Entry>().swap (entries);
    first = 0;
    count = 0;
    longBytes = 0;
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
    return entries.capacity() * sizeof (Entry) + longBytes;
}
} // namespace Corvane
