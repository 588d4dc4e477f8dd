/*
 * Turns replay scripts into commands, either from script text or from a Standard MIDI File. Text
 * is first checked as NUL-free, strictly valid UTF-8. It then takes one of two routes. parse and
 * parseBytes turn every line into a stored Command at once. readForPlaying keeps only the raw
 * bytes and the devices after checking every line; Cursor::next then parses the lines again, one
 * at a time, as they are played. A LineParser carries state from line to line: whether a timed
 * line was seen, the last time, and the device names met so far. Its fast path for plain
 * three-byte message lines falls back to the full parser on any doubt. fromMidiFile makes one
 * device per track with MIDI events and merges all events into one time line.
 */
#include "ReplayScript.h"

#include "StandardMidiFileReader.h"

#include <services/ExternalFileReader.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace Corvane
{
namespace
{
// A cursor over one trimmed line: each method moves p forward, so calls read tokens from left to
// right, and spaces here are space, tab and carriage return.
struct LineReader
{
    juce::String::CharPointerType p;

    void skipSpace()
    {
        while (*p == ' ' || *p == '\t' || *p == '\r')
            ++p;
    }

    // Skips spaces as a side effect, so after a false result p stands on the next token.
    bool atEnd()
    {
        skipSpace();
        return p.isEmpty();
    }

    // Returns an empty string at the end of the line; a quote inside a word is kept as part of the
    // word.
    juce::String word()
    {
        skipSpace();
        auto start = p;
        while (! p.isEmpty() && *p != ' ' && *p != '\t' && *p != '\r')
            ++p;
        return juce::String (start, p);
    }

    // Keeps inner spaces as they are: with "a  b \t" left, this gives "a  b".
    juce::String rest()
    {
        skipSpace();
        return juce::String (p).trimEnd();
    }

    /** Reads "..." with \" and \\ escapes; false when the quotes are not well formed. */
    bool quoted (juce::String& out)
    {
        skipSpace();
        if (*p != '"')
            return false;
        ++p;

        // Collected as UTF-8 bytes: appending character by character to a String copies it
        // each time, which made long names quadratic.
        juce::MemoryOutputStream result;
        while (! p.isEmpty())
        {
            auto c = *p;
            ++p;

            if (c == '"')
            {
                out = result.toUTF8();
                // The closing quote must end the token: "ab"c is refused rather than read as ab.
                return p.isEmpty() || *p == ' ' || *p == '\t' || *p == '\r';
            }

            if (c == '\\')
            {
                if (*p != '"' && *p != '\\')
                    return false;
                c = *p;
                ++p;
            }

            result.appendUTF8Char (c);
        }

        // The line ended before a closing quote.
        return false;
    }
};

// Digits only, with no sign; an empty token is not a number.
bool isNumber (const juce::String& token)
{
    return token.isNotEmpty() && token.containsOnly ("0123456789");
}

/** Reads a time in milliseconds; an error text when the token is a time that cannot be used. */
juce::String parseTime (const juce::String& token, juce::int64& out)
{
    if (token.startsWithChar ('-') && isNumber (token.substring (1)))
        return "time " + token + " is negative: times count milliseconds from the start";

    // Leading zeros do not make a number larger; only the digits after them are counted.
    const auto digits = token.trimCharactersAtStart ("0");
    // Digits are counted before their value is read, so an overlong token such as 30 digits cannot
    // overflow; "000123" is read as 123, and "0" trims to an empty string, which reads as 0.
    if (digits.length() > 9 || digits.getLargeIntValue() > ReplayScript::maximumTimeMs)
        return "time " + token + " is later than " + juce::String (ReplayScript::maximumTimeMs) + " ms (24 hours), the longest script";

    out = digits.getLargeIntValue();
    return {};
}

/** A text safe to print: control characters are shown as \xNN. */
juce::String printable (const juce::String& text)
{
    // Used by fail, so that error texts never carry raw control characters; a tab becomes \x09.
    juce::String result;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < 0x20 || c == 0x7F)
            result << "\\x" << juce::String::toHexString (static_cast<int> (c)).paddedLeft ('0', 2).toUpperCase();
        else
            result += juce::String::charToString (c);
    }
    return result;
}

bool parseHexByte (const juce::String& token, int& out)
{
    // One or two hex digits with no prefix: "7" gives 7 and "7F" gives 127, while "0x7F" and "100"
    // are refused.
    if (token.isEmpty() || token.length() > 2 || ! token.containsOnly ("0123456789abcdefABCDEF"))
        return false;
    out = token.getHexValue32();
    return true;
}

/** Checks that bytes are one complete message as an input delivers it; returns an error text
    or an empty string. */
juce::String checkMessage (const std::vector<juce::uint8>& bytes)
{
    if (bytes.empty())
        return "no MIDI bytes";

    const auto status = bytes.front();
    // 0 for a byte that cannot start a message, -1 for SysEx (any length), otherwise the fixed
    // length.
    const auto expected = ReplayScript::expectedMessageLength (status);

    if (expected == 0)
        return "0x" + juce::String::toHexString (static_cast<int> (status)).toUpperCase() + " is not a status byte that starts a message";

    for (size_t i = 1; i < bytes.size(); ++i)
    {
        // F7 is accepted only as the last byte of a SysEx; anywhere else a byte of 0x80 or more is
        // a status byte in the wrong place.
        const auto isSysExEnd = expected < 0 && i == bytes.size() - 1 && bytes[i] == 0xF7;
        if (bytes[i] >= 0x80 && ! isSysExEnd)
            return "byte " + juce::String (static_cast<int> (i + 1)) + " is not a data byte";
    }

    if (expected < 0)
    {
        // "F0 F7" is the shortest SysEx accepted.
        if (bytes.size() < 2 || bytes.back() != 0xF7)
            return "a SysEx message must end with F7";
        return {};
    }

    // For example "90 3C" fails here: status 0x90 needs 3 bytes and got 2.
    if (static_cast<int> (bytes.size()) != expected)
        return "status 0x" + juce::String::toHexString (static_cast<int> (status)).toUpperCase() + " needs "
               + juce::String (expected) + " bytes, got " + juce::String (static_cast<int> (bytes.size()));

    return {};
}
} // namespace

// Program change (Cx) and channel pressure (Dx) carry one data byte and other channel messages
// carry two, so 0x93 gives 3 and 0xC5 gives 2.
int ReplayScript::expectedMessageLength (juce::uint8 status) noexcept
{
    if (status < 0x80)
        return 0;

    if (status < 0xF0)
    {
        const auto kind = status & 0xF0;
        return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
    }

    switch (status)
    {
        // SysEx has no fixed length; the caller looks for its closing F7.
        case 0xF0: return -1;
        case 0xF1: return 2;
        case 0xF2: return 3;
        case 0xF3: return 2;
        // F7 only ends a SysEx, so it cannot start a message.
        case 0xF7: return 0;
        default: return 1; // F4, F5, F6 and the real-time bytes F8..FF
    }
}

namespace
{
/** Skips a byte-order mark and checks that the rest is text: no NUL byte and strict UTF-8,
    line by line. */
bool checkText (const char*& bytes, size_t& size, juce::String& error)
{
    // Editors on some systems start UTF-8 text with a byte-order mark; it is not a command.
    if (size >= 3 && std::memcmp (bytes, "\xEF\xBB\xBF", 3) == 0)
    {
        // bytes and size are passed by reference, so the caller continues from after the mark.
        bytes += 3;
        size -= 3;
    }

    const auto* unsignedBytes = reinterpret_cast<const unsigned char*> (bytes);
    int line = 1;
    size_t lineStart = 0;

    // Checked line by line, so that an error can name its line; lines are counted at each newline.
    for (size_t i = 0; i < size; ++i)
    {
        if (bytes[i] == '\0')
        {
            error = "line " + juce::String (line) + ": a NUL byte; a script is text";
            return false;
        }

        if (bytes[i] == '\n')
        {
            if (! ExternalFileReader::isStrictUtf8 (unsignedBytes + lineStart, i - lineStart))
            {
                error = "line " + juce::String (line) + ": not valid UTF-8 text";
                return false;
            }

            ++line;
            lineStart = i + 1;
        }
    }

    // The last line, which may have no newline after it.
    if (! ExternalFileReader::isStrictUtf8 (unsignedBytes + lineStart, size - lineStart))
    {
        error = "line " + juce::String (line) + ": not valid UTF-8 text";
        return false;
    }

    return true;
}

/** Empties a command that is read into again. By copy: the framework's move assignment of a
    MidiMessage does not free the bytes of a long message (a SysEx) that it replaces. */
void clear (ReplayScript::Command& command)
{
    // Built once and copied in each time.
    static const ReplayScript::Command empty;
    command = empty;
}

/** The end of the line that starts at start (a line ends at "\n", "\r\n" or "\r", as a
    String's lines do), and where the next one starts. */
size_t lineEnd (const char* bytes, size_t size, size_t start, size_t& next) noexcept
{
    // For "a\r\nb" with start 0, this returns 1 and sets next to 3, so "\r\n" counts as one line
    // break.
    for (auto i = start; i < size; ++i)
    {
        if (bytes[i] == '\n' || bytes[i] == '\r')
        {
            next = (bytes[i] == '\r' && i + 1 < size && bytes[i + 1] == '\n') ? i + 2 : i + 1;
            return i;
        }
    }

    // With no line break, the line runs to the end and next equals size, which ends the caller's
    // loop.
    next = size;
    return size;
}

/** Where the text of a script starts: after its byte-order mark, if it has one. */
size_t textStart (const juce::MemoryBlock& text) noexcept
{
    return text.getSize() >= 3 && std::memcmp (text.getData(), "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
}
} // namespace

// Hands the checked range, with any byte-order mark already skipped, to the full parser, which
// stores every command.
std::optional<ReplayScript> ReplayScript::parseBytes (const void* data, size_t size, juce::String& error)
{
    const auto* bytes = static_cast<const char*> (data);
    if (! checkText (bytes, size, error))
        return {};

    return parse (juce::String::fromUTF8 (bytes, static_cast<int> (size)), error);
}

// The commands vector stays empty, so a Cursor over this script re-reads the kept text instead.
std::optional<ReplayScript> ReplayScript::readForPlaying (juce::MemoryBlock bytes, juce::String& error)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();
    if (! checkText (data, size, error))
        return {};

    ReplayScript script;
    // A shared pointer to const bytes, so every copy of the script shares one block of text.
    script.text = std::make_shared<const juce::MemoryBlock> (std::move (bytes));

    // Every line is checked now; only the devices are kept.
    const auto* text = static_cast<const char*> (script.text->getData());
    const auto end = script.text->getSize();
    // One parser for all lines, so the order of times and the known device names carry from line
    // to line exactly as they will when the Cursor plays them.
    LineParser parser;
    Command command;
    Device device;
    int lineNumber = 0;

    // checkText moved only its local copy of the pointer, so the byte-order mark is skipped again
    // here.
    for (size_t start = textStart (*script.text), next = 0; start < end; start = next)
    {
        const auto stop = lineEnd (text, end, start, next);

        switch (parser.parse (text + start, text + stop, ++lineNumber, command, device, error))
        {
            case LineParser::Outcome::error: return {};
            case LineParser::Outcome::device: script.devices.push_back (device); break;
            case LineParser::Outcome::command:
            case LineParser::Outcome::nothing: break;
        }
    }

    return script;
}

bool ReplayScript::Cursor::next (Command& command)
{
    // Scripts built by parse or fromMidiFile hold their commands, and index counts commands.
    if (from.text == nullptr)
    {
        if (index >= from.commands.size())
            return false;
        command = from.commands[index++];
        return true;
    }

    const auto* text = static_cast<const char*> (from.text->getData());
    const auto end = from.text->getSize();
    // On the first call, index becomes a byte offset into the text, past any byte-order mark.
    if (lineNumber == 0)
        index = textStart (*from.text);

    Device device;
    juce::String error;

    while (index < end)
    {
        size_t next = 0;
        const auto stop = lineEnd (text, end, index, next);
        const auto* const line = text + index;
        // Moved on before parsing, so the next call resumes after this line even when it returns a
        // command.
        index = next;

        // The cursor's own parser meets the lines in the same order as readForPlaying's did, so it
        // builds the same state and the same commands.
        switch (parser.parse (line, text + stop, ++lineNumber, command, device, error))
        {
            case LineParser::Outcome::command: return true;
            case LineParser::Outcome::error: return false; // checked before: cannot happen
            // Device lines were kept in script.devices when the text was checked.
            case LineParser::Outcome::device:
            case LineParser::Outcome::nothing: break;
        }
    }

    return false;
}

std::optional<ReplayScript> ReplayScript::parse (const juce::String& text, juce::String& error)
{
    ReplayScript script;
    juce::StringArray lines;
    // addLines breaks at "\n", "\r\n" and "\r", the same breaks lineEnd finds.
    lines.addLines (text);

    LineParser parser;
    Command command;
    Device device;

    for (int index = 0; index < lines.size(); ++index)
    {
        switch (parser.parse (lines[index], index + 1, command, device, error))
        {
            case LineParser::Outcome::error: return {};
            case LineParser::Outcome::device: script.devices.push_back (device); break;
            // The moved-from command is refilled by copy from an empty one on the next command
            // line.
            case LineParser::Outcome::command: script.commands.push_back (std::move (command)); break;
            case LineParser::Outcome::nothing: break;
        }
    }

    return script;
}

ReplayScript::LineParser::Outcome ReplayScript::LineParser::parse (const char* begin, const char* end, int lineNumber, Command& command,
Device& device, juce::String& error)
{
    // The fast path either fills a command or returns false without an error, leaving the decision
    // and any error text to the full parser.
    if (parsePlainMessage (begin, end, lineNumber, command))
        return Outcome::command;

    return parse (juce::String::fromUTF8 (begin, static_cast<int> (end - begin)), lineNumber, command, device, error);
}

// Accepts only this form: a time, an already known device name in quotes, and one complete
// non-SysEx message of one to three hex bytes. On any other input, including leading spaces,
// comments and SysEx, it returns false and changes no state.
bool ReplayScript::LineParser::parsePlainMessage (const char* p, const char* end, int lineNumber, Command& command)
{
    const auto isSpace = [] (char c)
    {
        return c == ' ' || c == '\t' || c == '\r';
    };
    const auto hexValue = [] (char c)
    {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f'   ? c - 'a' + 10
                                                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                       : -1;
    };

    // The time: digits only, leading zeros allowed, within the longest script.
    juce::int64 time = 0;
    int digits = 0;
    if (p == end || *p < '0' || *p > '9')
        return false;
    for (; p != end && *p >= '0' && *p <= '9'; ++p)
    {
        time = time * 10 + (*p - '0');
        // Digits are counted from the first non-zero one, so "0000012" counts 2; at most 9 digits,
        // as parseTime allows.
        if (time != 0 && ++digits > 9)
            return false;
    }
    // A time earlier than the last line's is left to the full parser, which reports it.
    if (time > maximumTimeMs || (sawTimedLine && time < lastTime) || p == end || ! isSpace (*p))
        return false;

    // A device name already seen, in quotes without escapes.
    while (p != end && isSpace (*p))
        ++p;
    if (p == end || *p != '"')
        return false;
    const auto* const nameStart = ++p;
    while (p != end && *p != '"' && *p != '\\')
        ++p;
    // An empty name or one with an escape goes to the full parser.
    if (p == end || *p != '"' || p == nameStart)
        return false;
    const auto nameLength = static_cast<size_t> (p - nameStart);
    ++p;

    const juce::String* name = nullptr;
    // Names enter deviceNames only through the full parser's message lines, so a device's first
    // message always takes the slow path.
    for (const auto& known : deviceNames)
        if (known.getNumBytesAsUTF8() == nameLength && std::memcmp (known.toRawUTF8(), nameStart, nameLength) == 0)
            name = &known;
    // name points into deviceNames, so the command gets the stored name, as the full parser also
    // gives it.
    if (name == nullptr || p == end || ! isSpace (*p))
        return false;

    // One to three bytes of one or two hex digits each: a status byte and its data bytes.
    juce::uint8 bytes[3] = {};
    int count = 0;
    for (;;)
    {
        while (p != end && isSpace (*p))
            ++p;
        if (p == end)
            break;
        // A fourth byte means a longer message, for the full parser to judge.
        if (count == 3)
            return false;

        int value = 0, length = 0;
        for (; p != end && ! isSpace (*p); ++p, ++length)
        {
            const auto digit = hexValue (*p);
            // Three hex digits in one token make a byte the full parser must refuse.
            if (digit < 0 || length == 2)
                return false;
            value = value * 16 + digit;
        }
        bytes[count++] = static_cast<juce::uint8> (value);
    }

    // "90 3C 64" passes: status 0x90 expects 3 bytes and 3 were read, while a lone "90" fails
    // here.
    if (count == 0 || expectedMessageLength (bytes[0]) != count)
        return false;
    for (int i = 1; i < count; ++i)
        if (bytes[i] >= 0x80)
            return false;

    // State changes only now that the whole line is accepted.
    sawTimedLine = true;
    lastTime = time;
    clear (command);
    command.kind = Command::Kind::message;
    command.lineNumber = lineNumber;
    command.timeMs = time;
    command.deviceName = *name;
    // Cast to a const reference so that copy assignment is used, as clear explains; the time stamp
    // is in seconds, so 1500 ms gives 1.5.
    command.message = static_cast<const juce::MidiMessage&> (juce::MidiMessage (bytes, count, static_cast<double> (time) / 1000.0));
    return true;
}

ReplayScript::LineParser::Outcome ReplayScript::LineParser::parse (const juce::String& rawLine, int lineNumber, Command& command, Device& device,
juce::String& error)
{
    const auto fail = [&] (const juce::String& why)
    {
        error = "line " + juce::String (lineNumber) + ": " + printable (why);
        return Outcome::error;
    };

    // Lines are trimmed, so indentation is allowed and a comment is any line whose first visible
    // character is '#'.
    const auto line = rawLine.trim();
    if (line.isEmpty() || line.startsWithChar ('#'))
        return Outcome::nothing;

    LineReader reader { line.getCharPointer() };
    const auto first = reader.word();

    if (first == "device")
    {
        // Devices must all be known before playing starts.
        if (sawTimedLine)
            return fail ("devices must be declared before the first timed line");

        device = {};
        if (! reader.quoted (device.name))
            return fail ("expected a quoted device name");

        // The identifier is the rest of the line and may hold spaces.
        device.identifier = reader.rest();
        if (device.identifier.isEmpty())
            return fail ("expected a device identifier");

        return Outcome::device;
    }

    // Emptied first, so that no field from the previous command is left behind; lineNumber is what
    // the player prints with a failed window command.
    clear (command);
    command.lineNumber = lineNumber;

    // "-5" passes this test so that parseTime can report that it is negative.
    if (! isNumber (first) && ! (first.startsWithChar ('-') && isNumber (first.substring (1))))
        return fail ("unknown command '" + first + "'");

    if (const auto problem = parseTime (first, command.timeMs); problem.isNotEmpty())
        return fail (problem);

    // Equal times are allowed: 100 then 100 passes, 100 then 99 fails.
    if (sawTimedLine && command.timeMs < lastTime)
        return fail ("time " + juce::String (command.timeMs) + " is earlier than the line before (" + juce::String (lastTime) + ")");

    sawTimedLine = true;
    lastTime = command.timeMs;

    reader.skipSpace();
    // A quote after the time makes this a message line; anything else is a verb.
    if (*reader.p == '"')
    {
        if (! reader.quoted (command.deviceName))
            return fail ("malformed quoted device name");

        // A real input hands on the same name string with every message.
        const auto known = std::find (deviceNames.begin(), deviceNames.end(), command.deviceName);
        if (known != deviceNames.end())
            command.deviceName = *known;
        else
            deviceNames.push_back (command.deviceName);

        std::vector<juce::uint8> bytes;
        while (! reader.atEnd())
        {
            const auto token = reader.word();
            int value = 0;
            if (! parseHexByte (token, value))
                return fail ("'" + token + "' is not a hex byte");
            bytes.push_back (static_cast<juce::uint8> (value));
        }

        // checkMessage accepts any length of SysEx, which the fast path never takes.
        const auto problem = checkMessage (bytes);
        if (problem.isNotEmpty())
            return fail (problem);

        command.kind = ReplayScript::Command::Kind::message;
        // By copy: the framework's move assignment would not free a long message it replaces.
        command.message = static_cast<const juce::MidiMessage&> (
        juce::MidiMessage (bytes.data(), static_cast<int> (bytes.size()), static_cast<double> (command.timeMs) / 1000.0));
    }
    else
    {
        const auto verb = reader.word();

        // For snapshot out.png "Settings", the rest ends with a quote, the first quote is at index
        // 8, and the command gets the file "out.png" and the title "Settings".
        if (verb == "snapshot")
        {
            command.kind = ReplayScript::Command::Kind::snapshot;
            command.argument = reader.rest();
            if (command.argument.isEmpty())
                return fail ("snapshot needs a file name");

            // A quoted window title may follow the file name.
            if (command.argument.endsWithChar ('"'))
            {
                const auto titleStart = command.argument.indexOfChar ('"');
                LineReader titleReader { command.argument.getCharPointer() + titleStart };
                // titleStart of 0 means the rest is a single quoted text, which leaves no file
                // name.
                if (titleStart <= 0 || ! titleReader.quoted (command.windowTitle) || ! titleReader.atEnd())
                    return fail ("snapshot needs a file name and, optionally, a quoted window title");
                command.argument = command.argument.substring (0, titleStart).trimEnd();
                if (command.argument.isEmpty() || command.windowTitle.isEmpty())
                    return fail ("snapshot needs a file name and, optionally, a quoted window title");
            }
        }
        else if (verb == "click" || verb == "set")
        {
            // Both the window title and the control name must be quoted and must not be empty.
            if (! reader.quoted (command.windowTitle) || command.windowTitle.isEmpty())
                return fail (verb + " needs a quoted window title");
            if (! reader.quoted (command.controlName) || command.controlName.isEmpty())
                return fail (verb + " needs a quoted control name after the window title");

            if (verb == "click")
            {
                command.kind = ReplayScript::Command::Kind::click;
                if (! reader.atEnd())
                {
                    const auto n = reader.word();
                    // From 1 to 9999, with nothing after it.
                    if (n.isEmpty() || ! n.containsOnly ("0123456789") || n.length() > 4 || n.getIntValue() < 1 || ! reader.atEnd())
                        return fail ("click takes an optional position from 1 after the control name");
                    command.occurrence = n.getIntValue();
                }
            }
            else
            {
                command.kind = ReplayScript::Command::Kind::set;
                reader.skipSpace();

                // A combo box item may hold spaces: such a value is quoted.
                if (*reader.p == '"')
                {
                    // A quoted value must be the whole rest of the line.
                    if (! reader.quoted (command.argument) || ! reader.atEnd())
                        return fail ("set needs one value after the control name");
                }
                else
                {
                    // Unquoted, the rest of the line is taken as it stands, inner spaces included.
                    command.argument = reader.rest();
                }

                if (command.argument.isEmpty())
                    return fail ("set needs a value after the control name");
            }
        }
        else if (verb == "menu")
        {
            const auto id = reader.word();
            // At most 9 digits, so the value stays below 1,000,000,000 and fits in an int; whether
            // the id names a menu command is checked only when it is played.
            if (id.isEmpty() || ! id.containsOnly ("0123456789") || id.length() > 9)
                return fail ("menu needs one numeric command id");

            // A file after the id answers the dialog the command opens: quoted, or one word.
            if (! reader.atEnd())
            {
                auto file = reader.rest();
                // A quoted name may hold spaces; an unquoted one must be a single word.
                if (file.startsWithChar ('"'))
                {
                    LineReader quotedFile { file.getCharPointer() };
                    if (! quotedFile.quoted (command.argument) || ! quotedFile.atEnd())
                        return fail ("menu: the file name's quotes are not closed");
                }
                else if (file.containsAnyOf (" \t"))
                {
                    return fail ("menu: a file name with spaces must be quoted");
                }
                else
                {
                    command.argument = file;
                }
            }

            command.kind = ReplayScript::Command::Kind::menu;
            command.menuId = id.getIntValue();
        }
        else if (verb == "close")
        {
            if (! reader.atEnd())
                return fail ("close takes nothing after it");
            command.kind = ReplayScript::Command::Kind::close;
        }
        else if (verb == "channel")
        {
            if (! reader.quoted (command.deviceName))
                return fail ("channel needs a quoted device name");

            const auto number = reader.word();
            const auto state = reader.word();
            // The number is stored in menuId, and the player presses button menuId - 1, so channel
            // 1 is button 0.
            if (! number.containsOnly ("0123456789") || number.isEmpty() || number.length() > 2
                || number.getIntValue() < 1 || number.getIntValue() > 16)
                return fail ("channel needs a channel number from 1 to 16");
            if ((state != "on" && state != "off") || ! reader.atEnd())
                return fail ("channel needs on or off after the channel number");

            command.kind = ReplayScript::Command::Kind::channel;
            command.menuId = number.getIntValue();
            command.enable = state == "on";
        }
        else if (verb == "position")
        {
            if (! reader.quoted (command.deviceName))
                return fail ("position needs a quoted device name");

            // Read in the order anchorX, anchorY, flowX, flowY, which is the order of the player's
            // sliders.
            for (auto& value : command.position)
            {
                const auto token = reader.word();
                const auto number = ExternalFileReader::readNumber (token);
                if (token.isEmpty() || ! number)
                    return fail ("position needs anchorX anchorY flowX flowY as numbers");
                value = static_cast<float> (*number);
            }

            if (! reader.atEnd())
                return fail ("position needs anchorX anchorY flowX flowY as numbers");

            command.kind = ReplayScript::Command::Kind::position;
        }
        else
        {
            return fail ("unknown command '" + verb + "'");
        }
    }

    return Outcome::command;
}

bool ReplayScript::isMidiFile (const void* data, size_t size) noexcept
{
    // Every Standard MIDI File starts with its header chunk, "MThd".
    return size >= 4 && std::memcmp (data, "MThd", 4) == 0;
}

std::optional<ReplayScript> ReplayScript::fromMidiFile (const void* data, size_t size, double speed, juce::String& error)
{
    // A speed of 0 puts every event at time 0; NaN and infinities fail the isfinite test.
    if (speed < 0.0 || ! std::isfinite (speed))
    {
        error = "the speed must be 0 or more";
        return std::nullopt;
    }

    // Corvane's own reader: exactly the events in the file (none added), and a malformed file
    // refused with the place of its problem.
    juce::String problem;
    const auto file = StandardMidiFileReader::read (data, size, problem);
    if (! file)
    {
        error = "not a valid Standard MIDI File: " + problem;
        return std::nullopt;
    }

    ReplayScript script;
    std::set<juce::String> names;
    std::vector<juce::uint64> ticks; // beside the commands, for the one time line

    for (size_t t = 0; t < file->tracks.size(); ++t)
    {
        const auto& track = file->tracks[t];
        juce::String name;
        bool hasTraffic = false;

        for (const auto& event : track.events)
        {
            // Meta type 3 is a track name; only the first one found is used, and text that is not
            // valid UTF-8 is still read by createStringFromData.
            if (event.metaType == 0x03 && name.isEmpty())
            {
                const auto* text = reinterpret_cast<const char*> (event.bytes.data());
                const auto length = static_cast<int> (event.bytes.size());
                name = (juce::CharPointer_UTF8::isValidString (text, length) ? juce::String::fromUTF8 (text, length)
                                                                             : juce::String::createStringFromData (text, length))
                       .trim();
            }
            // A negative metaType marks an event that is not a meta event; a track holding only
            // meta events gets no device.
            hasTraffic |= event.metaType < 0;
        }

        if (! hasTraffic)
            continue;

        // The second track (t = 1) gets the name "Track 2".
        if (name.isEmpty())
            name = "Track " + juce::String (static_cast<juce::int64> (t + 1));

        // Two tracks of one name stay two devices.
        auto unique = name;
        // Three tracks named "Lead" become "Lead", "Lead (2)" and "Lead (3)".
        for (int n = 2; names.count (unique) != 0; ++n)
            unique = name + " (" + juce::String (n) + ")";
        names.insert (unique);
        script.devices.push_back ({ unique, "midi-track-" + juce::String (static_cast<juce::int64> (t + 1)) });

        for (const auto& event : track.events)
        {
            if (event.metaType >= 0)
                continue;

            Command command;
            command.kind = Command::Kind::message;
            command.deviceName = unique;
            command.message = juce::MidiMessage (event.bytes.data(), static_cast<int> (event.bytes.size()), 0.0);
            // Numbered in reading order, across all tracks.
            command.lineNumber = static_cast<int> (ticks.size()) + 1; // its place in the file's order
            // The sort reads each command's tick through this index into ticks.
            command.timeMs = static_cast<juce::int64> (ticks.size()); // until sorted: the index of its tick
            ticks.push_back (event.tick);
            script.commands.push_back (std::move (command));
        }
    }

    if (script.commands.empty())
    {
        error = "the file has no MIDI events to play (" + juce::String (static_cast<juce::int64> (file->tracks.size()))
                + " tracks, only meta events or none)";
        return std::nullopt;
    }

    // One time line in the file's order: by tick, and by track within the same tick (a stable
    // sort keeps the order of each track's own events). Then the tempo map and the speed apply.
    std::stable_sort (script.commands.begin(), script.commands.end(), [&ticks] (const Command& a, const Command& b)
    {
        return ticks[static_cast<size_t> (a.timeMs)] < ticks[static_cast<size_t> (b.timeMs)];
    });

    for (auto& command : script.commands)
    {
        // ticksToSeconds applies the file's tempo map; an event at 3 s played at speed 2 comes at
        // 1.5 s, or 1500 ms.
        const auto fileSeconds = file->ticksToSeconds (ticks[static_cast<size_t> (command.timeMs)]);
        const auto seconds = speed > 0.0 ? fileSeconds / speed : 0.0;
        // Written as a negated test so that a NaN also fails.
        if (! (seconds * 1000.0 <= static_cast<double> (maximumTimeMs)))
        {
            error = "the file plays longer than 24 hours at this speed";
            return std::nullopt;
        }

        // timeMs is rounded down, while the time stamp keeps the exact seconds that the player
        // uses to time each message.
        command.timeMs = static_cast<juce::int64> (std::floor (seconds * 1000.0));
        command.message.setTimeStamp (seconds);
    }

    return script;
}
} // namespace Corvane
