/*
 * Shows MIDI traffic as list rows in one of two roles: the main list tails the logger's file on a
 * timer, reading only complete lines and following rotations, while an auxiliary window gets
 * events from addMessage for routed devices. Every line goes into parallel raw arrays addressed by
 * an absolute index from rawBase. showRaw turns them into shownRows, skipping filtered kinds,
 * merging runs of equal text when folding, and leaving out lines folded under a decoded event.
 * Trimming and folding renumber rows, so selection, find matches and the search position are
 * shifted or cut to match.
 */
#include "windows/LogModeVisualDisplay.h"

#include "midi/MidiEventText.h"

#include "devices/MidiDeviceList.h"
#include "services/TimestampFormat.h"
#include "theme/FontFactory.h"

namespace Corvane
{
LogModeVisualDisplay::LogModeVisualDisplay (SavedAppearanceSettingsManager& sm, MidiLogger& trafficLogger)
    : listBox ("LogListBox", this)
    , logger (&trafficLogger)
    , settingsManager (sm)
{
    addAndMakeVisible (listBox);
    addAndMakeVisible (filterBar);
    addAndMakeVisible (columns.getHeader());
    filterBar.onChange = [this]
    {
        filtersChanged();
    };

    addChildComponent (findBar);
    findBar.onQueryChanged = [this]
    {
        findQuery = findBar.getQuery();
        updateMatches (true);
        // As the user types, the first match from the top of the view on is chosen.
        if (! matchRows.empty())
            stepMatch (true);
        listBox.repaint();
    };
    findBar.onStep = [this] (bool forward)
    {
        stepMatch (forward);
    };
    findBar.onClose = [this]
    {
        hideFindBar();
    };
    listBox.setMultipleSelectionEnabled (true);
    logFile = trafficLogger.logFile;
    // An odd sequence means a rotation is under way; clearing the low bit starts from the last
    // settled file, and the generation is half the sequence. Example: sequence 7 gives
    // followedSequence 6 and generation 3.
    followedSequence = trafficLogger.getRotationSequence() & ~juce::uint64 (1);
    followedGeneration = static_cast<juce::int64> (followedSequence / 2);
    listBox.setColour (juce::ListBox::outlineColourId, juce::Colour (0x00000000));
    setOpaque (true);
    settingsManager.addChangeListener (this);
    // Registered so clearAllLogDisplays can reach this display; the destructor removes the entry.
    liveDisplays().push_back (this);
    listBox.setColour (juce::ListBox::backgroundColourId, settingsManager.getSettings ("MAIN").logBackgroundColor);
    repaint();
    updateAppearanceFromSettings();
    listBox.getVerticalScrollBar().addListener (this);
}

LogModeVisualDisplay::~LogModeVisualDisplay()
{
    // Listeners and the registry entry go before the members do, so no scrollbar, timer or
    // settings callback reaches a half-destroyed display.
    listBox.getVerticalScrollBar().removeListener (this);
    stopTimer();
    settingsManager.removeChangeListener (this);
    auto& live = liveDisplays();
    live.erase (std::remove (live.begin(), live.end(), this), live.end());
}

// A function-local static built on first use; it holds raw pointers that each display adds in its
// constructor and removes in its destructor.
std::vector<LogModeVisualDisplay*>& LogModeVisualDisplay::liveDisplays()
{
    static std::vector<LogModeVisualDisplay*> displays;
    return displays;
}

void LogModeVisualDisplay::clearAllLogDisplays()
{
    for (auto* display : liveDisplays())
        display->clearLogDisplay();
}

void LogModeVisualDisplay::setDeviceList (MidiDeviceList* list)
{
    deviceList = list;
    updateAppearanceFromSettings();
}

juce::Colour LogModeVisualDisplay::windowBackground() const
{
    // A display without a window name takes the MAIN record's background.
    return settingsManager.getSettings (windowName.isNotEmpty() ? windowName : juce::String ("MAIN")).logBackgroundColor;
}

void LogModeVisualDisplay::setBackgroundColor (const juce::Colour& colour)
{
    listBox.setColour (juce::ListBox::backgroundColourId, colour);
    repaint();
}

// Picks the record whose text colour and size the rows use. With ALL's override on, ALL's record
// wins. Otherwise, on ALL it takes the first available device whose colour is not 0xffffffff or
// whose size is not 12, falling back to the first device and then to ALL. A named device uses its
// own record, and a named auxiliary window uses the window's record.
void LogModeVisualDisplay::updateAppearanceFromSettings()
{
    const auto& all = settingsManager.getSettings (SavedAppearanceSettingsManager::allName);
    auto source = all; // copied: the store hands out one record at a time

    if (! all.overrideAllAppearance)
    {
        if (currentDevice == SavedAppearanceSettingsManager::allName)
        {
            const auto devices = MidiDeviceList::availableDevices (deviceList);
            if (! devices.isEmpty())
            {
                source = settingsManager.getSettings (devices.getReference (0).name);

                for (const auto& device : devices)
                {
                    const auto& s = settingsManager.getSettings (device.name);
                    if (s.logTextColor != juce::Colour (0xffffffff) || s.logFontSize != 12.0f)
                    {
                        source = s;
                        break;
                    }
                }
            }
        }
        else if (currentDevice.isNotEmpty())
        {
            source = settingsManager.getSettings (currentDevice);
        }
        else if (isAuxiliaryWindow && windowName.isNotEmpty())
        {
            source = settingsManager.getSettings (windowName);
        }
    }

    textColor = source.logTextColor;
    font = FontFactory::monospacedRegular (source.logFontSize);
    // Rows are 4 px taller than the font: a 14 px font gives 18 px rows, which stepMatch also uses
    // to turn the scroll position into a row number.
    listBox.setRowHeight (static_cast<int> (font.getHeight() + 4.0f));
    listBox.repaint();
    repaint();
}

void LogModeVisualDisplay::paint (juce::Graphics& g)
{
    g.fillAll (windowBackground());
}

juce::Rectangle<int> LogModeVisualDisplay::getPausedMarkerBounds() const
{
    // The bottom 28 px of the list, inset 8 px at the sides and 3 px at top and bottom.
    return listBox.getBounds().removeFromBottom (28).reduced (8, 3);
}

void LogModeVisualDisplay::paintOverChildren (juce::Graphics& g)
{
    // The rows are painted by now.
    latency.paintEnded();

    // following turns false once the user scrolls up; see scrollBarMoved.
    if (! following)
    {
        // A bar across the bottom of the list, in the window's colours turned round.
        const auto area = getPausedMarkerBounds();
        const auto ink = windowBackground().contrasting (0.8f);
        g.setColour (ink.withAlpha (0.9f));
        g.fillRoundedRectangle (area.toFloat(), 4.0f);
        g.setColour (ink.contrasting (1.0f));
        g.setFont (FontFactory::make (13.0f));
        g.drawFittedText (pausedMarkerText, area.reduced (8, 0), juce::Justification::centred, 1);
    }

    if (emptyText.isEmpty() || ! getRows().isEmpty())
        return;

    g.setColour (windowBackground().contrasting (0.6f));
    g.setFont (FontFactory::make (16.0f));
    g.drawFittedText (emptyText, getLocalBounds().reduced (20), juce::Justification::centred, 4);
}

void LogModeVisualDisplay::setEmptyText (const juce::String& text)
{
    emptyText = text;
    repaint();
}

void LogModeVisualDisplay::resized()
{
    auto area = getLocalBounds();
    // The filter bar gets the height it asks for at the current width; the find bar and the column
    // header take fixed heights only while visible, and the list takes the rest.
    filterBar.setBounds (area.removeFromTop (filterBar.getHeightForWidth (area.getWidth())));
    if (findBar.isVisible())
        findBar.setBounds (area.removeFromTop (LogFindBar::height));
    if (columns.getHeader().isVisible())
    {
        columns.getHeader().setBounds (area.removeFromTop (LogColumns::headerHeight));
        // Columns fit the width left of the vertical scrollbar so the last column is not covered.
        columns.getHeader().resizeAllColumnsToFit (area.getWidth() - listBox.getVerticalScrollBar().getWidth());
    }
    listBox.setBounds (area);
}

int LogModeVisualDisplay::getNumRows()
{
    return numShownRows();
}

// When true, row N is read straight from getRows()[N] and shownRows is bypassed for counts and
// text.
bool LogModeVisualDisplay::rowsAreLines() const noexcept
{
    return filterBar.showsEverything() && foldedParts == 0;
}

int LogModeVisualDisplay::numShownRows() const
{
    return rowsAreLines() ? getRows().size() : static_cast<int> (shownRows.size());
}

int LogModeVisualDisplay::keptIndexOf (int row) const
{
    // A folded run shows its last line.
    return rowsAreLines() ? row : static_cast<int> (shownRows[static_cast<size_t> (row)].last - rawBase);
}

// A folded row's text is its last line followed by a marker and the run's count; a row number
// outside shownRows gives an empty string.
juce::String LogModeVisualDisplay::getShownRowText (int row) const
{
    if (rowsAreLines())
        return getRows()[row];

    if (row < 0 || static_cast<size_t> (row) >= shownRows.size())
        return {};

    const auto& shown = shownRows[static_cast<size_t> (row)];
    const auto text = getRows()[keptIndexOf (row)];
    return shown.count > 1 ? text + juce::String::fromUTF8 ("  \xc3\x97") + juce::String (shown.count) : text;
}

juce::StringArray LogModeVisualDisplay::getShownRows() const
{
    juce::StringArray rows;
    const auto count = numShownRows();
    for (int i = 0; i < count; ++i)
        rows.add (getShownRowText (i));
    return rows;
}

juce::StringArray& LogModeVisualDisplay::rawRows() noexcept
{
    // The main list keeps file lines and an auxiliary window keeps message lines;
    // setIsAuxiliaryWindow clears both when the role changes.
    return isAuxiliaryWindow ? messageLines : fileLines;
}

juce::String LogModeVisualDisplay::foldKeyOf (const juce::String& line)
{
    // The text without its time stamp: a log line's "2026-12-12 23:52:30.123 ", a list row's
    // "23:52:30.123 - ".
    if (TimestampFormat::startsWithDateTime (line))
        return line.substring (TimestampFormat::dateTimeLength + 1);

    // Without a date and time prefix, everything up to the first " - " is dropped; a line with
    // neither is its own key.
    const auto dash = line.indexOf (" - ");
    return dash >= 0 ? line.substring (dash + 3) : line;
}

// Takes a local index counted from rawBase. The main list asks the logger for the line's event by
// its offset key, so the event is found only while the logger still holds it; a negative offset
// finds nothing. wholeSize is filled only on that path.
const MidiEvent* LogModeVisualDisplay::eventOfLine (size_t local, int* wholeSize) const
{
    // A display window's rows keep their events whole.
    if (isAuxiliaryWindow)
        return local < auxiliaryEvents.size() && auxiliaryEvents[local].size() > 0 ? &auxiliaryEvents[local] : nullptr;

    if (logger == nullptr || local >= rawOffsets.size() || rawOffsets[local] < 0)
        return nullptr;

    const auto* detail = logger->findLineDetail (rawOffsets[local]);
    if (wholeSize != nullptr)
        *wholeSize = detail != nullptr ? detail->wholeSize : 0;
    return detail != nullptr ? &detail->event : nullptr;
}

// The parallel raw arrays grow together and stay the same length; the new line's absolute index is
// rawBase plus its local position, e.g. rawBase 500 with three kinds stored gives 502. Parts are
// folded before the line is shown, so the new row lands after the remade rows.
void LogModeVisualDisplay::appendRaw (juce::String line, MidiLogger::LineKind kind, juce::int64 offset, const MidiEvent* event)
{
    rawRows().add (std::move (line));
    rawKinds.push_back (kind);
    rawOffsets.push_back (offset);
    rawIsPart.push_back (false);
    if (isAuxiliaryWindow)
        auxiliaryEvents.push_back (event != nullptr ? *event : MidiEvent());

    const auto index = rawBase + static_cast<juce::int64> (rawKinds.size()) - 1;
    foldPartsUnder (index);
    showRaw (index);
}

// For a decoded meaning of n parts, with n at least 2, at most n - 1 earlier lines are sought and
// marked as parts, which then drop out of the shown rows.
void LogModeVisualDisplay::foldPartsUnder (juce::int64 index)
{
    const auto local = static_cast<size_t> (index - rawBase);
    const auto* whole = eventOfLine (local);
    if (whole == nullptr || whole->meaning == nullptr || whole->meaning->parts.size() < 2)
        return;

    // The parts are the device's messages right before it, so among the last lines; a line of
    // the device that is not one of them ends the search.
    const auto wanted = static_cast<size_t> (whole->meaning->parts.size() - 1);
    std::vector<size_t> parts;

    // Walks back from the line before the new one; looked counts every line examined, skipped ones
    // included, so at most maxLinesBetweenParts lines are read, and lines already folded or of
    // another device are passed over.
    for (size_t i = local, looked = 0; i-- > 0 && looked < maxLinesBetweenParts && parts.size() < wanted; ++looked)
    {
        if (rawIsPart[i])
            continue;

        const auto* event = eventOfLine (i);
        if (event == nullptr || event->device != whole->device)
            continue;

        if (! event->isPartOf (*whole))
            break;

        parts.push_back (i);
    }

    // With no parts found, no rows are remade.
    if (parts.empty())
        return;

    // The shown rows from the one that holds the earliest part are made again without the
    // parts: a folded run of the same words may hold one, and the rows after it move up.
    const auto earliest = rawBase + static_cast<juce::int64> (parts.back());
    auto keptRows = shownRows.size();
    // Drops every shown row whose run reaches the earliest part; those rows are rebuilt below.
    while (keptRows > 0 && shownRows[keptRows - 1].last >= earliest)
        --keptRows;

    // From the earliest part at the latest: a part hidden by the filters is in no shown row.
    const auto from = static_cast<size_t> ((keptRows < shownRows.size() ? juce::jmin (shownRows[keptRows].first, earliest) : earliest) - rawBase);
    shownRows.erase (shownRows.begin() + static_cast<std::ptrdiff_t> (keptRows), shownRows.end());

    // showRaw counts each hidden line again below, so hidden lines in the remade range are
    // uncounted first; the new parts are not marked yet, so a hidden part leaves hiddenCount here
    // and showRaw then skips it.
    for (auto i = from; i < local; ++i)
        if (! rawIsPart[i] && ! filterBar.isShown (rawKinds[i]))
            --hiddenCount;

    for (auto i : parts)
        rawIsPart[i] = true;
    foldedParts += static_cast<int> (parts.size());

    // Replays the remade range; the new line itself is not included, as appendRaw shows it next.
    for (auto i = from; i < local; ++i)
        showRaw (rawBase + static_cast<juce::int64> (i));

    // Row numbers from keptRows on now mean other rows.
    rowsRemadeFrom (static_cast<int> (keptRows));
}

// Selection ranges are cut at firstRow and matches at or after it are dropped. Example: rows 3 to
// 9 selected with firstRow 6 keep rows 3 to 5, and searchedRows drops to 6, so the next
// incremental search starts at row 5.
void LogModeVisualDisplay::rowsRemadeFrom (int firstRow)
{
    // Other rows under those numbers: they are no longer selected, and are searched again.
    const auto selected = listBox.getSelectedRows();
    juce::SparseSet<int> kept;
    for (int i = 0; i < selected.getNumRanges(); ++i)
    {
        const auto range = selected.getRange (i);
        if (range.getStart() < firstRow)
            kept.addRange ({ range.getStart(), juce::jmin (range.getEnd(), firstRow) });
    }
    if (kept != selected)
        listBox.setSelectedRows (kept, juce::dontSendNotification);

    while (! matchRows.empty() && matchRows.back() >= firstRow)
        matchRows.pop_back();
    if (currentMatch >= static_cast<int> (matchRows.size()))
        currentMatch = -1;
    searchedRows = juce::jmin (searchedRows, firstRow);
}

juce::String LogModeVisualDisplay::foldKeyOf (size_t local) const
{
    // A decoded line folds with the same meaning only: its own words are just its last part's.
    auto key = foldKeyOf (getRows()[static_cast<int> (local)]);
    if (const auto* event = eventOfLine (local); event != nullptr && event->meaning != nullptr)
        key << '\n'
            << event->device << '\n'
            << event->meaning->text;
    return key;
}

// Each line is counted as hidden, added to the last shown row when folding and the keys match, or
// opened as a new row. Example: with folding on, three successive undecoded lines reading "Dev:
// Clock" after their time stamps become one row with count 3 whose last is the third line.
void LogModeVisualDisplay::showRaw (juce::int64 index)
{
    const auto local = static_cast<size_t> (index - rawBase);
    const auto kind = rawKinds[local];

    if (rawIsPart[local])
        return; // folded under its decoded row

    if (! filterBar.isShown (kind))
    {
        ++hiddenCount;
        return;
    }

    if (filterBar.isFolding())
    {
        auto key = foldKeyOf (local);

        if (! shownRows.empty() && shownRows.back().key == key)
        {
            shownRows.back().last = index;
            ++shownRows.back().count;
            return;
        }

        // A different key between two equal lines starts a new run, so a run spans only
        // consecutive shown lines.
        shownRows.push_back ({ index, index, 1, std::move (key) });
        return;
    }

    shownRows.push_back ({ index, index, 1, {} });
}

// Drops raw lines from the front until at most limit remain, keeping counts and shown rows in
// step. Example: 10050 lines with limit 10000 give excess 50 and move rawBase up by 50.
void LogModeVisualDisplay::trimRaw (int limit)
{
    auto& rows = rawRows();
    const auto excess = rows.size() - limit;
    if (excess <= 0)
        return;

    const auto newBase = rawBase + excess;
    auto shownRowsGone = 0;

    // Shown rows whose lines are all gone go.
    while (! shownRows.empty() && shownRows.front().last < newBase)
    {
        shownRows.pop_front();
        ++shownRowsGone;
    }

    // Every shown line from a folded run's first to its last belongs to it (a different shown
    // line ends a run), so the run loses exactly the shown lines cut from its start.
    auto* front = ! shownRows.empty() && shownRows.front().first < newBase ? &shownRows.front() : nullptr;

    // Each cut line undoes what showRaw counted for it: a part leaves foldedParts, a hidden line
    // leaves hiddenCount, and a shown line inside the surviving front run lowers its count.
    for (int i = 0; i < excess; ++i)
    {
        if (rawIsPart[static_cast<size_t> (i)])
        {
            --foldedParts;
            continue;
        }

        const auto shown = filterBar.isShown (rawKinds[static_cast<size_t> (i)]);

        if (! shown)
            --hiddenCount;
        else if (front != nullptr && rawBase + i >= front->first)
            --front->count;
    }

    if (front != nullptr)
    {
        front->first = newBase;
        // Floored at 1 because the run still has its last line, which lies at or after newBase.
        front->count = juce::jmax (1, front->count);
    }

    rows.removeRange (0, excess);
    rawKinds.erase (rawKinds.begin(), rawKinds.begin() + excess);
    rawOffsets.erase (rawOffsets.begin(), rawOffsets.begin() + excess);
    rawIsPart.erase (rawIsPart.begin(), rawIsPart.begin() + excess);
    // Only an auxiliary window fills auxiliaryEvents; the erase is bounded by its length.
    if (! auxiliaryEvents.empty())
        auxiliaryEvents.erase (auxiliaryEvents.begin(), auxiliaryEvents.begin() + juce::jmin (excess, static_cast<int> (auxiliaryEvents.size())));
    rawBase = newBase;
    // Only whole shown rows gone change row numbers; a run that merely shrank keeps its row.
    shiftRowsUp (shownRowsGone);
}

// Example: a selection of rows 3 to 7 with 5 rows removed becomes rows 0 to 2, and a range lying
// wholly within the first 5 rows disappears.
void LogModeVisualDisplay::shiftRowsUp (int removedRows)
{
    if (removedRows <= 0)
        return;

    // The list box keeps its selection by row number: the rows it meant are now higher up.
    const auto selected = listBox.getSelectedRows();
    juce::SparseSet<int> moved;
    for (int i = 0; i < selected.getNumRanges(); ++i)
    {
        const auto range = selected.getRange (i);
        const auto start = juce::jmax (0, range.getStart() - removedRows), end = range.getEnd() - removedRows;
        if (end > start)
            moved.addRange ({ start, end });
    }
    listBox.setSelectedRows (moved, juce::dontSendNotification);

    const auto currentRow = getCurrentMatchRow();
    // Matches in removed rows are erased and the rest move up; the current match is found again by
    // its shifted row, and if that row was removed no match is current.
    const auto firstKept = std::lower_bound (matchRows.begin(), matchRows.end(), removedRows);
    matchRows.erase (matchRows.begin(), firstKept);
    for (auto& row : matchRows)
        row -= removedRows;

    currentMatch = -1;
    if (currentRow >= removedRows)
        currentMatch = static_cast<int> (std::lower_bound (matchRows.begin(), matchRows.end(), currentRow - removedRows) - matchRows.begin());

    searchedRows = juce::jmax (0, searchedRows - removedRows);
}

// Empties every raw array and counter, then rebuilds so shownRows, the selection and the matches
// empty too.
void LogModeVisualDisplay::clearRaw()
{
    rawRows().clear();
    rawKinds.clear();
    rawOffsets.clear();
    rawIsPart.clear();
    foldedParts = 0;
    auxiliaryEvents.clear();
    rawBase = 0;
    latency.forget();
    rebuildShownRows();
}

// Used when raw lines map to rows differently, as after a filter change; parts stay folded because
// rawIsPart is kept.
void LogModeVisualDisplay::rebuildShownRows()
{
    // Other rows under the same numbers: nothing stays selected or found.
    listBox.deselectAllRows();
    shownRows.clear();
    hiddenCount = 0;
    searchedRows = 0;
    matchRows.clear();
    currentMatch = -1;

    for (size_t i = 0; i < rawKinds.size(); ++i)
        showRaw (rawBase + static_cast<juce::int64> (i));
}

void LogModeVisualDisplay::filtersChanged()
{
    rebuildShownRows();
    refreshList();
    // Passing true treats a filter change as new rows, so a list that is following jumps to its
    // bottom.
    scrollToLastRowIfWanted (true);

    if (onFiltersChanged)
        onFiltersChanged();
}

// Order matters: the selection fill, then the find highlight over it, then the text.
void LogModeVisualDisplay::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= getNumRows())
        return;

    if (selected)
        g.fillAll (juce::Colour (0xff483d8b));

    // Found rows in amber, the chosen one stronger and framed; the found text marked within.
    const auto found = isFindBarShown() && std::binary_search (matchRows.begin(), matchRows.end(), row) ? findQuery : juce::String();
    const auto amber = juce::Colour (0xffffb300);
    if (found.isNotEmpty())
    {
        const auto isCurrent = row == getCurrentMatchRow();
        g.fillAll (amber.withAlpha (isCurrent ? 0.38f : 0.16f));
        if (isCurrent)
        {
            g.setColour (amber);
            g.drawRect (0, 0, width, height, 2);
        }
    }

    g.setFont (font);
    g.setColour (textColor);

    // With columns the row is drawn from its cells; without them it is one line of text inset 5 px
    // at each side.
    if (columns.getHeader().isVisible())
    {
        columns.paintRow (g, getShownRowCells (row), height, found, amber.withAlpha (0.55f));
        return;
    }

    // A SysEx row shows its bytes after its line, cut at the row's width (the tooltip has them all).
    auto text = getShownRowText (row);
    if (const auto* bytes = getSysExBytes (row))
        text << "   " << RecentSysEx::toHex (*bytes, 256);

    LogColumns::drawCell (g, text, { 5, 0, width - 10, height }, found, amber.withAlpha (0.55f));
}

juce::String LogModeVisualDisplay::getRowText (int row) const
{
    // Find and copy use this text, so they see the same cells the columns show.
    if (! columns.getHeader().isVisible())
        return getShownRowText (row);

    return ShownRows::toText ({ getShownRowCells (row) }).trimCharactersAtEnd ("\n");
}

// One line per selected row, each ending in a newline; selected numbers past the shown rows are
// skipped.
juce::String LogModeVisualDisplay::getSelectedRowsText() const
{
    juce::String text;
    const auto selected = listBox.getSelectedRows();
    for (int i = 0; i < selected.size(); ++i)
    {
        const auto row = selected[i];
        if (row < numShownRows())
            text << getRowText (row) << "\n";
    }
    return text;
}

// Returns false and leaves the clipboard alone when there is nothing to copy.
bool LogModeVisualDisplay::copySelectedRows()
{
    const auto text = getSelectedRowsText();
    if (text.isEmpty())
        return false;

    juce::SystemClipboard::copyTextToClipboard (text);
    return true;
}

void LogModeVisualDisplay::selectAllRows()
{
    if (numShownRows() > 0)
        listBox.selectRangeOfRows (0, numShownRows() - 1, true);
}

// Opening searches from scratch, since matches are not kept while the bar is hidden; the field
// takes focus even when the bar was already open.
void LogModeVisualDisplay::showFindBar()
{
    if (! findBar.isVisible())
    {
        findBar.setVisible (true);
        resized();
        updateMatches (true);
        listBox.repaint();
    }

    findBar.focusField();
}

// With the bar hidden, updateMatches empties the matches and zeroes the count; focus returns to
// the list so its keys work.
void LogModeVisualDisplay::hideFindBar()
{
    if (! findBar.isVisible())
        return;

    findBar.setVisible (false);
    resized();
    updateMatches (true);
    listBox.repaint();
    listBox.grabKeyboardFocus();
}

// Returns -1 when no match is chosen or the index is out of range.
int LogModeVisualDisplay::getCurrentMatchRow() const noexcept
{
    return currentMatch >= 0 && static_cast<size_t> (currentMatch) < matchRows.size() ? matchRows[static_cast<size_t> (currentMatch)] : -1;
}

// Search is incremental. Example: with 100 rows searched and 120 shown, start is 99, matches from
// row 99 on are dropped, and rows 99 to 119 are tested; from scratch start clamps to 0. The chosen
// match stays chosen only if its row still matches, and the bar shows position 0 when none is
// chosen.
void LogModeVisualDisplay::updateMatches (bool fromScratch)
{
    const auto searching = findBar.isVisible() && findQuery.isNotEmpty();

    if (fromScratch || ! searching)
    {
        matchRows.clear();
        currentMatch = -1;
        searchedRows = 0;
    }

    if (searching)
    {
        // Only rows not searched yet, and the last one searched again: a folded run there may
        // have grown. Polls cost the new rows, not the rows kept.
        const auto rows = numShownRows();
        const auto start = juce::jlimit (0, rows, searchedRows - 1);
        const auto currentRow = getCurrentMatchRow();

        while (! matchRows.empty() && matchRows.back() >= start)
            matchRows.pop_back();

        for (int row = start; row < rows; ++row)
            if (getRowText (row).containsIgnoreCase (findQuery))
                matchRows.push_back (row);

        searchedRows = rows;

        if (currentRow >= 0)
        {
            const auto found = std::lower_bound (matchRows.begin(), matchRows.end(), currentRow);
            currentMatch = found != matchRows.end() && *found == currentRow ? static_cast<int> (found - matchRows.begin()) : -1;
        }
    }

    findBar.setCount (currentMatch + 1, static_cast<int> (matchRows.size()));
}

void LogModeVisualDisplay::rowTextChanged()
{
    updateMatches (true);
    listBox.repaint();
}

// With no match chosen, the view decides. Example: a view top at 360 px with 18 px rows is row 20,
// so forward picks the first match at row 20 or later, wrapping to the first match. Once chosen,
// steps wrap: with 5 matches, stepping back from index 0 gives 4.
void LogModeVisualDisplay::stepMatch (bool forward)
{
    if (matchRows.empty())
        return;

    const auto count = static_cast<int> (matchRows.size());

    if (currentMatch < 0)
    {
        // From the view: the first match from its top row down, or the last from its bottom up.
        const auto rowHeight = juce::jmax (1, listBox.getRowHeight());
        const auto top = listBox.getViewport()->getViewPositionY() / rowHeight;
        const auto bottom = (listBox.getViewport()->getViewPositionY() + listBox.getViewport()->getViewHeight()) / rowHeight;

        if (forward)
        {
            const auto next = std::lower_bound (matchRows.begin(), matchRows.end(), top);
            currentMatch = next != matchRows.end() ? static_cast<int> (next - matchRows.begin()) : 0;
        }
        else
        {
            const auto after = std::upper_bound (matchRows.begin(), matchRows.end(), bottom);
            currentMatch = after != matchRows.begin() ? static_cast<int> (after - matchRows.begin()) - 1 : count - 1;
        }
    }
    else
    {
        currentMatch = (currentMatch + (forward ? 1 : count - 1)) % count;
    }

    listBox.scrollToEnsureRowIsOnscreen (getCurrentMatchRow());
    listBox.repaint();
    findBar.setCount (currentMatch + 1, count);
}

// Command-F, -C and -A always act; F3 (Shift-F3 backwards) and Escape act only while the find bar
// is shown, and anything else returns false so other components can handle it.
bool LogModeVisualDisplay::keyPressed (const juce::KeyPress& key)
{
    const auto command = juce::ModifierKeys::commandModifier;

    if (key == juce::KeyPress ('f', command, 0))
    {
        showFindBar();
        return true;
    }

    if (key == juce::KeyPress ('c', command, 0))
    {
        copySelectedRows();
        return true;
    }

    if (key == juce::KeyPress ('a', command, 0))
    {
        selectAllRows();
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::F3Key) && isFindBarShown())
    {
        stepMatch (! key.getModifiers().isShiftDown());
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::escapeKey) && isFindBarShown())
    {
        hideFindBar();
        return true;
    }

    return false;
}

// Copy needs a selection, Select All needs rows, and Save appears only when onSaveShownRows is
// set; contextItemChosen maps the ids back to actions.
juce::PopupMenu LogModeVisualDisplay::makeContextMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (copyItem, "Copy", listBox.getNumSelectedRows() > 0);
    menu.addItem (selectAllItem, "Select All", numShownRows() > 0);
    menu.addSeparator();
    menu.addItem (findItem, "Find...");
    if (onSaveShownRows)
        menu.addItem (saveShownRowsItem, "Save Shown Rows...");
    return menu;
}

void LogModeVisualDisplay::contextItemChosen (int itemId)
{
    switch (itemId)
    {
        case copyItem: copySelectedRows(); break;
        case selectAllItem: selectAllRows(); break;
        case findItem: showFindBar(); break;
        case saveShownRowsItem:
            if (onSaveShownRows)
                onSaveShownRows();
            break;
        default: break;
    }
}

void LogModeVisualDisplay::showContextMenu()
{
    // The menu is asynchronous; the SafePointer makes a choice that arrives after the display is
    // deleted do nothing.
    makeContextMenu().showMenuAsync (juce::PopupMenu::Options(), [safe = juce::Component::SafePointer<LogModeVisualDisplay> (this)] (int chosen)
    {
        if (auto* display = safe.getComponent())
            display->contextItemChosen (chosen);
    });
}

void LogModeVisualDisplay::listBoxItemClicked (int, const juce::MouseEvent& event)
{
    // Only a popup-menu click opens the menu; other clicks are left to the list box's own
    // selection.
    if (event.mods.isPopupMenu())
        showContextMenu();
}

void LogModeVisualDisplay::backgroundClicked (const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu())
        showContextMenu();
}

// Only a row whose kept line is of the SysEx kind has bytes; they are looked up by the line's
// text, in the window's own store or in the logger's.
const juce::MemoryBlock* LogModeVisualDisplay::getSysExBytes (int row) const
{
    if (row < 0 || row >= numShownRows())
        return nullptr;

    const auto index = keptIndexOf (row);
    if (rawKinds[static_cast<size_t> (index)] != MidiLogger::LineKind::sysEx)
        return nullptr;

    const auto& line = getRows().getReference (index);
    return isAuxiliaryWindow ? auxiliarySysEx.find (line) : logger != nullptr ? logger->findSysExBytes (line)
                                                                              : nullptr;
}

// A decoded row's tooltip lists the meaning and then its parts, one per line; otherwise a SysEx
// row shows its bytes, and any other row shows nothing.
juce::String LogModeVisualDisplay::getTooltipForRow (int row)
{
    // A decoded row shows the messages it was made of, each in hex.
    if (const auto* event = getRowEvent (row); event != nullptr && event->meaning != nullptr && ! event->meaning->parts.isEmpty())
        return event->meaning->text + "\n" + event->meaning->parts.joinIntoString ("\n");

    if (const auto* bytes = getSysExBytes (row))
        return RecentSysEx::toHex (*bytes, 4096);

    return {};
}

const MidiEvent* LogModeVisualDisplay::getRowEvent (int row) const
{
    if (row < 0 || row >= numShownRows())
        return nullptr;

    return eventOfLine (static_cast<size_t> (keptIndexOf (row)));
}

ShownRows::Row LogModeVisualDisplay::getShownRowCells (int row) const
{
    if (row < 0 || row >= numShownRows())
        return {};

    // The fold count is 1 when rows are lines, otherwise the run's count; the cells are built from
    // the run's last line and its event.
    const auto folded = rowsAreLines() ? 1 : shownRows[static_cast<size_t> (row)].count;
    auto wholeSize = 0;
    const auto* event = eventOfLine (static_cast<size_t> (keptIndexOf (row)), &wholeSize);
    return LogColumns::cellsOf (getRows()[keptIndexOf (row)], event, folded, wholeSize);
}

std::vector<ShownRows::Row> LogModeVisualDisplay::getShownRowsCells() const
{
    std::vector<ShownRows::Row> rows;
    const auto count = numShownRows();
    rows.reserve (static_cast<size_t> (count));
    for (int i = 0; i < count; ++i)
        rows.push_back (getShownRowCells (i));
    return rows;
}

void LogModeVisualDisplay::timerCallback()
{
    loadLogContent();
}

void LogModeVisualDisplay::refreshList()
{
    // Matches are brought up to date incrementally before the list box re-reads its rows, so the
    // highlights fit the new content.
    updateMatches (false);
    filterBar.setHiddenCount (hiddenCount);
    listBox.updateContent();
    ++refreshCount;
}

void LogModeVisualDisplay::scrollToLastRowIfWanted (bool rowsAdded)
{
    const auto rows = getNumRows();

    if (autoScroll && following && rowsAdded && rows > 0)
    {
        listBox.scrollToEnsureRowIsOnscreen (rows - 1);
        // Records where following left the scrollbar, so scrollBarMoved can tell this jump from
        // the user scrolling up.
        followedStart = listBox.getVerticalScrollBar().getCurrentRangeStart();
    }
}

bool LogModeVisualDisplay::isScrolledToBottom() const
{
    const auto& bar = listBox.getVerticalScrollBar();
    // Within one unit of the end counts as the bottom.
    return bar.getCurrentRange().getEnd() >= bar.getMaximumRangeLimit() - 1.0;
}

void LogModeVisualDisplay::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
{
    // Told after the fact (the scrollbar posts its news), so the position decides: at the
    // bottom the list follows; moved up from where following last left it, the user scrolled.
    auto nowFollowing = following;

    // Example: following left the list at 400; a move to 399.7 keeps following, while a move to
    // 399 pauses it.
    if (isScrolledToBottom())
        nowFollowing = true;
    else if (newRangeStart < followedStart - 0.5)
        nowFollowing = false;

    if (nowFollowing)
        followedStart = newRangeStart;

    if (nowFollowing != following)
    {
        following = nowFollowing;
        // Only the marker's area changes.
        repaint (getPausedMarkerBounds());
    }
}

// Lines are cut at each newline with a trailing carriage return removed, and each gets an offset
// key from the followed generation and the file position of its start. consumed moves only past
// the last newline. Example: "a\nb" read from position 100 adds row "a" at 100 and leaves consumed
// at 102, so "b" is read again next time.
void LogModeVisualDisplay::appendCompleteLines (const char* data, size_t size, juce::int64& consumed, bool& rowsAdded)
{
    // Only lines that end in a newline become rows: the logger's writer may be half way through
    // the last one, and the next poll reads it again from its start.
    size_t lineStart = 0;

    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] != '\n')
            continue;

        auto lineEnd = i;
        if (lineEnd > lineStart && data[lineEnd - 1] == '\r')
            --lineEnd;

        auto line = juce::String::fromUTF8 (data + lineStart, static_cast<int> (lineEnd - lineStart));
        const auto kind = MidiLogger::classifyLine (line);
        const auto offset = MidiLogger::lineKey (followedGeneration, consumed + static_cast<juce::int64> (lineStart));
        appendRaw (std::move (line), kind, offset, nullptr);
        rowsAdded = true;

        // A row that scrolls into view at once: its event's arrival, while the logger knows it.
        if (ViewLatency::isEnabled() && following && logger != nullptr)
            if (const auto* detail = logger->findLineDetail (offset))
                latency.noteArrival (detail->event.steadyMicros);

        lineStart = i + 1;
    }

    consumed += static_cast<juce::int64> (lineStart);
}

void LogModeVisualDisplay::setMaxLines (int newMaximum)
{
    // Example: 500 becomes 1000 and 80000 becomes 50000.
    maxLines = juce::jlimit (1000, 50000, newMaximum);

    // Rows are trimmed at once only when the file lines exceed the new limit; a raised limit shows
    // more rows only as new lines arrive.
    if (fileLines.size() > maxLines)
    {
        trimFileLines();
        refreshList();
    }
}

// Reads 1 MiB blocks from the end. Example: with maxLines 1000 it returns the position after the
// 1002nd newline from the end, so 1001 complete lines are read and the trim keeps the last 1000. A
// short read, or a file with fewer newlines, gives 0: the whole file.
juce::int64 LogModeVisualDisplay::findTailStart (juce::FileInputStream& in, juce::int64 size) const
{
    // Backwards in blocks until the block holds more line ends than the list keeps; the tail
    // starts after the line end that is one too many.
    constexpr juce::int64 blockSize = 1 << 20;
    std::vector<char> block;
    int lineEnds = 0;
    auto position = size;

    while (position > 0)
    {
        const auto length = juce::jmin (blockSize, position);
        position -= length;
        block.resize (static_cast<size_t> (length));
        in.setPosition (position);

        if (in.read (block.data(), static_cast<int> (length)) != static_cast<int> (length))
            return 0;

        for (auto i = length; i-- > 0;)
        {
            // The file's last line end closes the newest row; each one before it closes one more.
            if (block[static_cast<size_t> (i)] == '\n' && ++lineEnds > maxLines + 1)
                return position + i + 1;
        }
    }

    return 0;
}

void LogModeVisualDisplay::trimFileLines()
{
    trimRaw (maxLines);
}

// Returns false only while the writer is between files, and the caller then skips the poll. An
// auxiliary window, a missing logger or a logger writing another file is not followed. After
// exactly one rotation (e.g. followed 6, now 8) the unread end of the rotated file is appended
// first; after more, that end is skipped. The file position then resets so the new file is read
// from its start.
bool LogModeVisualDisplay::followRotation (bool& rowsAdded)
{
    if (logger == nullptr || isAuxiliaryWindow || logger->logFile != logFile)
        return true;

    const auto sequence = logger->getRotationSequence();

    // The writer is between files: the next poll sees the new one with its banner.
    if (sequence % 2 != 0)
        return false;

    if (sequence == followedSequence)
        return true;

    // The file being followed is now "name.1.ext" (unless several rotations passed since the
    // last poll, or none are kept): its last lines are read before the new file's first.
    if (sequence == followedSequence + 2 && lastFileSize != 0 && ! fileLines.isEmpty())
    {
        const auto previous = MidiLogger::rotatedFile (logFile, 1);
        juce::FileInputStream in (previous);

        if (in.openedOk() && in.getTotalLength() > lastFileSize)
        {
            in.setPosition (lastFileSize);
            juce::MemoryBlock block;
            in.readIntoMemoryBlock (block, static_cast<ssize_t> (in.getTotalLength() - lastFileSize));
            auto consumed = lastFileSize;
            appendCompleteLines (static_cast<const char*> (block.getData()), block.getSize(), consumed, rowsAdded);
        }
    }

    followedSequence = sequence;
    followedGeneration = static_cast<juce::int64> (sequence / 2);
    lastFileSize = 0;
    lastModificationTime = juce::Time();
    continuingAfterRotation = true;
    return true;
}

// One poll. A missing file clears the rows unless a rotation just happened, and an unchanged file
// only settles rows a rotation added. Otherwise new bytes are read from lastFileSize, or only the
// file's tail is read when the file shrank or nothing was read yet.
void LogModeVisualDisplay::loadLogContent()
{
    bool rowsAdded = false;

    if (! followRotation (rowsAdded))
        return;

    if (! logFile.existsAsFile())
    {
        if (! fileLines.isEmpty() && ! continuingAfterRotation)
        {
            clearRaw();
            refreshList();
        }

        lastFileSize = 0;
        lastModificationTime = juce::Time();
        return;
    }

    const auto modified = logFile.getLastModificationTime();
    const auto size = logFile.getSize();

    if (modified == lastModificationTime && size == lastFileSize)
    {
        if (rowsAdded)
        {
            trimFileLines();
            refreshList();
            scrollToLastRowIfWanted (rowsAdded);
        }
        return;
    }

    const auto sequenceBefore = logger != nullptr ? logger->getRotationSequence() : 0;
    // A smaller file counts as a new one and is read again from its tail; the same size with a
    // newer modification time reads incrementally and finds nothing new.
    const auto incremental = size >= lastFileSize && lastFileSize != 0 && ! fileLines.isEmpty();

    // After a rotation the new file is read from its start and the rows shown stay.
    const auto fromStart = ! incremental && continuingAfterRotation;
    juce::int64 consumed = 0;
    juce::MemoryBlock block;

    if (incremental)
    {
        consumed = lastFileSize;

        if (size > lastFileSize)
        {
            juce::FileInputStream in (logFile);
            if (! in.openedOk())
                return;

            in.setPosition (lastFileSize);
            in.readIntoMemoryBlock (block, static_cast<ssize_t> (size - lastFileSize));
        }
    }
    else
    {
        juce::FileInputStream in (logFile);
        if (in.openedOk())
        {
            // Only the last maxLines lines are kept, so only the tail is read: a long log does
            // not stall the first switch to this view.
            const auto start = findTailStart (in, size);
            in.setPosition (start);
            consumed = start;
            in.readIntoMemoryBlock (block, static_cast<ssize_t> (size - start));
        }
    }

    // A rotation while the file was read: what was read may belong to either file, so the
    // next poll reads again.
    if (logger != nullptr && ! isAuxiliaryWindow && logger->getRotationSequence() != sequenceBefore)
        return;

    // A full read replaces the rows, except right after a rotation, where the new file's lines
    // follow the old ones.
    if (! incremental && ! fromStart)
        clearRaw();

    appendCompleteLines (static_cast<const char*> (block.getData()), block.getSize(), consumed, rowsAdded);
    trimFileLines();

    if (rowsAdded || ! incremental)
        refreshList();

    continuingAfterRotation = false;
    scrollToLastRowIfWanted (rowsAdded);

    // lastFileSize holds the position after the last complete line, not the file size, so a
    // half-written line keeps the file looking changed and is read again on each poll until it
    // ends.
    lastFileSize = consumed;
    lastModificationTime = modified;
}

// Loads once immediately, then on each timer tick; a second call while the timer runs does
// nothing.
void LogModeVisualDisplay::startLoadingLog (int intervalMs)
{
    if (isTimerRunning())
        return;

    loadLogContent();
    startTimer (intervalMs);
}

void LogModeVisualDisplay::logFileGrew()
{
    // Only while the list follows the file: the poll's timer runs exactly then.
    if (isTimerRunning())
        loadLogContent();
}

void LogModeVisualDisplay::stopLoadingLog()
{
    stopTimer();
}

// For the main list the file position is forgotten, so the next poll treats the file as new and
// reads its tail again.
void LogModeVisualDisplay::clearLogDisplay()
{
    clearRaw();

    if (! isAuxiliaryWindow)
    {
        lastFileSize = 0;
        lastModificationTime = juce::Time();
    }

    refreshList();
}

// Unlike clearLogDisplay, the file position is kept, so the main list then shows only lines
// written after this.
void LogModeVisualDisplay::clearShownRows()
{
    clearRaw();
    refreshList();
    repaint();
}

void LogModeVisualDisplay::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &settingsManager)
        return;

    // Any change in the store re-reads both the background and the text appearance.
    listBox.setColour (juce::ListBox::backgroundColourId, windowBackground());
    repaint();
    updateAppearanceFromSettings();
    repaint();
}

void LogModeVisualDisplay::setCurrentDevice (const juce::String& deviceName)
{
    // The same name does nothing; another name re-picks the record the rows use.
    if (deviceName == currentDevice)
        return;

    currentDevice = deviceName;
    updateAppearanceFromSettings();
}

void LogModeVisualDisplay::setWindowName (const juce::String& name)
{
    windowName = name;
    listBox.setColour (juce::ListBox::backgroundColourId, windowBackground());
    repaint();
}

void LogModeVisualDisplay::addMessage (const MidiEvent& event)
{
    // Only an auxiliary window takes events, and only from routed devices. Each becomes a row
    // "time - device: message" with offset -1 and keeps a copy of its event for folding. SysEx
    // bytes are stored under the row's text for getSysExBytes, and the list is trimmed to
    // maxMessageLines.
    if (! isAuxiliaryWindow || ! isDeviceRouted (event.device))
        return;

    auto line = TimestampFormat::timeMillis (juce::Time (event.wallMillis)) + " - " + event.device + ": " + formatMidiMessage (event);
    if (event.kind == MidiEventKind::sysEx)
        auxiliarySysEx.add (line, event.bytes(), static_cast<size_t> (event.size()));
    appendRaw (std::move (line), MidiLogger::kindOf (event.kind), -1, &event);
    trimRaw (maxMessageLines);
    if (following)
        latency.noteArrival (event.steadyMicros);

    refreshList();
    scrollToLastRowIfWanted (true);
}

bool LogModeVisualDisplay::isDeviceRouted (const juce::String& deviceName) const
{
    return routedDevices.count (deviceName) > 0;
}

juce::String LogModeVisualDisplay::formatMidiMessage (const MidiEvent& event)
{
    // What the message means when the decoder knows; its own words otherwise.
    const auto& naming = MidiEventText::viewNaming();
    const auto text = event.meaning != nullptr ? event.meaning->text
                      : naming.isDefault()     ? MidiEventText::format (event, MidiEventText::Style::row)
                                               : MidiEventText::formatForView (event, naming);
    const auto channel = event.meaning != nullptr ? event.meaning->channel : event.channel();
    // Example: channel 3 puts "(Ch 3) " before the text, and a channel below 1 adds nothing.
    return channel >= 1 ? "(Ch " + juce::String (channel) + ") " + text : text;
}

// Switching role resets the latency meter, clears both line lists and shows columns only on the
// main list. The main list polls every 100 ms and drops its routed devices, while an auxiliary
// window stops polling.
void LogModeVisualDisplay::setIsAuxiliaryWindow (bool isAuxiliary)
{
    isAuxiliaryWindow = isAuxiliary;
    latency = ViewLatency (isAuxiliary ? ViewLatency::View::window : ViewLatency::View::log);

    // The other role's lines go: each role keeps its own.
    fileLines.clear();
    messageLines.clear();
    clearRaw();

    // Only the main list has columns: a display window's rows say who spoke in their text.
    columns.getHeader().setVisible (! isAuxiliary);
    resized();

    if (isAuxiliary)
    {
        stopTimer();
        refreshList();
    }
    else
    {
        startTimer (100);
        routedDevices.clear();
    }
}

void LogModeVisualDisplay::addRoutedDevice (const juce::String& deviceName)
{
    routedDevices.insert (deviceName);
}

void LogModeVisualDisplay::removeRoutedDevice (const juce::String& deviceName)
{
    routedDevices.erase (deviceName);
}
} // namespace Corvane
