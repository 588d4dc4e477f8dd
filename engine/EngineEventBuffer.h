#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

/** The event buffer behind the C handle: a single-producer, single-consumer ring of bytes
    holding whole events (header, data, name) back to back, wrapping at the end. */
struct MidiEventBuffer final
{
    explicit MidiEventBuffer (size_t capacityInBytes);

    bool write (const uint8_t* data, size_t numBytes, int64_t timestampMicros, const char* name);
    bool read (uint8_t* data, size_t* numBytes, int64_t* timestampMicros, char* name, size_t nameCapacity);

    size_t capacity() const noexcept { return storage.size(); }

    static constexpr size_t headerSize = 16;
    static constexpr size_t maxNameBytes = 255;

private:
    void copyIn (uint64_t position, const void* source, size_t count) noexcept;
    void copyOut (uint64_t position, void* destination, size_t count) const noexcept;

    std::vector<uint8_t> storage;

    // Monotonic byte counters; only the writer stores writePosition and only the reader
    // stores readPosition.
    alignas (64) std::atomic<uint64_t> writePosition { 0 };
    alignas (64) std::atomic<uint64_t> readPosition { 0 };
};
