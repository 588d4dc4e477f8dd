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
    logFile = trafficLogger.logFile;
    followedSequence = trafficLogger.getRotationSequence() & ~juce::uint64 (1);
    followedGeneration = static_cast<juce::int64> (followedSequence / 2);
    listBox.setColour (juce::ListBox::outlineColourId, juce::Colour (0x00000000));
    setOpaque (true);
    settingsManager.addChangeListener (this);
    liveDisplays().push_back (this);
    listBox.setColour (juce::ListBox::backgroundColourId, settingsManager.getSettings ("MAIN").logBackgroundColor);
    repaint();
    updateAppearanceFromSettings();
    listBox.getVerticalScrollBar().addListener (this);
}

LogModeVisualDisplay::~LogModeVisualDisplay()
{
    listBox.getVerticalScrollBar().removeListener (this);
    stopTimer();
    settingsManager.removeChangeListener (this);
    auto& live = liveDisplays();
    live.erase (std::remove (live.begin(), live.end(), this), live.end());
}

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
    return settingsManager.getSettings (windowName.isNotEmpty() ? windowName : juce::String ("MAIN")).logBackgroundColor;
}

void LogModeVisualDisplay::setBackgroundColor (const juce::Colour& colour)
{
    listBox.setColour (juce::ListBox::backgroundColourId, colour);
    repaint();
}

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
    return listBox.getBounds().removeFromBottom (28).reduced (8, 3);
}

void LogModeVisualDisplay::paintOverChildren (juce::Graphics& g)
{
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
    filterBar.setBounds (area.removeFromTop (filterBar.getHeightForWidth (area.getWidth())));
    if (columns.getHeader().isVisible())
    {
        columns.getHeader().setBounds (area.removeFromTop (LogColumns::headerHeight));
        columns.getHeader().resizeAllColumnsToFit (area.getWidth() - listBox.getVerticalScrollBar().getWidth());
    }
    listBox.setBounds (area);
}

int LogModeVisualDisplay::getNumRows()
{
    return numShownRows();
}

int LogModeVisualDisplay::numShownRows() const
{
    return filterBar.showsEverything() ? getRows().size() : static_cast<int> (shownRows.size());
}

int LogModeVisualDisplay::keptIndexOf (int row) const
{
    // A folded run shows its last line.
    return filterBar.showsEverything() ? row : static_cast<int> (shownRows[static_cast<size_t> (row)].last - rawBase);
}

juce::String LogModeVisualDisplay::getShownRowText (int row) const
{
    if (filterBar.showsEverything())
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
    return isAuxiliaryWindow ? messageLines : fileLines;
}

juce::String LogModeVisualDisplay::foldKeyOf (const juce::String& line)
{
    // The text without its time stamp: a log line's "2026-12-12 23:52:30.123 ", a list row's
    // "23:52:30.123 - ".
    if (TimestampFormat::startsWithDateTime (line))
        return line.substring (TimestampFormat::dateTimeLength + 1);

    const auto dash = line.indexOf (" - ");
    return dash >= 0 ? line.substring (dash + 3) : line;
}

void LogModeVisualDisplay::appendRaw (juce::String line, MidiLogger::LineKind kind, juce::int64 offset, const MidiEvent* event)
{
    rawRows().add (std::move (line));
    rawKinds.push_back (kind);
    rawOffsets.push_back (offset);
    if (isAuxiliaryWindow)
        auxiliaryEvents.push_back (event != nullptr ? *event : MidiEvent());
    showRaw (rawBase + static_cast<juce::int64> (rawKinds.size()) - 1);
}

void LogModeVisualDisplay::showRaw (juce::int64 index)
{
    const auto local = static_cast<size_t> (index - rawBase);
    const auto kind = rawKinds[local];

    if (! filterBar.isShown (kind))
    {
        ++hiddenCount;
        return;
    }

    if (filterBar.isFolding())
    {
        auto key = foldKeyOf (getRows()[static_cast<int> (local)]);

        if (! shownRows.empty() && shownRows.back().key == key)
        {
            shownRows.back().last = index;
            ++shownRows.back().count;
            return;
        }

        shownRows.push_back ({ index, index, 1, std::move (key) });
        return;
    }

    shownRows.push_back ({ index, index, 1, {} });
}

void LogModeVisualDisplay::trimRaw (int limit)
{
    auto& rows = rawRows();
    const auto excess = rows.size() - limit;
    if (excess <= 0)
        return;

    const auto newBase = rawBase + excess;

    // Shown rows whose lines are all gone go.
    while (! shownRows.empty() && shownRows.front().last < newBase)
        shownRows.pop_front();

    // Every shown line from a folded run's first to its last belongs to it (a different shown
    // line ends a run), so the run loses exactly the shown lines cut from its start.
    auto* front = ! shownRows.empty() && shownRows.front().first < newBase ? &shownRows.front() : nullptr;

    for (int i = 0; i < excess; ++i)
    {
        const auto shown = filterBar.isShown (rawKinds[static_cast<size_t> (i)]);

        if (! shown)
            --hiddenCount;
        else if (front != nullptr && rawBase + i >= front->first)
            --front->count;
    }

    if (front != nullptr)
    {
        front->first = newBase;
        front->count = juce::jmax (1, front->count);
    }

    rows.removeRange (0, excess);
    rawKinds.erase (rawKinds.begin(), rawKinds.begin() + excess);
    rawOffsets.erase (rawOffsets.begin(), rawOffsets.begin() + excess);
    if (! auxiliaryEvents.empty())
        auxiliaryEvents.erase (auxiliaryEvents.begin(), auxiliaryEvents.begin() + juce::jmin (excess, static_cast<int> (auxiliaryEvents.size())));
    rawBase = newBase;
}

void LogModeVisualDisplay::clearRaw()
{
    rawRows().clear();
    rawKinds.clear();
    rawOffsets.clear();
    auxiliaryEvents.clear();
    rawBase = 0;
    rebuildShownRows();
}

void LogModeVisualDisplay::rebuildShownRows()
{
    shownRows.clear();
    hiddenCount = 0;

    for (size_t i = 0; i < rawKinds.size(); ++i)
        showRaw (rawBase + static_cast<juce::int64> (i));
}

void LogModeVisualDisplay::filtersChanged()
{
    rebuildShownRows();
    refreshList();
    scrollToLastRowIfWanted (true);

    if (onFiltersChanged)
        onFiltersChanged();
}

void LogModeVisualDisplay::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= getNumRows())
        return;

    if (selected)
        g.fillAll (juce::Colour (0xff483d8b));

    g.setFont (font);
    g.setColour (textColor);

    if (columns.getHeader().isVisible())
    {
        columns.paintRow (g, getShownRowCells (row), height);
        return;
    }

    // A SysEx row shows its bytes after its line, cut at the row's width (the tooltip has them all).
    auto text = getShownRowText (row);
    if (const auto* bytes = getSysExBytes (row))
        text << "   " << RecentSysEx::toHex (*bytes, 256);

    g.drawText (text, 5, 0, width - 10, height, juce::Justification::centredLeft, true);
}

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

    const auto index = static_cast<size_t> (keptIndexOf (row));

    if (isAuxiliaryWindow)
        return index < auxiliaryEvents.size() && auxiliaryEvents[index].size() > 0 ? &auxiliaryEvents[index] : nullptr;

    if (logger == nullptr || index >= rawOffsets.size() || rawOffsets[index] < 0)
        return nullptr;

    const auto* detail = logger->findLineDetail (rawOffsets[index]);
    return detail != nullptr ? &detail->event : nullptr;
}

ShownRows::Row LogModeVisualDisplay::getShownRowCells (int row) const
{
    if (row < 0 || row >= numShownRows())
        return {};

    const auto folded = filterBar.showsEverything() ? 1 : shownRows[static_cast<size_t> (row)].count;
    return LogColumns::cellsOf (getRows()[keptIndexOf (row)], getRowEvent (row), folded);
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
        followedStart = listBox.getVerticalScrollBar().getCurrentRangeStart();
    }
}

bool LogModeVisualDisplay::isScrolledToBottom() const
{
    const auto& bar = listBox.getVerticalScrollBar();
    return bar.getCurrentRange().getEnd() >= bar.getMaximumRangeLimit() - 1.0;
}

void LogModeVisualDisplay::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
{
    // Told after the fact (the scrollbar posts its news), so the position decides: at the
    // bottom the list follows; moved up from where following last left it, the user scrolled.
    auto nowFollowing = following;

    if (isScrolledToBottom())
        nowFollowing = true;
    else if (newRangeStart < followedStart - 0.5)
        nowFollowing = false;

    if (nowFollowing)
        followedStart = newRangeStart;

    if (nowFollowing != following)
    {
        following = nowFollowing;
        repaint (getPausedMarkerBounds());
    }
}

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
        appendRaw (std::move (line), kind, MidiLogger::lineKey (followedGeneration, consumed + static_cast<juce::int64> (lineStart)), nullptr);
        rowsAdded = true;
        lineStart = i + 1;
    }

    consumed += static_cast<juce::int64> (lineStart);
}

void LogModeVisualDisplay::setMaxLines (int newMaximum)
{
    maxLines = juce::jlimit (1000, 50000, newMaximum);

    if (fileLines.size() > maxLines)
    {
        trimFileLines();
        refreshList();
    }
}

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

    if (! incremental && ! fromStart)
        clearRaw();

    appendCompleteLines (static_cast<const char*> (block.getData()), block.getSize(), consumed, rowsAdded);
    trimFileLines();

    if (rowsAdded || ! incremental)
        refreshList();

    continuingAfterRotation = false;
    scrollToLastRowIfWanted (rowsAdded);

    lastFileSize = consumed;
    lastModificationTime = modified;
}

void LogModeVisualDisplay::startLoadingLog (int intervalMs)
{
    if (isTimerRunning())
        return;

    loadLogContent();
    startTimer (intervalMs);
}

void LogModeVisualDisplay::stopLoadingLog()
{
    stopTimer();
}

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

    listBox.setColour (juce::ListBox::backgroundColourId, windowBackground());
    repaint();
    updateAppearanceFromSettings();
    repaint();
}

void LogModeVisualDisplay::setCurrentDevice (const juce::String& deviceName)
{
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
    if (! isAuxiliaryWindow || ! isDeviceRouted (event.device))
        return;

    auto line = TimestampFormat::timeMillis (juce::Time (event.wallMillis)) + " - " + event.device + ": " + formatMidiMessage (event);
    if (event.kind == MidiEventKind::sysEx)
        auxiliarySysEx.add (line, event.bytes(), static_cast<size_t> (event.size()));
    appendRaw (std::move (line), MidiLogger::kindOf (event.kind), -1, &event);
    trimRaw (maxMessageLines);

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
    return channel >= 1 ? "(Ch " + juce::String (channel) + ") " + text : text;
}

void LogModeVisualDisplay::setIsAuxiliaryWindow (bool isAuxiliary)
{
    isAuxiliaryWindow = isAuxiliary;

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
