/*
 * Turns a log line and, when known, its event into the five cells of a list row, and draws those
 * cells in whichever columns the header currently shows. The header owns the column layout:
 * paintRow asks it which columns are visible and where they sit, so the rows always follow the
 * user's resizing and hiding. Changes to the header repaint the parent list, and only show/hide
 * changes reach onChange. getState and setState carry the hidden columns as a comma-separated list
 * of names.
 */
#include "windows/LogColumns.h"

#include "midi/MidiEventText.h"
#include "services/RecentSysEx.h"
#include "services/TimestampFormat.h"

namespace Corvane
{
LogColumns::LogColumns()
{
    // Every column is visible and resizable; the numbers are the default, minimum and maximum
    // widths.
    const auto flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable;
    header.addColumn ("Time", timeColumn, 176, 60, 400, flags);
    header.addColumn ("Device", deviceColumn, 120, 40, 600, flags);
    header.addColumn ("Message", messageColumn, 360, 80, 3000, flags);
    header.addColumn ("Channel", channelColumn, 64, 40, 200, flags);
    header.addColumn ("Data", dataColumn, 220, 40, 3000, flags);
    header.setStretchToFitActive (true);
    // The header's popup menu is how the user shows or hides a column.
    header.setPopupMenuActive (true);
    header.setTitle ("Log Columns");
    header.addListener (this);
}

LogColumns::~LogColumns()
{
    // Undoes the addListener in the constructor, so the header never calls back into a destroyed
    // object.
    header.removeListener (this);
}

ShownRows::Row LogColumns::cellsOf (const juce::String& line, const MidiEvent* event, int foldedCount, int wholeSize)
{
    ShownRows::Row row;
    auto text = line;

    // The stamp is dateTimeLength characters, followed by one separator character, which is
    // dropped from the words.
    if (TimestampFormat::startsWithDateTime (line))
    {
        row.time = line.substring (0, TimestampFormat::dateTimeLength);
        text = line.substring (TimestampFormat::dateTimeLength + 1);
    }

    // Without an event, or with an empty one, Device, Channel and Data stay empty and Message is
    // the line's text after the stamp.
    if (event != nullptr && event->size() > 0)
    {
        row.device = event->device;
        const auto channel = event->meaning != nullptr ? event->meaning->channel : event->channel();
        // A channel of 0 or below leaves the cell empty rather than showing "0".
        row.channel = channel > 0 ? juce::String (channel) : juce::String();

        // The log's words end with the channel the Channel column now shows; named as the
        // views name notes and numbers when that differs from the log's.
        const auto& naming = MidiEventText::viewNaming();
        // The " (Channel: …)" suffix is stripped only when it is found after the first character
        // and the text ends with ')'; otherwise the text is left as it is.
        if (event->meaning != nullptr)
            text = event->meaning->text;
        else if (! naming.isDefault() && event->kind != MidiEventKind::clock)
            text = MidiEventText::formatForView (*event, naming);
        else if (const auto suffix = text.lastIndexOf (" (Channel: "); suffix > 0 && text.endsWithChar (')'))
            text = text.substring (0, suffix);

        // A decoded row stands for every message it was made of.
        if (event->meaning != nullptr && event->meaning->parts.size() > 1)
        {
            // For example, parts "B0 63 01" and "B0 62 23" give "B0 63 01 | B0 62 23".
            row.data = event->meaning->parts.joinIntoString (partSeparator);
        }
        else
        {
            juce::MemoryBlock bytes (event->bytes(), static_cast<size_t> (event->size()));
            // The hex is cut at maxDataBytes; a negative wholeSize is clamped to 0 before it is
            // passed on.
            row.data = RecentSysEx::toHex (bytes, maxDataBytes, static_cast<size_t> (juce::jmax (0, wholeSize)));
        }
    }

    // A fold count of 0 or 1 leaves the message unchanged; a count of 5 appends a marker and "5".
    row.message = foldedCount > 1 ? text + juce::String::fromUTF8 ("  \xc3\x97") + juce::String (foldedCount) : text;
    return row;
}

void LogColumns::drawCell (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, const juce::String& found,
juce::Colour foundColour)
{
    if (found.isNotEmpty())
    {
        // Marks under each occurrence, measured in the font the text is drawn in; the saved
        // state keeps the text's colour.
        const auto font = g.getCurrentFont();
        // The clip keeps a mark that reaches past the cell's edge from spilling into the next
        // column.
        g.saveState();
        g.reduceClipRegion (area);
        g.setColour (foundColour);

        // The search resumes after the whole match, so overlapping occurrences are not marked; for
        // example, "aa" in "aaa" marks only once.
        for (auto from = text.indexOfIgnoreCase (found); from >= 0; from = text.indexOfIgnoreCase (from + found.length(), found))
        {
            const auto x = static_cast<float> (area.getX()) + font.getStringWidthFloat (text.substring (0, from));
            // Later occurrences lie even further right, so the loop can stop at the first one that
            // starts past the edge.
            if (x >= static_cast<float> (area.getRight()))
                break;
            const auto w = font.getStringWidthFloat (text.substring (from, from + found.length()));
            g.fillRect (juce::Rectangle<float> (x, static_cast<float> (area.getY()) + 1.0f, w, static_cast<float> (area.getHeight()) - 2.0f));
        }

        // Restores the text colour and the full clip before the text itself is drawn over the
        // marks.
        g.restoreState();
    }

    g.drawText (text, area, juce::Justification::centredLeft, true);
}

void LogColumns::paintRow (juce::Graphics& g, const ShownRows::Row& row, int height, const juce::String& found, juce::Colour foundColour) const
{
    // Index i counts visible columns only, so getColumnPosition (i) gives that visible column's
    // place.
    for (int i = 0; i < header.getNumColumns (true); ++i)
    {
        const auto* cell = [&]() -> const juce::String*
        {
            switch (header.getColumnIdOfIndex (i, true))
            {
                case timeColumn: return &row.time;
                case deviceColumn: return &row.device;
                case messageColumn: return &row.message;
                case channelColumn: return &row.channel;
                case dataColumn: return &row.data;
                default: return nullptr;
            }
        }();

        const auto area = header.getColumnPosition (i);
        if (cell == nullptr || cell->isEmpty())
            continue;

        // The Channel cell is searched and copied as "Ch 3" but shows the number alone.
        const auto cellFound = cell == &row.channel && found.startsWithIgnoreCase ("Ch ") ? found.substring (3) : found;
        // The cell is inset 5 pixels on the left and 3 on the right.
        drawCell (g, *cell, { area.getX() + 5, 0, area.getWidth() - 8, height }, cellFound, foundColour);
    }
}

juce::String LogColumns::getState() const
{
    juce::StringArray hidden;
    // This relies on the column ids running without gaps from timeColumn to dataColumn.
    for (int id = timeColumn; id <= dataColumn; ++id)
        if (! header.isColumnVisible (id))
            hidden.add (header.getColumnName (id));
    return hidden.joinIntoString (",");
}

void LogColumns::setState (const juce::String& state)
{
    // The names of the hidden columns; a name that is not a column's is passed over.
    juce::StringArray hidden;
    hidden.addTokens (state, ",", "");
    // Spaces around each name are removed, so "Device, Data" also works; an empty state shows
    // every column.
    hidden.trim();

    for (int id = timeColumn; id <= dataColumn; ++id)
        header.setColumnVisible (id, ! hidden.contains (header.getColumnName (id)));
}

void LogColumns::tableColumnsChanged (juce::TableHeaderComponent*)
{
    // The rows are painted by the parent using the header's positions, so the parent must repaint
    // whenever the columns change.
    if (auto* parent = header.getParentComponent())
        parent->repaint();

    // Shown or hidden: kept at once. Widths are kept with the other settings, when they are saved.
    if (onChange)
        onChange();
}

void LogColumns::tableColumnsResized (juce::TableHeaderComponent*)
{
    // Width changes only repaint; onChange is not called for them.
    if (auto* parent = header.getParentComponent())
        parent->repaint();
}
} // namespace Corvane
