/*
 * Edits four file limits through text fields: a size in MiB for the traffic log and for the data
 * file, and for each a count of older files kept. Each field commits on Return or when it loses
 * focus; escape shows the kept limits again and discards the typed text. commit parses only the
 * field that was edited and clamps its value into range. It then writes all four fields back from
 * the stored limits, so a rejected or clamped entry is corrected at once, and calls onChange only
 * when a value really changed. setLimits replaces the stored limits without notifying.
 */
#include "devices/FileLimitsEditor.h"

#include <cmath>

namespace Corvane
{
FileLimitsEditor::FileLimitsEditor()
{
    static const char* const titles[numFields] = { "Traffic log size limit in MiB", "Older traffic logs kept", "Data file size limit in MiB",
        "Older data files kept" };

    for (int i = 0; i < numFields; ++i)
    {
        auto& field = fields[i];
        const auto which = static_cast<Field> (i);
        field.setTitle (titles[i]);
        field.setTooltip (titles[i]);
        // Keep counts accept at most two digits (0 to 99); sizes accept up to twelve digits or
        // dots, and parseMebibytes rejects text with more than one dot.
        field.setInputRestrictions (i == logKeep || i == dataKeep ? 2 : 12, i == logKeep || i == dataKeep ? "0123456789" : "0123456789.");
        // Each handler captures its own field's enum, so commit knows which limit the text belongs
        // to.
        field.onReturnKey = [this, which]
        {
            commit (which);
        };
        field.onFocusLost = [this, which]
        {
            commit (which);
        };
        field.onEscapeKey = [this]
        {
            showLimits();
        };
        addAndMakeVisible (field);
    }

    for (auto* label : { &logLabel, &dataLabel, &logUnit, &dataUnit, &logOlder, &dataOlder, &note })
        addAndMakeVisible (label);

    // Corvane's defaults until the owner shows the limits in force.
    setLimits ({ 10 * 1024 * 1024, 5, 64 * 1024 * 1024, 3 });
}

juce::String FileLimitsEditor::mebibytes (juce::int64 bytes)
{
    // Exact for every multiple of 64 KiB: at most four decimals.
    auto text = juce::String (static_cast<double> (bytes) / (1024.0 * 1024.0), 4);
    // Zeros are trimmed only after a dot, so the zeros of a whole number are never removed.
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text;
}

std::optional<juce::int64> FileLimitsEditor::parseMebibytes (const juce::String& text)
{
    const auto trimmed = text.trim();
    // Rejects empty text, other characters, more than one dot and a lone dot; ".5" and "5." both
    // pass, as 0.5 MiB and 5 MiB.
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.") || trimmed.indexOfChar ('.') != trimmed.lastIndexOfChar ('.') || trimmed == ".")
        return std::nullopt;

    const auto value = trimmed.getDoubleValue() * 1024.0 * 1024.0;
    if (! std::isfinite (value))
        return std::nullopt;

    // Rounded to whole bytes and clamped to 64 KiB through 512 GiB: "0" becomes 65536, and "0.01"
    // (10485.76 bytes, rounded to 10486) also becomes 65536.
    return static_cast<juce::int64> (juce::jlimit (static_cast<double> (minMaxBytes), static_cast<double> (maxMaxBytes), std::round (value)));
}

void FileLimitsEditor::setLimits (const Limits& newLimits)
{
    limits = newLimits;
    showLimits();
}

void FileLimitsEditor::showLimits()
{
    fields[logSize].setText (mebibytes (limits.logMaxBytes), false);
    fields[logKeep].setText (juce::String (limits.logKeep), false);
    fields[dataSize].setText (mebibytes (limits.dataMaxBytes), false);
    fields[dataKeep].setText (juce::String (limits.dataKeep), false);
}

void FileLimitsEditor::commit (Field field)
{
    // Works on a copy, so the comparison below can tell whether anything changed.
    auto changed = limits;
    const auto text = fields[field].getText();

    if (field == logSize || field == dataSize)
    {
        // Text that does not parse leaves the size as it was, and showLimits then puts the old
        // value back into the field.
        if (const auto bytes = parseMebibytes (text))
            (field == logSize ? changed.logMaxBytes : changed.dataMaxBytes) = *bytes;
    }
    else if (text.trim().containsOnly ("0123456789") && text.trim().isNotEmpty())
    {
        (field == logKeep ? changed.logKeep : changed.dataKeep) = juce::jlimit (0, maxKeep, text.trim().getIntValue());
    }

    // What is kept is shown: a value out of range or not a number is put right at once.
    const auto isNew = ! (changed == limits);
    // Assigned even when unchanged, so that showLimits reformats the field, e.g. "010" back to
    // "10".
    limits = changed;
    showLimits();

    // An entry that ends up equal after clamping, such as "10.0" over 10, only reformats the field
    // and does not notify.
    if (isNew && onChange)
        onChange (limits);
}

void FileLimitsEditor::resized()
{
    auto area = getLocalBounds();

    // Fixed widths from the left, 90 + 70 + 130 + 40 + 90 = 420 pixels per row; anything wider
    // stays empty.
    const auto row = [] (juce::Rectangle<int> r, juce::Label& label, juce::TextEditor& size, juce::Label& unit, juce::TextEditor& keep, juce::Label& older)
    {
        label.setBounds (r.removeFromLeft (90));
        size.setBounds (r.removeFromLeft (70));
        unit.setBounds (r.removeFromLeft (130));
        keep.setBounds (r.removeFromLeft (40));
        older.setBounds (r.removeFromLeft (90));
    };

    row (area.removeFromTop (rowHeight), logLabel, fields[logSize], logUnit, fields[logKeep], logOlder);
    // Two 5-pixel gaps between three rows of 24 make the preferredHeight of 82.
    area.removeFromTop (5);
    row (area.removeFromTop (rowHeight), dataLabel, fields[dataSize], dataUnit, fields[dataKeep], dataOlder);
    area.removeFromTop (5);
    note.setBounds (area.removeFromTop (rowHeight));
}
} // namespace Corvane
