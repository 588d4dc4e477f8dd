/*
 * Reads files that come from outside the program, and checks Corvane's XML and number texts before
 * using them. readRegularFile stats, opens and re-checks a path, so that only a regular file
 * within a size cap is read. parseXml rejects empty, oversized, non-UTF-8, too deeply nested or
 * non-plain text, using scanXml, before the framework's XmlDocument sees it. readXmlFile joins the
 * two, and on any failure other than a missing file it renames the file aside with moveAside and
 * reports what happened. readNumber and readInteger accept only plain decimal text.
 */
#include "services/ExternalFileReader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace Corvane
{
namespace
{
// stat follows symbolic links, so a link never reaches here; only the kind of the target is named.
juce::String describeFileType (mode_t mode)
{
    if (S_ISDIR (mode))
        return "a folder";
    if (S_ISFIFO (mode))
        return "a pipe (FIFO)";
    if (S_ISCHR (mode) || S_ISBLK (mode))
        return "a device";
    if (S_ISSOCK (mode))
        return "a socket";
    return "not a regular file";
}
} // namespace

// The result is missing with no problem when nothing is at the path, refused with a problem, or
// read with the bytes. The cap is enforced twice: once against fstat's size, and again while
// reading, in case the file grows.
ExternalFileReader::Bytes ExternalFileReader::readRegularFile (const juce::File& file, size_t maximumSize)
{
    Bytes result;
    const auto path = file.getFullPathName();

    struct stat info
    {};
    if (::stat (path.toRawUTF8(), &info) != 0)
    {
        struct stat linkInfo
        {};
        // A dangling link also makes stat fail with ENOENT; lstat tells it apart, so a link to
        // nothing is refused rather than treated as missing.
        if (errno == ENOENT && ::lstat (path.toRawUTF8(), &linkInfo) != 0)
            return result; // nothing there at all

        result.status = Status::refused;
        result.problem = "cannot be opened: " + juce::String (std::strerror (errno));
        return result;
    }

    // Opening a FIFO for reading blocks until a writer comes, and a device never ends: only a
    // regular file is opened at all. O_NONBLOCK covers a swap between the check and the open.
    result.status = Status::refused;
    // From here on status stays refused until the read succeeds, so every early return below
    // reports a refusal.
    if (! S_ISREG (info.st_mode))
    {
        result.problem = "it is " + describeFileType (info.st_mode) + ", not a regular file";
        return result;
    }

    const auto fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        result.problem = "cannot be opened: " + juce::String (std::strerror (errno));
        return result;
    }

    // The descriptor is checked again because the path may have been swapped since the stat call.
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        result.problem = "it is not a regular file";
        ::close (fd);
        return result;
    }

    // For example, with a 1 MiB cap a 2 MiB file is refused here without a byte being read.
    if (static_cast<juce::uint64> (info.st_size) > maximumSize)
    {
        result.problem = "it is " + juce::File::descriptionOfSizeInBytes (info.st_size) + ", more than the "
                         + juce::File::descriptionOfSizeInBytes (static_cast<juce::int64> (maximumSize)) + " such a file can have";
        ::close (fd);
        return result;
    }

    // The size may change while it is read; never more than the cap is taken.
    result.data.setSize (static_cast<size_t> (info.st_size));
    // The buffer starts at the stat size and, once full, grows by 4096 bytes up to maximumSize +
    // 1. For example, with a cap of 10000 and a stat size of 9000, the buffer grows to 10001 after
    // 9000 bytes; if the file has grown and fills it, the loop stops and the file fails below.
    size_t got = 0;
    for (;;)
    {
        if (got == result.data.getSize())
        {
            if (got >= maximumSize + 1)
                break;
            result.data.setSize (juce::jmin (maximumSize + 1, got + 4096));
        }

        const auto n = ::read (fd, static_cast<char*> (result.data.getData()) + got, result.data.getSize() - got);
        // A read interrupted by a signal is simply retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            result.problem = "cannot be read: " + juce::String (std::strerror (errno));
            ::close (fd);
            result.data.reset();
            return result;
        }
        // A read of 0 means end of file.
        if (n == 0)
            break;
        got += static_cast<size_t> (n);
    }
    ::close (fd);

    // got can exceed the cap only by filling the buffer to maximumSize + 1.
    if (got > maximumSize)
    {
        result.problem = "it grew past the " + juce::File::descriptionOfSizeInBytes (static_cast<juce::int64> (maximumSize)) + " such a file can have";
        result.data.reset();
        return result;
    }

    // The buffer is trimmed to the bytes actually read, in case the file shrank since stat.
    result.data.setSize (got);
    result.status = Status::read;
    return result;
}

namespace
{
struct XmlShape
{
    // The count goes up on every unclosed opening tag, so a cut or malformed text can only
    // overstate the nesting.
    int deepest = 0; // never less than the real nesting
    const char* problem = nullptr; // the first thing outside the plain XML Corvane writes
};

bool isNameStart (char c) noexcept
{
    // Every byte from 0x80 up counts, so non-ASCII UTF-8 names pass without being decoded.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || static_cast<unsigned char> (c) >= 0x80;
}

bool isNameChar (char c) noexcept
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/** A tag from its name to its '>': a name, then (for an opening tag) attributes each after
    white space as name="value" or name='value' with no '<' in the value, then "/>" or ">". */
bool isWellFormedTag (std::string_view text, size_t i, bool closing) noexcept
{
    // On entry, i is the first character of the name; the tag is well formed when the scan reaches
    // '>' or "/>" with nothing else out of place.
    const auto n = text.size();
    if (i >= n || ! isNameStart (text[i]))
        return false;
    while (i < n && isNameChar (text[i]))
        ++i;

    for (;;)
    {
        // An attribute must follow at least one white-space character; spaceStart shows whether
        // any was skipped.
        const auto spaceStart = i;
        while (i < n && isSpace (text[i]))
            ++i;
        if (i >= n)
            return false;
        if (text[i] == '>')
            return true;
        if (closing)
            return false;
        // A '/' is accepted only directly before '>', which ends a self-closing tag.
        if (text[i] == '/')
            return i + 1 < n && text[i + 1] == '>';

        // An attribute.
        if (i == spaceStart || ! isNameStart (text[i]))
            return false;
        while (i < n && isNameChar (text[i]))
            ++i;
        while (i < n && isSpace (text[i]))
            ++i;
        if (i >= n || text[i] != '=')
            return false;
        ++i;
        while (i < n && isSpace (text[i]))
            ++i;
        if (i >= n || (text[i] != '"' && text[i] != '\''))
            return false;
        const auto quote = text[i++];
        // A '<' inside a value fails the tag.
        while (i < n && text[i] != quote)
            if (text[i++] == '<')
                return false;
        if (i >= n)
            return false;
        ++i;
    }
}

/** Every '&' starts one of XML's five named entities or a reference to a character XML
    allows (the framework's parser reads past its buffer after "&#x0;"). */
bool hasOnlyPlainEntities (std::string_view text) noexcept
{
    // Each '&' must reach a ';' within 12 characters, which also bounds how many digits a numeric
    // reference can have.
    for (auto at = text.find ('&'); at != std::string_view::npos; at = text.find ('&', at + 1))
    {
        const auto end = text.find (';', at);
        if (end == std::string_view::npos || end - at > 12)
            return false;
        const auto name = text.substr (at + 1, end - at - 1);
        if (name == "lt" || name == "gt" || name == "amp" || name == "quot" || name == "apos")
            continue;
        if (name.size() < 2 || name[0] != '#')
            return false;

        // Only a lower-case 'x' marks hex; "&#X41;" fails because 'X' is not a hex digit.
        const auto hex = name[1] == 'x';
        const auto digits = name.substr (hex ? 2 : 1);
        if (digits.empty())
            return false;
        juce::uint32 value = 0;
        for (const auto d : digits)
        {
            const auto v = juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (d));
            // In decimal form hex letters are refused, so "&#1A;" fails.
            if (v < 0 || (! hex && v > 9))
                return false;
            value = value * (hex ? 16u : 10u) + static_cast<juce::uint32> (v);
        }
        // These are the ranges of XML 1.0's Char production; "&#x0;" and surrogates such as
        // "&#xD800;" are refused.
        const auto allowed = value == 0x9 || value == 0xA || value == 0xD || (value >= 0x20 && value <= 0xD7FF)
                             || (value >= 0xE000 && value <= 0xFFFD) || (value >= 0x10000 && value <= 0x10FFFF);
        if (! allowed)
            return false;
    }
    return true;
}

/** The nesting of an XML text, counted without parsing it, and whether it keeps to the plain
    XML Corvane writes: an optional declaration first, then one element of elements with
    attributes and text, every tag closed. The framework's parser loops forever on some texts
    outside that (processing instructions and sections in odd places), so those never reach it. */
XmlShape scanXml (std::string_view text) noexcept
{
    XmlShape shape;
    // Only the first problem is kept, although the scan goes on, so the deepest count still covers
    // the whole text.
    const auto problem = [&shape] (const char* what)
    {
        if (shape.problem == nullptr)
            shape.problem = what;
    };

    // White space before the declaration is tolerated.
    size_t i = text.find_first_not_of (" \t\r\n");
    if (i == std::string_view::npos)
        i = text.size();
    if (text.substr (i, 5) == "<?xml")
    {
        const auto end = text.find ("?>", i);
        if (end == std::string_view::npos)
            problem ("cut short in its declaration");
        i = end == std::string_view::npos ? text.size() : end + 2;
    }

    int depth = 0;
    bool rootSeen = false, rootClosed = false;

    while (i < text.size())
    {
        const auto c = text[i];
        if (c != '<')
        {
            // Only white space is allowed before the root element and after it.
            if (depth == 0 && c != ' ' && c != '\t' && c != '\r' && c != '\n')
                problem ("text outside its root element");
            ++i;
            continue;
        }

        if (i + 1 >= text.size())
        {
            problem ("cut short inside a tag");
            break;
        }

        const auto next = text[i + 1];
        // Any '<?' or '<!' after the declaration is reported; this includes a second declaration,
        // a DOCTYPE, a comment or a CDATA section.
        if (next == '?' || next == '!')
        {
            problem ("a comment, processing instruction, section or declaration inside it (Corvane's files have none)");
            ++i;
            continue;
        }

        const auto closing = next == '/';
        const auto nameStart = i + (closing ? 2 : 1);
        if (nameStart >= text.size() || ! isNameStart (text[nameStart]))
            problem ("a '<' that starts no tag");

        // Up to the tag's '>', skipping quoted attribute values.
        size_t j = nameStart;
        // Tracking the quote keeps a '>' inside an attribute value from ending the tag.
        char quote = 0;
        for (; j < text.size(); ++j)
        {
            const auto t = text[j];
            if (quote != 0)
            {
                if (t == quote)
                    quote = 0;
            }
            else if (t == '"' || t == '\'')
            {
                quote = t;
            }
            else if (t == '>')
            {
                break;
            }
            else if (t == '<')
            {
                problem ("a '<' inside a tag");
            }
        }

        // Running off the end without finding a '>' means the tag was cut short.
        if (j >= text.size())
            problem ("cut short inside a tag");
        else if (! isWellFormedTag (text, nameStart, closing))
            problem ("a malformed tag");

        if (closing)
        {
            if (depth == 0)
                problem ("a closing tag with no element open");
            // Depth never drops below zero, so a stray closing tag is reported and the scan goes
            // on.
            depth = juce::jmax (0, depth - 1);
            // The root counts as closed when the depth returns to zero, so any later opening tag
            // is a second root.
            rootClosed = rootClosed || depth == 0;
        }
        else
        {
            if (rootClosed)
                problem ("a second root element");
            rootSeen = true;

            // A self-closing element does not deepen the nesting; for example, <a><b/></a> gives a
            // deepest of 1.
            const auto selfClosing = j < text.size() && text[j - 1] == '/';
            if (selfClosing)
                rootClosed = rootClosed || depth == 0;
            else
                shape.deepest = juce::jmax (shape.deepest, ++depth);
        }

        // The scan resumes past the '>', or past the end when the tag was cut short.
        i = j + 1;
    }

    // Entities are checked over the whole text, attribute values included.
    if (! hasOnlyPlainEntities (text))
        problem ("an unknown entity or a reference to a character XML does not allow");
    if (depth != 0)
        problem ("cut short: not every element is closed");
    if (! rootSeen)
        problem ("no element in it");
    return shape;
}
} // namespace

int ExternalFileReader::xmlNestingDepth (const void* data, size_t size) noexcept
{
    // Only the depth is returned; any problem found is ignored here.
    return scanXml ({ static_cast<const char*> (data), size }).deepest;
}

// Each multi-byte sequence is checked against the table below. E0 80 80 (overlong), ED A0 80 (a
// surrogate) and F4 90 80 80 (past U+10FFFF) all fail, as does a lead byte from 80 to C1 or from
// F5 to FF.
bool ExternalFileReader::isStrictUtf8 (const unsigned char* p, size_t size) noexcept
{
    size_t i = 0;
    while (i < size)
    {
        const auto c = p[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }

        // The length of the sequence and the range its second byte must be in (RFC 3629).
        struct Lead
        {
            unsigned char first, last;
            size_t length;
            unsigned char low, high;
        };
        static constexpr Lead leads[] = {
            { 0xC2, 0xDF, 2, 0x80, 0xBF },
            { 0xE0, 0xE0, 3, 0xA0, 0xBF }, // shorter forms would be overlong
            { 0xE1, 0xEC, 3, 0x80, 0xBF },
            { 0xED, 0xED, 3, 0x80, 0x9F }, // D800..DFFF are UTF-16 surrogates
            { 0xEE, 0xEF, 3, 0x80, 0xBF },
            { 0xF0, 0xF0, 4, 0x90, 0xBF }, // shorter forms would be overlong
            { 0xF1, 0xF3, 4, 0x80, 0xBF },
            { 0xF4, 0xF4, 4, 0x80, 0x8F }, // nothing past U+10FFFF
        };

        const auto* lead = std::find_if (std::begin (leads), std::end (leads), [c] (const Lead& l)
        {
            return c >= l.first && c <= l.last;
        });
        if (lead == std::end (leads))
            return false;

        const auto length = lead->length;
        const auto low = lead->low;
        const auto high = lead->high;

        // size - i < length catches a sequence cut off at the end; only the second byte has a
        // narrowed range, and the later bytes must be 80 to BF.
        if (size - i < length || p[i + 1] < low || p[i + 1] > high)
            return false;
        for (size_t k = 2; k < length; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return false;
        i += length;
    }
    return true;
}

std::unique_ptr<juce::XmlElement> ExternalFileReader::parseXml (const void* data, size_t size, const juce::String& rootTag, juce::String& problem)
{
    const std::string_view text (static_cast<const char*> (data), size);

    // Text made only of white space counts as empty.
    if (text.find_first_not_of (" \t\r\n") == std::string_view::npos)
    {
        problem = "it is empty";
        return {};
    }

    // The cap also covers data that did not come through readRegularFile.
    if (size > defaultMaximumSize)
    {
        problem = "it is larger than " + juce::File::descriptionOfSizeInBytes (static_cast<juce::int64> (defaultMaximumSize));
        return {};
    }

    // Strictly: the framework's reader decodes an overlong form such as C0 A6 as '&', which the
    // scan below would not see, and its entity expansion then reads past its own buffer.
    if (text.find ('\0') != std::string_view::npos || ! isStrictUtf8 (reinterpret_cast<const unsigned char*> (text.data()), size))
    {
        problem = "it is not UTF-8 text";
        return {};
    }

    // The parser recurses once per level: a file nested thousands deep would overflow the stack.
    const auto shape = scanXml (text);
    // Depth is checked before the other problems, so a file that is too deep reports its depth.
    if (shape.deepest > maximumXmlDepth)
    {
        problem = "its elements nest " + juce::String (shape.deepest) + " levels deep, more than " + juce::String (maximumXmlDepth);
        return {};
    }

    if (shape.problem != nullptr)
    {
        problem = "it is not plain XML: " + juce::String (shape.problem);
        return {};
    }

    // Only text that has passed every check above reaches the framework's parser.
    juce::XmlDocument document (juce::String::fromUTF8 (text.data(), static_cast<int> (size)));
    auto xml = document.getDocumentElement();
    if (xml == nullptr)
    {
        const auto why = document.getLastParseError();
        problem = "it is not XML" + (why.isNotEmpty() ? ": " + why : juce::String());
        return {};
    }

    // An empty rootTag accepts any root element.
    if (rootTag.isNotEmpty() && ! xml->hasTagName (rootTag))
    {
        problem = "its root element is <" + xml->getTagName() + ">, not <" + rootTag + ">";
        return {};
    }

    return xml;
}

// The report stays empty when the file is missing or reads correctly. Otherwise the file is moved
// aside, so a later read finds nothing there and takes the missing path.
std::unique_ptr<juce::XmlElement> ExternalFileReader::readXmlFile (const juce::File& file, const juce::String& rootTag, juce::String& report)
{
    report.clear();
    const auto bytes = readRegularFile (file);
    if (bytes.status == Status::missing)
        return {};

    // problem starts as the reading problem, and parseXml overwrites it when the bytes were read
    // but not accepted.
    auto problem = bytes.problem;
    if (bytes.status == Status::read)
        if (auto xml = parseXml (bytes.data.getData(), bytes.data.getSize(), rootTag, problem))
            return xml;

    // This path is also reached for a refused path such as a folder or a FIFO, which rename moves
    // without opening.
    const auto aside = moveAside (file);
    if (aside != juce::File())
        report = "Corvane could not read " + file.getFullPathName() + " (" + problem + "); it was moved to " + aside.getFileName()
                 + " and the defaults are used.";
    else
        report = "Corvane could not read " + file.getFullPathName() + " (" + problem + ") and could not move it aside; the defaults are used.";
    return {};
}

// Only an optional sign, digits with an optional point, and an exponent of one to three digits are
// accepted. "-1.5e3" gives -1500, and ".5" and "1." are accepted, while "inf", "nan", "0x10" and
// "1e1000" fail.
std::optional<double> ExternalFileReader::readNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    auto p = trimmed.getCharPointer();
    // This lambda advances p over a run of ASCII digits and returns how many it passed.
    const auto digits = [&p]
    {
        int count = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            ++count;
        return count;
    };

    if (*p == '-' || *p == '+')
        ++p;
    auto mantissaDigits = digits();
    if (*p == '.')
    {
        ++p;
        mantissaDigits += digits();
    }
    if (mantissaDigits == 0)
        return std::nullopt;

    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '-' || *p == '+')
            ++p;
        const auto exponentDigits = digits();
        if (exponentDigits == 0 || exponentDigits > 3)
            return std::nullopt;
    }

    // Anything left after the number, such as the x in "1.5x", fails.
    if (! p.isEmpty())
        return std::nullopt;

    const auto value = trimmed.getDoubleValue();
    // Any non-finite result of the conversion is dropped.
    if (! std::isfinite (value))
        return std::nullopt;
    return value;
}

// For example, "+007" gives 7 and " 12 " gives 12, while "2147483648", "1 000", "-" and "" all
// fail.
std::optional<int> ExternalFileReader::readInteger (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto digits = trimmed.startsWithChar ('-') || trimmed.startsWithChar ('+') ? trimmed.substring (1) : trimmed;

    // Leading zeros do not count; more than ten digits cannot be an int.
    const auto significant = digits.trimCharactersAtStart ("0");
    if (digits.isEmpty() || ! digits.containsOnly ("0123456789") || significant.length() > 10)
        return std::nullopt;

    // "-2147483648" passes because the sign is applied before the range check.
    const auto value = (trimmed.startsWithChar ('-') ? -1 : 1) * significant.getLargeIntValue();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int> (value);
}

juce::File ExternalFileReader::moveAside (const juce::File& file)
{
    // The new name is the stem, ".damaged-", the local time as year, month, day, hour, minute and
    // second, then the extension; getNonexistentSibling adds a number when that name is taken.
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    const auto aside = file.getSiblingFile (file.getFileNameWithoutExtension() + ".damaged-" + stamp + file.getFileExtension()).getNonexistentSibling();

    // rename() moves a link itself, and never copies a FIFO's or a device's endless content.
    if (std::rename (file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) != 0)
        return {};
    return aside;
}
} // namespace Corvane
