/*
 * Looks up System Exclusive manufacturer names. The embedded table text is parsed once, on the
 * first lookup, into entries sorted by key, and find binary-searches them. readId packs the ID
 * bytes at the start of a message into the same key form the table uses, and idText turns a key
 * back into hex.
 */
#include "midi/MidiManufacturers.h"

#include <algorithm>

namespace Corvane
{
namespace
{
// Only exactly two hex digits pass, and the value must be below 0x80 because ID bytes are MIDI
// data bytes, so "80" fails.
bool readHexByte (const juce::String& token, juce::uint32& value)
{
    if (token.length() != 2 || ! token.containsOnly ("0123456789abcdefABCDEF"))
        return false;

    value = static_cast<juce::uint32> (token.getHexValue32());
    return value < 0x80;
}

const std::vector<MidiManufacturers::Entry>& table()
{
    // Built once, on the first call, as a function-local static; lines that fail to parse are
    // counted here and dropped.
    static const auto entries = []
    {
        int badLines = 0;
        return MidiManufacturers::parse (juce::String::fromUTF8 (MidiManufacturers::getTableText(),
                                         static_cast<int> (MidiManufacturers::getTableSize())),
        badLines);
    }();
    return entries;
}
} // namespace

int MidiManufacturers::readId (const juce::uint8* data, int size, juce::uint32& key) noexcept
{
    key = 0;
    if (data == nullptr || size < 1)
        return 0;

    // A nonzero first byte is a whole one-byte ID: 0x41 becomes key 0x410000 and takes one byte.
    if (data[0] != 0)
    {
        key = static_cast<juce::uint32> (data[0]) << 16;
        return 1;
    }

    if (size < 3)
        return 0;

    // For 00 20 29 the key is 0x002029; the top byte stays zero, which keeps one-byte and
    // three-byte keys apart.
    key = (static_cast<juce::uint32> (data[1]) << 8) | data[2];
    return 3;
}

const juce::String* MidiManufacturers::find (juce::uint32 key) noexcept
{
    const auto& entries = table();
    // lower_bound needs the entries sorted by key, which the stable sort in parse provides.
    const auto it = std::lower_bound (entries.begin(), entries.end(), key, [] (const Entry& e, juce::uint32 k)
    {
        return e.key < k;
    });
    return it != entries.end() && it->key == key ? &it->name : nullptr;
}

juce::String MidiManufacturers::idText (juce::uint32 key)
{
    const juce::uint8 bytes[] = { static_cast<juce::uint8> (key >> 16), static_cast<juce::uint8> (key >> 8), static_cast<juce::uint8> (key) };
    return bytes[0] != 0 ? juce::String::toHexString (bytes, 1).toUpperCase()
                         : juce::String::toHexString (bytes, 3).toUpperCase();
}

std::vector<MidiManufacturers::Entry> MidiManufacturers::parse (const juce::String& text, int& badLines)
{
    std::vector<Entry> entries;
    badLines = 0;

    for (const auto& rawLine : juce::StringArray::fromLines (text))
    {
        const auto line = rawLine.trimEnd();
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;

        // With no tab, indexOfChar gives -1, and the tab > 0 test below rejects the line.
        const auto tab = line.indexOfChar ('\t');
        const auto name = line.substring (tab + 1).trim();
        auto bytes = juce::StringArray::fromTokens (line.substring (0, tab), " ", "");
        bytes.removeEmptyStrings();

        juce::uint32 b[3] {};
        bool ok = tab > 0 && name.isNotEmpty() && (bytes.size() == 1 || bytes.size() == 3);
        for (int i = 0; ok && i < bytes.size(); ++i)
            ok = readHexByte (bytes[i], b[i]);

        // A one-byte ID is never 00 (it opens a three-byte one), and a three-byte one always is.
        if (ok && bytes.size() == 1)
            ok = b[0] != 0;
        else if (ok)
            ok = b[0] == 0;

        if (! ok)
        {
            ++badLines;
            continue;
        }

        entries.push_back ({ bytes.size() == 1 ? b[0] << 16 : (b[1] << 8) | b[2], name });
    }

    // Stable, so duplicate IDs keep their file order and find returns the first one listed.
    std::stable_sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
    {
        return a.key < b.key;
    });
    return entries;
}
} // namespace Corvane
