#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Corvane
{
/** The rows a log list shows, cell by cell, and the two ways "Save Shown Rows..." writes
    them: as text, one row a line, or as CSV with the list's columns (RFC 4180). */
struct ShownRows
{
    struct Row
    {
        juce::String time, device, message, channel, data;
    };

    static const juce::StringArray columnNames; // "Time", "Device", "Message", "Channel", "Data"

    /** One line a row: its non-empty cells, two spaces apart. */
    static juce::String toText (const std::vector<Row>& rows);
    /** A header line, then one record a row; fields with a comma, a quote or a line break are
        quoted, quotes doubled; lines end in CRLF. */
    static juce::String toCsv (const std::vector<Row>& rows);
    static juce::String csvField (const juce::String& field);
};
} // namespace Corvane
