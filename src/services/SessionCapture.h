#pragma once

#include "midi/MidiEvent.h"

#include <functional>
#include <vector>

namespace Corvane
{
/** The accepted messages of a session, in order, each with its device and time stamp, for
    saving as a MIDI file, a replay script or a SysEx file. Bounded in messages and in the bytes
    of long messages (SysEx): when either is full, the oldest messages make room for the
    newest, which is always kept. Message thread only. */
class SessionCapture final
{
public:
    static constexpr size_t defaultCapacity = 1000000;
    static constexpr size_t defaultByteCapacity = 128 * 1024 * 1024;

    explicit SessionCapture (size_t capacity = defaultCapacity, size_t byteCapacity = defaultByteCapacity);

    /** The message keeps its time stamp (seconds). */
    void add (const MidiEvent& event) { add (event.message, event.device); }
    void add (const juce::MidiMessage& message, const juce::String& deviceName);
    void clear();

    size_t size() const noexcept { return count; }
    size_t capacity() const noexcept { return limit; }
    /** The bytes the long messages kept hold outside their entries. */
    size_t getLongBytes() const noexcept { return longBytes; }
    /** Messages that made room for newer ones since the last clear. */
    juce::uint64 getNumDropped() const noexcept { return dropped; }

    /** The time stamp of the oldest kept message, in seconds; 0 when there is none. */
    double getStartTime() const noexcept { return count > 0 ? entries[first].message.getTimeStamp() : 0.0; }

    /** Device names in the order they first appeared. */
    const juce::StringArray& getDeviceNames() const noexcept { return deviceNames; }

    /** Calls the function for every kept message, oldest first, with its device's index in
        getDeviceNames(). */
    void forEach (const std::function<void (const juce::MidiMessage&, int deviceIndex)>& visit) const;

    /** Bytes held, for reporting. */
    size_t getMemoryUsage() const noexcept;

private:
    struct Entry
    {
        juce::MidiMessage message;
        int device = 0;
    };

    int deviceIndexOf (const juce::String& deviceName);
    void dropOldest();
    /** What a message holds outside its entry: the bytes of a message too long to be kept inside. */
    static size_t longBytesOf (const juce::MidiMessage& message) noexcept;

    std::vector<Entry> entries;
    size_t limit;
    size_t byteLimit;
    size_t longBytes = 0;
    size_t first = 0;
    size_t count = 0;
    juce::uint64 dropped = 0;
    juce::StringArray deviceNames;
    int lastDevice = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SessionCapture)
};
} // namespace Corvane
