#include "services/MidiDataFileRepair.h"

#include <cstring>
#include <string_view>

namespace Corvane
{
const char* const MidiDataFileRepair::documentClosing = "\n  ],\n  \"insights\": []\n}";

namespace
{
// Every document the writer makes starts with this, at the start of a line; event texts never
// hold a raw line break, so it cannot appear inside one.
constexpr std::string_view documentStart = "{\n  \"midi_events\": [\n";
constexpr std::string_view eventEnd = "\n    }";

bool isBlank (std::string_view text)
{
    return text.find_first_not_of (" \t\r\n") == std::string_view::npos;
}

bool parsesAsJson (const std::string& text)
{
    juce::var result;
    return juce::JSON::parse (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())), result).wasOk() && result.isObject();
}

juce::File sideFile (const juce::File& file)
{
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    return file.getSiblingFile (file.getFileNameWithoutExtension() + ".damaged-" + stamp + file.getFileExtension()).getNonexistentSibling();
}
} // namespace

bool MidiDataFileRepair::endsWithCompleteDocument (const char* text, size_t size)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;

    for (size_t i = 0; i < size; ++i)
    {
        const auto c = text[i];

        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }

        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
            ++depth;
        else if (c == '}' || c == ']')
            --depth;

        if (depth < 0)
            return false;
    }

    return depth == 0 && ! inString;
}

MidiDataFileRepair::Outcome MidiDataFileRepair::repair (const juce::File& file, juce::String& report)
{
    report.clear();

    if (! file.existsAsFile() || file.getSize() == 0)
        return Outcome::intact;

    juce::MemoryBlock block;
    if (! file.loadFileAsData (block))
    {
        report = "cannot read " + file.getFullPathName();
        return Outcome::failed;
    }

    const std::string_view all (static_cast<const char*> (block.getData()), block.getSize());
    auto lastStart = all.rfind (documentStart);
    while (lastStart != std::string_view::npos && lastStart > 0 && all[lastStart - 1] != '\n' && all[lastStart - 1] != '}')
        lastStart = lastStart == 0 ? std::string_view::npos : all.rfind (documentStart, lastStart - 1);

    const auto from = lastStart == std::string_view::npos ? size_t { 0 } : lastStart;
    const auto last = all.substr (from);

    if (isBlank (last) || endsWithCompleteDocument (last.data(), last.size()))
        return Outcome::intact;

    const auto appendClosing = [&] (size_t keep) -> bool
    {
        // The file is cut after the last byte kept and the closing appended.
        juce::FileOutputStream out (file);
        if (! out.openedOk())
            return false;

        out.setPosition (static_cast<juce::int64> (keep));
        out.truncate();
        out.write (documentClosing, std::strlen (documentClosing));
        out.writeText ("\n", false, false, nullptr);
        out.flush();
        return out.getStatus().wasOk();
    };

    const auto moveToSide = [&] (size_t start) -> juce::File
    {
        const auto side = sideFile (file);
        const auto tail = all.substr (start);
        return side.replaceWithData (tail.data(), tail.size()) ? side : juce::File();
    };

    // The usual case: the run stopped between events, or before its first one.
    const auto trimmedEnd = last.find_last_not_of (" \t\r\n");
    if (trimmedEnd != std::string_view::npos && parsesAsJson (std::string (last.substr (0, trimmedEnd + 1)) + documentClosing))
    {
        if (! appendClosing (from + trimmedEnd + 1))
        {
            report = "cannot repair " + file.getFullPathName();
            return Outcome::failed;
        }

        report = file.getFileName() + ": the record of an earlier run was left unfinished (the program did not end normally); it was closed";
        return Outcome::closed;
    }

    // Cut inside an event: keep the events before it, move the rest aside.
    if (const auto wholeEventsEnd = last.rfind (eventEnd); wholeEventsEnd != std::string_view::npos)
    {
        const auto keep = wholeEventsEnd + eventEnd.size();

        if (parsesAsJson (std::string (last.substr (0, keep)) + documentClosing))
        {
            const auto side = moveToSide (from + keep);
            if (side == juce::File() || ! appendClosing (from + keep))
            {
                report = "cannot repair " + file.getFullPathName();
                return Outcome::failed;
            }

            report = file.getFileName() + ": the record of an earlier run was cut off; it was closed after its last complete event and the rest was moved to "
                     + side.getFileName();
            return Outcome::closedAndMovedTail;
        }
    }

    // Nothing to close: the whole unfinished document goes to the side file.
    const auto side = moveToSide (from);
    if (side == juce::File())
    {
        report = "cannot repair " + file.getFullPathName();
        return Outcome::failed;
    }

    juce::FileOutputStream out (file);
    if (! out.openedOk())
    {
        report = "cannot repair " + file.getFullPathName();
        return Outcome::failed;
    }

    out.setPosition (static_cast<juce::int64> (from));
    out.truncate();
    report = file.getFileName() + ": the last record could not be read; it was moved to " + side.getFileName();
    return Outcome::movedAside;
}
} // namespace Corvane
