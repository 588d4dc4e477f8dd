#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Corvane
{
/** Names of System Exclusive manufacturer IDs, from the table in src/midi/data/MidiManufacturers.tsv
    that the build embeds. An ID is one byte (01..7F) or three bytes starting with 00. */
class MidiManufacturers final
{
public:
    struct Entry
    {
        juce::uint32 key = 0; // the ID's bytes in three bytes: 41 is 0x410000, 00 20 29 is 0x002029
        juce::String name;
    };

    /** The ID at the start of a System Exclusive message's data (the bytes after F0): its
        key and how many bytes it takes, or 0 bytes when the data is too short to hold one. */
    static int readId (const juce::uint8* data, int size, juce::uint32& key) noexcept;

    /** The manufacturer's name, or nullptr when the table does not know the ID. */
    static const juce::String* find (juce::uint32 key) noexcept;

    /** The ID's bytes in hex: "41", "00 20 29". */
    static juce::String idText (juce::uint32 key);

    /** Reads table text: one "ID<tab>Name" per line, the ID's bytes in hex separated by
        spaces; empty lines and lines starting with '#' are skipped. Counts the lines it could
        not read in badLines. Sorted by key. */
    static std::vector<Entry> parse (const juce::String& text, int& badLines);

    /** The embedded table as it is in the project (generated into the build folder). */
    static const char* getTableText() noexcept;
    static size_t getTableSize() noexcept;
};
} // namespace Corvane
