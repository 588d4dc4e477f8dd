/*
 * Stores each event in a byte ring as a 16-byte header, then the data, then the name, at positions
 * taken modulo the ring's size so any part may wrap. Each side advances only its own ever-growing
 * counter. Each side stores it with release only after copying, so the other side's acquire load
 * sees the bytes complete. An event goes in whole or not at all.
 */
#include "EngineEventBuffer.h"

#include <algorithm>
#include <cstring>

namespace
{
/** Length of the name cut to at most maxBytes without splitting a UTF-8 sequence. */
size_t truncatedNameLength (const char* name, size_t maxBytes) noexcept
{
    if (name == nullptr)
        return 0;

    size_t length = 0;
    while (length < maxBytes && name[length] != '\0')
        ++length;

    // The loop stopped at the limit with text left, so the cut may fall inside a character. A
    // continuation byte at the cut moves it back to that character's lead byte: with a two-byte
    // character at 254..255, length goes from 255 to 254.
    if (length == maxBytes && name[length] != '\0')
    {
        // Step back over continuation bytes so the cut lands on a character boundary.
        while (length > 0 && (static_cast<unsigned char> (name[length]) & 0xC0) == 0x80)
            --length;
    }

    return length;
}

struct EventHeader
{
    uint32_t dataSize;
    uint32_t nameSize;
    int64_t timestamp;
};

// Two 32-bit sizes and a 64-bit timestamp pack without padding, so a byte-for-byte copy of the
// struct is exactly headerSize bytes.
static_assert (sizeof (EventHeader) == MidiEventBuffer::headerSize, "header layout");
} // namespace

MidiEventBuffer::MidiEventBuffer (size_t capacityInBytes)
    : storage (capacityInBytes)
{
}

void MidiEventBuffer::copyIn (uint64_t position, const void* source, size_t count) noexcept
{
    const auto size = storage.size();
    const auto start = static_cast<size_t> (position % size);
    // Bytes up to the end of storage go first and the rest from index 0: with capacity 64,
    // position 60 and count 16, 4 bytes land at 60 and 12 at 0.
    const auto first = std::min (count, size - start);
    std::memcpy (storage.data() + start, source, first);
    std::memcpy (storage.data(), static_cast<const uint8_t*> (source) + first, count - first);
}

void MidiEventBuffer::copyOut (uint64_t position, void* destination, size_t count) const noexcept
{
    const auto size = storage.size();
    const auto start = static_cast<size_t> (position % size);
    const auto first = std::min (count, size - start);
    std::memcpy (destination, storage.data() + start, first);
    std::memcpy (static_cast<uint8_t*> (destination) + first, storage.data(), count - first);
}

// Producer side: called by one thread at a time.
bool MidiEventBuffer::write (const uint8_t* data, size_t numBytes, int64_t timestampMicros, const char* name)
{
    if (data == nullptr || numBytes == 0 || storage.empty() || numBytes > UINT32_MAX)
        return false;

    const auto nameBytes = truncatedNameLength (name, maxNameBytes);
    const auto needed = headerSize + numBytes + nameBytes;

    const auto head = writePosition.load (std::memory_order_relaxed);
    const auto tail = readPosition.load (std::memory_order_acquire);
    // Both counters only grow, so their unsigned difference is the bytes in use even after either
    // wraps.
    const auto used = static_cast<size_t> (head - tail);

    // A full ring refuses the event rather than overwriting unread ones.
    if (needed > storage.size() - used)
        return false;

    const EventHeader header { static_cast<uint32_t> (numBytes), static_cast<uint32_t> (nameBytes), timestampMicros };
    copyIn (head, &header, headerSize);
    copyIn (head + headerSize, data, numBytes);
    if (nameBytes > 0)
        copyIn (head + headerSize + numBytes, name, nameBytes);

    writePosition.store (head + needed, std::memory_order_release);
    return true;
}

// Consumer side: called by one thread at a time, possibly concurrently with write.
bool MidiEventBuffer::read (uint8_t* data, size_t* numBytes, int64_t* timestampMicros, char* name, size_t nameCapacity)
{
    if (numBytes == nullptr)
        return false;

    // The caller's area size is kept before *numBytes is cleared, so the null and empty returns
    // leave 0 there.
    const auto areaSize = *numBytes;
    *numBytes = 0;

    if (data == nullptr)
        return false;

    const auto tail = readPosition.load (std::memory_order_relaxed);
    const auto head = writePosition.load (std::memory_order_acquire);

    if (head == tail)
        return false;

    EventHeader header {};
    copyOut (tail, &header, headerSize);
    const auto eventSize = headerSize + header.dataSize + header.nameSize;

    // An event too big for the area is skipped by advancing past it. Its size is reported so the
    // caller learns what it would have needed.
    if (header.dataSize > areaSize)
    {
        readPosition.store (tail + eventSize, std::memory_order_release);
        *numBytes = header.dataSize;
        return false;
    }

    copyOut (tail + headerSize, data, header.dataSize);
    *numBytes = header.dataSize;

    if (timestampMicros != nullptr)
        *timestampMicros = header.timestamp;

    if (name != nullptr && nameCapacity > 0)
    {
        auto kept = std::min<size_t> (header.nameSize, nameCapacity - 1);
        copyOut (tail + headerSize + header.dataSize, name, kept);

        if (kept < header.nameSize)
            while (kept > 0 && (static_cast<unsigned char> (name[kept]) & 0xC0) == 0x80)
                --kept;

        name[kept] = '\0';
    }

    // Stored only after every copy, so the writer cannot reuse these bytes while they are still
    // being read.
    readPosition.store (tail + eventSize, std::memory_order_release);
    return true;
}
