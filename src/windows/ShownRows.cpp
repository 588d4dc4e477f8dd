/*
 * Formats log rows as plain text or as CSV, and csvField quotes single fields for toCsv.
 */
#include "windows/ShownRows.h"

namespace Corvane
{
const juce::StringArray ShownRows::columnNames { "Time", "Device", "Message", "Channel", "Data" };

juce::String ShownRows::toText (const std::vector<Row>& rows)
{
    juce::String text;
    for (const auto& row : rows)
    {
        // The "Ch " prefix is added only when there is a channel, so an empty channel stays empty
        // and removeEmptyStrings drops it; channel "3" becomes "Ch 3".
        juce::StringArray cells { row.time, row.device, row.message, row.channel.isNotEmpty() ? "Ch " + row.channel : juce::String(), row.data };
        cells.removeEmptyStrings();
        text << cells.joinIntoString ("  ") << "\n";
    }
    return text;
}

juce::String ShownRows::csvField (const juce::String& field)
{
    if (! field.containsAnyOf (",\"\r\n"))
        return field;

    // For example, a"b,c becomes "a""b,c".
    return "\"" + field.replace ("\"", "\"\"") + "\"";
}

juce::String ShownRows::toCsv (const std::vector<Row>& rows)
{
    juce::String csv;
    csv << columnNames.joinIntoString (",") << "\r\n";

    for (const auto& row : rows)
        csv << csvField (row.time) << "," << csvField (row.device) << "," << csvField (row.message) << "," << csvField (row.channel) << ","
            << csvField (row.data) << "\r\n";

    return csv;
}
} // namespace Corvane
