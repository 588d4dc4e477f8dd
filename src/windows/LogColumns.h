#pragma once

#include "midi/MidiEvent.h"
#include "services/MidiLogger.h"
#include "windows/ShownRows.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane
{
/** The columns of the main log list: Time | Device | Message | Channel | Data. Their header
    lets the user resize them and, from its menu, show or hide each; the choice can be kept.
    A line the log wrote in this run knows its event (device, bytes, meaning); a line read
    from an older file has its text only. Message thread only. */
class LogColumns final : private juce::TableHeaderComponent::Listener
{
public:
    enum ColumnId
    {
        timeColumn = 1,
        deviceColumn,
        messageColumn,
        channelColumn,
        dataColumn
    };

    static constexpr int headerHeight = 24;

    LogColumns();
    ~LogColumns() override;

    juce::TableHeaderComponent& getHeader() noexcept { return header; }
    const juce::TableHeaderComponent& getHeader() const noexcept { return header; }

    /** The cells of a list line: a time stamp at its start goes to Time; with its event, the
        device, the meaning (or the line's words without their channel), the channel and the
        bytes (of every message a decoded row was made of). A folded run's count follows the message. */
    static ShownRows::Row cellsOf (const juce::String& line, const MidiEvent* event, int foldedCount, int wholeSize = 0);

    /** Draws a row's cells in the visible columns, each cut at its column's edge; where a cell
        holds the found text (ignoring case), a mark in the given colour lies behind it. */
    void paintRow (juce::Graphics& g, const ShownRows::Row& row, int height, const juce::String& found = {},
    juce::Colour foundColour = {}) const;

    /** One cell's text, left in its area, with the found text marked behind it. */
    static void drawCell (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, const juce::String& found,
    juce::Colour foundColour);

    /** The hidden columns by name ("Device,Data"), as text to keep; empty when every column shows. */
    juce::String getState() const;
    void setState (const juce::String& state);
    /** Runs after the user changed the columns (to keep the choice). */
    std::function<void()> onChange;

    /** Between the messages of a decoded row's Data cell ("B0 63 01 | B0 62 23"). */
    static constexpr const char* partSeparator = " | ";
    /** The widest SysEx a Data cell shows; the row's tooltip has it all. */
    static constexpr int maxDataBytes = 256;
    static_assert (maxDataBytes <= MidiLogger::maxDetailBytes, "the log keeps the bytes a Data cell shows");

private:
    void tableColumnsChanged (juce::TableHeaderComponent*) override;
    void tableColumnsResized (juce::TableHeaderComponent*) override;
    void tableSortOrderChanged (juce::TableHeaderComponent*) override {}

    juce::TableHeaderComponent header;

    JUCE_DECLARE_NON_COPYABLE (LogColumns)
};
} // namespace Corvane
