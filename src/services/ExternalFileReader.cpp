#include "services/ExternalFileReader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace Corvane
{
namespace
{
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

/** Where the first occurrence of what starts at or after from, or size. */
size_t find (std::string_view text, std::string_view what, size_t from) noexcept
{
    const auto at = text.find (what, from);
    return at == std::string_view::npos ? text.size() : at;
}
} // namespace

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
        if (errno == ENOENT && ::lstat (path.toRawUTF8(), &linkInfo) != 0)
            return result; // nothing there at all

        result.status = Status::refused;
        result.problem = "cannot be opened: " + juce::String (std::strerror (errno));
        return result;
    }

    // Opening a FIFO for reading blocks until a writer comes, and a device never ends: only a
    // regular file is opened at all. O_NONBLOCK covers a swap between the check and the open.
    result.status = Status::refused;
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

    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        result.problem = "it is not a regular file";
        ::close (fd);
        return result;
    }

    if (static_cast<juce::uint64> (info.st_size) > maximumSize)
    {
        result.problem = "it is " + juce::File::descriptionOfSizeInBytes (info.st_size) + ", more than the "
                         + juce::File::descriptionOfSizeInBytes (static_cast<juce::int64> (maximumSize)) + " such a file can have";
        ::close (fd);
        return result;
    }

    // The size may change while it is read; never more than the cap is taken.
    result.data.setSize (static_cast<size_t> (info.st_size));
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
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            result.problem = "cannot be read: " + juce::String (std::strerror (errno));
            ::close (fd);
            result.data.reset();
            return result;
        }
        if (n == 0)
            break;
        got += static_cast<size_t> (n);
    }
    ::close (fd);

    if (got > maximumSize)
    {
        result.problem = "it grew past the " + juce::File::descriptionOfSizeInBytes (static_cast<juce::int64> (maximumSize)) + " such a file can have";
        result.data.reset();
        return result;
    }

    result.data.setSize (got);
    result.status = Status::read;
    return result;
}

namespace
{
struct XmlShape
{
    int deepest = 0; // never less than the real nesting
    int open = 0; // elements not closed at the end
};

/** The nesting of an XML text, counted without parsing it. */
XmlShape scanXml (std::string_view text) noexcept
{
    int depth = 0;
    int deepest = 0;
    size_t i = 0;

    while (i < text.size())
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }

        const auto rest = text.substr (i);
        if (rest.substr (0, 4) == "<!--")
        {
            i = find (text, "-->", i + 4) + 3;
        }
        else if (rest.substr (0, 9) == "<![CDATA[")
        {
            i = find (text, "]]>", i + 9) + 3;
        }
        else if (rest.substr (0, 2) == "<?")
        {
            i = find (text, "?>", i + 2) + 2;
        }
        else if (rest.substr (0, 2) == "</")
        {
            // A closing tag that closes nothing counts nothing: the count stays an upper bound.
            depth = juce::jmax (0, depth - 1);
            i = find (text, ">", i + 2) + 1;
        }
        else
        {
            // An opening tag (or a declaration): up to its '>', skipping quoted attribute values.
            size_t j = i + 1;
            char quote = 0;
            for (; j < text.size(); ++j)
            {
                const auto c = text[j];
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    break;
                }
            }

            const auto selfClosing = j < text.size() && text[j - 1] == '/' && quote == 0;
            if (! selfClosing)
                deepest = juce::jmax (deepest, ++depth);
            i = j + 1;
        }
    }

    return { deepest, depth };
}
} // namespace

int ExternalFileReader::xmlNestingDepth (const void* data, size_t size) noexcept
{
    return scanXml ({ static_cast<const char*> (data), size }).deepest;
}

std::unique_ptr<juce::XmlElement> ExternalFileReader::parseXml (const void* data, size_t size, const juce::String& rootTag, juce::String& problem)
{
    const std::string_view text (static_cast<const char*> (data), size);

    if (text.find_first_not_of (" \t\r\n") == std::string_view::npos)
    {
        problem = "it is empty";
        return {};
    }

    if (size > defaultMaximumSize)
    {
        problem = "it is larger than " + juce::File::descriptionOfSizeInBytes (static_cast<juce::int64> (defaultMaximumSize));
        return {};
    }

    if (text.find ('\0') != std::string_view::npos || ! juce::CharPointer_UTF8::isValidString (text.data(), static_cast<int> (size)))
    {
        problem = "it is not UTF-8 text";
        return {};
    }

    // The parser recurses once per level: a file nested thousands deep would overflow the stack.
    const auto shape = scanXml (text);
    if (shape.deepest > maximumXmlDepth)
    {
        problem = "its elements nest " + juce::String (shape.deepest) + " levels deep, more than " + juce::String (maximumXmlDepth);
        return {};
    }

    // Corvane's files have no document type; its entities are the parser's least tried part.
    if (text.find ("<!DOCTYPE") != std::string_view::npos || text.find ("<!ENTITY") != std::string_view::npos)
    {
        problem = "it has a document type declaration";
        return {};
    }

    juce::XmlDocument document (juce::String::fromUTF8 (text.data(), static_cast<int> (size)));
    auto xml = document.getDocumentElement();
    if (xml == nullptr)
    {
        const auto why = document.getLastParseError();
        problem = "it is not XML" + (why.isNotEmpty() ? ": " + why : juce::String());
        return {};
    }

    // The parser takes a document cut inside a tag, or before its elements close, as whole.
    if (shape.open != 0 || text[text.find_last_not_of (" \t\r\n")] != '>')
    {
        problem = "it is cut short: not every element is closed";
        return {};
    }

    if (rootTag.isNotEmpty() && ! xml->hasTagName (rootTag))
    {
        problem = "its root element is <" + xml->getTagName() + ">, not <" + rootTag + ">";
        return {};
    }

    return xml;
}

std::unique_ptr<juce::XmlElement> ExternalFileReader::readXmlFile (const juce::File& file, const juce::String& rootTag, juce::String& report)
{
    report.clear();
    const auto bytes = readRegularFile (file);
    if (bytes.status == Status::missing)
        return {};

    auto problem = bytes.problem;
    if (bytes.status == Status::read)
        if (auto xml = parseXml (bytes.data.getData(), bytes.data.getSize(), rootTag, problem))
            return xml;

    const auto aside = moveAside (file);
    if (aside != juce::File())
        report = "Corvane could not read " + file.getFullPathName() + " (" + problem + "); it was moved to " + aside.getFileName()
                 + " and the defaults are used.";
    else
        report = "Corvane could not read " + file.getFullPathName() + " (" + problem + ") and could not move it aside; the defaults are used.";
    return {};
}

juce::File ExternalFileReader::moveAside (const juce::File& file)
{
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    const auto aside = file.getSiblingFile (file.getFileNameWithoutExtension() + ".damaged-" + stamp + file.getFileExtension()).getNonexistentSibling();

    // rename() moves a link itself, and never copies a FIFO's or a device's endless content.
    if (std::rename (file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) != 0)
        return {};
    return aside;
}
} // namespace Corvane
