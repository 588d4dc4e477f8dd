/*
 * Checks and repairs a data file that holds JSON documents written one after another, the last of
 * which may be unfinished when a run stopped. repair locates the last document, then tries in
 * turn: accept it whole (moving any trailing bytes aside), close it where it stopped between
 * events, cut it back to its last whole event or its header and close it, or move it aside
 * entirely. Bytes to be removed are first written whole to a dated ".damaged-" side file, and only
 * then is the file truncated. isJsonDocument is a strict validator that tests each candidate cut
 * with documentClosing appended, and the outcome tells which path was taken.
 */
#include "services/MidiDataFileRepair.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace Corvane
{
// Ends the event list, adds an empty "insights" array and closes the root object; its leading line
// break lets it follow a '[' or an event's closing brace directly.
const char* const MidiDataFileRepair::documentClosing = "\n  ],\n  \"insights\": []\n}";

namespace
{
// Every document the writer makes starts with this, at the start of a line; event texts never
// hold a raw line break, so it cannot appear inside one.
constexpr std::string_view documentStart = "{\n  \"midi_events\": [\n";
// The text the event writer ends each event object with, used to find where the last whole event
// stops.
constexpr std::string_view eventEnd = "\n    }";

bool isBlank (std::string_view text)
{
    return text.find_first_not_of (" \t\r\n") == std::string_view::npos;
}

// The name is dated to the second and then made unique by getNonexistentSibling, so two repairs
// within one second do not overwrite each other's side file.
juce::File sideFile (const juce::File& file)
{
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    return file.getSiblingFile (file.getFileNameWithoutExtension() + ".damaged-" + stamp + file.getFileExtension()).getNonexistentSibling();
}
/** Where the first top-level value of text ends (just after its closing brace), honouring
    strings and escapes; npos when it does not end. */
size_t endOfFirstValue (std::string_view text)
{
    // depth counts braces and brackets outside strings; "{\"a\":[1]} x" returns 9, just after the
    // closing brace.
    int depth = 0;
    bool inString = false, escaped = false, started = false;

    for (size_t i = 0; i < text.size(); ++i)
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
        {
            inString = true;
        }
        else if (c == '{' || c == '[')
        {
            ++depth;
            started = true;
        }
        else if ((c == '}' || c == ']') && --depth <= 0)
        {
            // A closer before any opener drives depth to -1 and gives npos rather than an end.
            return depth == 0 && started ? i + 1 : std::string_view::npos;
        }
    }

    return std::string_view::npos;
}

/** Writes bytes to a new file and checks that every one of them arrived; a partial file is
    removed again. */
bool writeWhole (const juce::File& target, std::string_view bytes)
{
    bool ok = false;
    {
        // The stream lives in its own block so it is closed before the size check below reads the
        // file.
        juce::FileOutputStream out (target);
        ok = out.openedOk() && out.write (bytes.data(), bytes.size());
        if (ok)
        {
            out.flush();
            ok = out.getStatus().wasOk();
        }
    }

    // The length on disk must match exactly; a short or failed write leaves no partial side file
    // behind.
    ok = ok && target.getSize() == static_cast<juce::int64> (bytes.size());
    if (! ok)
        target.deleteFile();
    return ok;
}
} // namespace

bool MidiDataFileRepair::isJsonDocument (const char* text, size_t size)
{
    // A pushdown reader: one stack entry per open object or array, no recursion.
    enum class Expect
    {
        value, // a value (or, after '[', the closing ']')
        key, // a key string (or, after '{', the closing '}')
        colon,
        commaOrEnd
    };

    // One entry, '{' or '[', per open container; its top decides which closer is allowed and
    // whether a key or a value follows a comma.
    std::vector<char> open;
    auto expect = Expect::value;
    // Set only right after an opener, so "[]" and "{}" pass while "[1,]" and "{\"a\":1,}" are
    // refused.
    bool firstInContainer = false;
    bool done = false;
    size_t i = 0;

    const auto skipSpace = [&]
    {
        while (i < size && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
            ++i;
    };

    const auto readString = [&]() -> bool
    {
        ++i; // the opening quote
        while (i < size)
        {
            const auto c = static_cast<unsigned char> (text[i]);
            if (c == '"')
            {
                ++i;
                return true;
            }
            // Raw control characters below 0x20 are not allowed inside a string.
            if (c < 0x20)
                return false;
            if (c == '\\')
            {
                if (++i >= size)
                    return false;
                const auto e = text[i];
                if (e == 'u')
                {
                    // Checks the four characters after 'u' are hex digits; i then skips three of
                    // them and the shared step below passes the fourth.
                    for (int k = 1; k <= 4; ++k)
                        if (i + static_cast<size_t> (k) >= size || juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (text[i + static_cast<size_t> (k)])) < 0)
                            return false;
                    i += 4;
                }
                else if (std::strchr ("\"\\/bfnrt", e) == nullptr || e == 0)
                {
                    return false;
                }
            }
            ++i;
        }
        return false;
    };

    const auto readNumber = [&]() -> bool
    {
        const auto digits = [&]
        {
            const auto start = i;
            while (i < size && text[i] >= '0' && text[i] <= '9')
                ++i;
            return i - start;
        };

        // Follows the JSON number grammar: "01" reads only "0" and then fails on '1', and "-",
        // "1." and "1e" are refused.
        if (i < size && text[i] == '-')
            ++i;
        if (i < size && text[i] == '0')
            ++i;
        else if (digits() == 0)
            return false;
        if (i < size && text[i] == '.')
        {
            ++i;
            if (digits() == 0)
                return false;
        }
        if (i < size && (text[i] == 'e' || text[i] == 'E'))
        {
            ++i;
            if (i < size && (text[i] == '+' || text[i] == '-'))
                ++i;
            if (digits() == 0)
                return false;
        }
        return true;
    };

    // After a whole value: the container goes on, or the document is done.
    const auto valueDone = [&]
    {
        if (open.empty())
            done = true;
        else
            expect = Expect::commaOrEnd;
    };

    skipSpace();
    // The root must be an object; a top-level array or scalar is refused.
    if (i >= size || text[i] != '{')
        return false;

    while (! done)
    {
        skipSpace();
        if (i >= size)
            return false;

        const auto c = text[i];
        switch (expect)
        {
            case Expect::value:
                // A ']' counts only directly after '[', closing an empty array.
                if (c == ']' && firstInContainer && open.back() == '[')
                {
                    ++i;
                    open.pop_back();
                    firstInContainer = false;
                    valueDone();
                }
                else if (c == '{' || c == '[')
                {
                    ++i;
                    open.push_back (c);
                    expect = c == '{' ? Expect::key : Expect::value;
                    firstInContainer = true;
                }
                else
                {
                    firstInContainer = false;
                    if (c == '"')
                    {
                        if (! readString())
                            return false;
                    }
                    else if (c == '-' || (c >= '0' && c <= '9'))
                    {
                        if (! readNumber())
                            return false;
                    }
                    else
                    {
                        bool matched = false;
                        for (const std::string_view word : { "true", "false", "null" })
                        {
                            // Words match by prefix; "nullx" reads "null" and then fails on 'x'
                            // where a comma or closer is expected.
                            if (std::string_view (text + i, size - i).substr (0, word.size()) == word)
                            {
                                i += word.size();
                                matched = true;
                                break;
                            }
                        }
                        if (! matched)
                            return false;
                    }
                    valueDone();
                }
                break;

            case Expect::key:
                if (c == '}' && firstInContainer)
                {
                    ++i;
                    open.pop_back();
                    firstInContainer = false;
                    valueDone();
                }
                else if (c == '"')
                {
                    if (! readString())
                        return false;
                    firstInContainer = false;
                    expect = Expect::colon;
                }
                else
                {
                    return false;
                }
                break;

            case Expect::colon:
                if (c != ':')
                    return false;
                ++i;
                expect = Expect::value;
                // Clearing it here keeps `{"a": ]` from being accepted as an empty array's close.
                firstInContainer = false;
                break;

            case Expect::commaOrEnd:
                if (c == ',')
                {
                    ++i;
                    // After a comma an object expects its next key and an array its next value.
                    expect = open.back() == '{' ? Expect::key : Expect::value;
                    firstInContainer = false;
                }
                else if ((c == '}' && open.back() == '{') || (c == ']' && open.back() == '['))
                {
                    ++i;
                    open.pop_back();
                    valueDone();
                }
                else
                {
                    return false;
                }
                break;
        }
    }

    skipSpace();
    // Only white space may follow the root, so two documents in one range fail; repair therefore
    // validates one document's slice at a time.
    return i == size;
}

bool MidiDataFileRepair::endsWithCompleteDocument (const char* text, size_t size)
{
    // Only balance is checked, not syntax: "{}{}" is true, "{" and "}{" are false, as is text
    // ending inside a string.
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

    // A missing or empty file has nothing to repair.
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
    // A match counts only at the start, after a line break, or directly after a '}' where a
    // document followed the previous one's closing brace; others are skipped toward the front.
    while (lastStart != std::string_view::npos && lastStart > 0 && all[lastStart - 1] != '\n' && all[lastStart - 1] != '}')
        lastStart = lastStart == 0 ? std::string_view::npos : all.rfind (documentStart, lastStart - 1);

    // With no document start found, the whole file is treated as the last document.
    const auto from = lastStart == std::string_view::npos ? size_t { 0 } : lastStart;
    const auto last = all.substr (from);

    if (isBlank (last))
        return Outcome::intact;

    const auto cannotRepair = [&] (const juce::String& why)
    {
        report = "cannot repair " + file.getFullPathName() + ": " + why + "; the file was left as it was";
        return Outcome::failed;
    };

    // The bytes from start go to a new side file, whole, before the file itself is changed.
    juce::File side;
    // Writing the side file before the cut means the removed bytes survive even when the
    // truncation then fails.
    const auto moveToSide = [&] (size_t start) -> bool
    {
        side = sideFile (file);
        return writeWhole (side, all.substr (start));
    };
    const auto sideFailure = [&]
    {
        return cannotRepair ("the bytes to move aside could not be written to " + side.getFileName() + " (is the disk full?)");
    };

    // The file is cut after the last byte kept and, when asked, the closing appended.
    const auto cutAndClose = [&] (size_t keep, bool close) -> bool
    {
        juce::FileOutputStream out (file);
        // The stream is positioned at keep and truncated there, so everything after keep is gone
        // before the closing is written.
        if (! out.openedOk() || ! out.setPosition (static_cast<juce::int64> (keep)) || ! out.truncate().wasOk())
            return false;
        if (close)
            out.write (documentClosing, std::strlen (documentClosing));
        // A final line break makes the next document appended to the file start on a new line,
        // where the search above finds it.
        out.writeText ("\n", false, false, nullptr);
        out.flush();
        return out.getStatus().wasOk();
    };

    // A whole last document: intact, unless bytes follow it.
    if (const auto end = endOfFirstValue (last); end != std::string_view::npos && isJsonDocument (last.data(), end))
    {
        if (isBlank (last.substr (end)))
            return Outcome::intact;

        // Trailing bytes go to the side file and the file is cut at the document's end without a
        // closing, since it is already closed.
        if (! moveToSide (from + end))
            return sideFailure();
        if (! cutAndClose (from + end, false))
            return cannotRepair ("it could not be cut after its last record (a copy of the bytes after it is in " + side.getFileName() + ")");

        report = file.getFileName() + ": bytes after the last complete record were moved to " + side.getFileName();
        return Outcome::movedTail;
    }

    // The usual case: the run stopped between events (perhaps after the comma before the next
    // one), or before its first event.
    auto trimmed = last.substr (0, last.find_last_not_of (" \t\r\n") + 1);
    if (! trimmed.empty() && trimmed.back() == ',')
        trimmed = trimmed.substr (0, trimmed.find_last_not_of (" \t\r\n", trimmed.size() - 2) + 1);

    const auto closes = [&] (std::string_view kept)
    {
        const auto closed = std::string (kept) + documentClosing;
        return isJsonDocument (closed.data(), closed.size());
    };

    if (! trimmed.empty() && closes (trimmed))
    {
        // Nothing but white space and a comma is dropped here, so no side file is written.
        if (! cutAndClose (from + trimmed.size(), true))
            return cannotRepair ("it could not be written");

        report = file.getFileName() + ": the record of an earlier run was left unfinished (the program did not end normally); it was closed";
        return Outcome::closed;
    }

    // Cut inside an event: keep the events before it (or only the header when none is whole),
    // move the rest aside.
    std::vector<size_t> keeps;
    // The cut after the last whole event is tried first; the header alone is the fallback.
    if (const auto wholeEventsEnd = last.rfind (eventEnd); wholeEventsEnd != std::string_view::npos)
        keeps.push_back (wholeEventsEnd + eventEnd.size());
    if (last.substr (0, documentStart.size()) == documentStart)
        keeps.push_back (documentStart.size() - 1); // up to the '[' of the event list

    for (const auto keep : keeps)
    {
        // A cut that does not yield a valid document with the closing appended is passed over for
        // the next one.
        if (! closes (last.substr (0, keep)))
            continue;

        if (! moveToSide (from + keep))
            return sideFailure();
        if (! cutAndClose (from + keep, true))
            return cannotRepair ("it could not be closed after its last complete event (a copy of the rest is in " + side.getFileName() + ")");

        report = file.getFileName() + ": the record of an earlier run was cut off; it was closed after its last complete event and the rest was moved to "
                 + side.getFileName();
        return Outcome::closedAndMovedTail;
    }

    // Nothing to close: the whole unfinished document goes to the side file.
    if (! moveToSide (from))
        return sideFailure();

    {
        // Truncating at the document's start removes all of the last document and keeps the
        // earlier ones; when it began at byte 0 the file is left empty.
        juce::FileOutputStream out (file);
        if (! out.openedOk() || ! out.setPosition (static_cast<juce::int64> (from)) || ! out.truncate().wasOk())
            return cannotRepair ("it could not be cut before its last record (a copy of that record is in " + side.getFileName() + ")");
    }

    // The outcome says the last record is gone from the file and only its side copy remains.
    report = file.getFileName() + ": the last record could not be read; it was moved to " + side.getFileName();
    return Outcome::movedAside;
}
} // namespace Corvane
