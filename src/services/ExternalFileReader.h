#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace Corvane
{
/** Reads files that others may have written or replaced (settings, layouts, themes): only a
    regular file (a link to one is followed), never more than a cap, never blocking on a FIFO
    or a device; XML is refused before parsing when it is nested deeper than the parser's
    stack can take. A damaged file is moved aside with a date, never overwritten unseen. */
class ExternalFileReader final
{
public:
    enum class Status
    {
        missing, // nothing at the path
        read, // a regular file, read whole
        refused // not a regular file, too large, or unreadable; problem says which
    };

    struct Bytes
    {
        Status status = Status::missing;
        juce::MemoryBlock data;
        juce::String problem;
    };

    /** Settings, layouts and themes are kilobytes; a list of 100,000 inputs a few mebibytes. */
    static constexpr size_t defaultMaximumSize = 32 * 1024 * 1024;

    /** XML files Corvane writes nest three levels deep; the parser recurses once per level. */
    static constexpr int maximumXmlDepth = 64;

    /** Reads the whole file when it is a regular file of at most maximumSize bytes. */
    static Bytes readRegularFile (const juce::File& file, size_t maximumSize = defaultMaximumSize);

    /** Strict UTF-8: the shortest form of each code point, no UTF-16 surrogates, nothing past
        U+10FFFF. The framework's own check lets overlong forms and surrogates through. */
    static bool isStrictUtf8 (const unsigned char* p, size_t size) noexcept;

    /** Parses XML bytes whose root element is rootTag (any root when empty); nothing, with
        problem set, when they are not such a document or are nested too deep. */
    static std::unique_ptr<juce::XmlElement> parseXml (const void* data, size_t size, const juce::String& rootTag, juce::String& problem);

    /** How deep the elements of an XML text nest, counted without parsing it; a text that
        confuses the count is counted deeper, never shallower. */
    static int xmlNestingDepth (const void* data, size_t size) noexcept;

    /** Reads an XML file of Corvane's. A missing file gives nothing and no report. A damaged
        one (not a regular file, too large, too deep, not XML, another root) is moved aside
        as "<name>.damaged-<date><ext>" and gives nothing, with report set to one line that
        says what happened for the user. */
    static std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file, const juce::String& rootTag, juce::String& report);

    /** A decimal number as a file writes it ("-12", "0.5", "1e-3"), or nothing when the text
        is not one, is out of range, or has an exponent of more than three digits (the
        framework's own reading overflows on longer ones). White space around it is allowed. */
    static std::optional<double> readNumber (const juce::String& text);

    /** A whole number in the range of int, or nothing when the text is not one. */
    static std::optional<int> readInteger (const juce::String& text);

    /** Renames a damaged file to "<name>.damaged-<date><ext>" beside it (a link is moved, not
        its target); the new place, or a missing file when it could not be moved. */
    static juce::File moveAside (const juce::File& file);
};
} // namespace Corvane
