#include "windows/LogModeVisualDisplay.h"

#include "devices/MidiDeviceList.h"
#include "services/TimestampFormat.h"
#include "theme/FontFactory.h"

namespace Corvane
{
LogModeVisualDisplay::LogModeVisualDisplay (SavedAppearanceSettingsManager& sm, MidiLogger& logger)
    : listBox ("LogListBox", this)
    , settingsManager (sm)
{
    addAndMakeVisible (listBox);
    logFile = logger.logFile;
    listBox.setColour (juce::ListBox::outlineColourId, juce::Colour (0x00000000));
    setOpaque (true);
    settingsManager.addChangeListener (this);
    settingsManager.registerLogModeDisplay (this);
    listBox.setColour (juce::ListBox::backgroundColourId, settingsManager.getSettings ("MAIN").logBackgroundColor);
    repaint();
    updateAppearanceFromSettings();
}

LogModeVisualDisplay::~LogModeVisualDisplay()
{
    stopTimer();
    settingsManager.removeChangeListener (this);
    settingsManager.unregisterLogModeDisplay (this);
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
            const auto devices = settingsManager.getDeviceList() != nullptr ? settingsManager.getDeviceList()->getAvailableDevices()
                                                                            : juce::MidiInput::getAvailableDevices();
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

void LogModeVisualDisplay::paintOverChildren (juce::Graphics& g)
{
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
    listBox.setBounds (getLocalBounds());
}

int LogModeVisualDisplay::getNumRows()
{
    return getRows().size();
}

void LogModeVisualDisplay::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto& rows = getRows();

    if (row < 0 || row >= rows.size())
        return;

    if (selected)
        g.fillAll (juce::Colour (0xff483d8b));

    g.setFont (font);
    g.setColour (textColor);
    g.drawText (rows[row], 5, 0, width - 10, height, juce::Justification::centredLeft, true);
}

void LogModeVisualDisplay::timerCallback()
{
    loadLogContent();
}

void LogModeVisualDisplay::refreshList()
{
    listBox.updateContent();
    ++refreshCount;
}

void LogModeVisualDisplay::scrollToLastRowIfWanted (bool rowsAdded)
{
    const auto rows = getNumRows();

    if (autoScroll && rowsAdded && rows > 0)
        listBox.scrollToEnsureRowIsOnscreen (rows - 1);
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

        fileLines.add (juce::String::fromUTF8 (data + lineStart, static_cast<int> (lineEnd - lineStart)));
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
    if (fileLines.size() > maxLines)
        fileLines.removeRange (0, fileLines.size() - maxLines);
}

void LogModeVisualDisplay::loadLogContent()
{
    if (! logFile.existsAsFile())
    {
        if (! fileLines.isEmpty())
        {
            fileLines.clear();
            refreshList();
        }

        lastFileSize = 0;
        lastModificationTime = juce::Time();
        return;
    }

    const auto modified = logFile.getLastModificationTime();
    const auto size = logFile.getSize();

    if (modified == lastModificationTime && size == lastFileSize)
        return;

    bool rowsAdded = false;
    juce::int64 consumed = 0;

    if (size >= lastFileSize && lastFileSize != 0 && ! fileLines.isEmpty())
    {
        consumed = lastFileSize;

        if (size > lastFileSize)
        {
            juce::FileInputStream in (logFile);
            if (! in.openedOk())
                return;

            in.setPosition (lastFileSize);
            juce::MemoryBlock block;
            in.readIntoMemoryBlock (block, static_cast<ssize_t> (size - lastFileSize));
            appendCompleteLines (static_cast<const char*> (block.getData()), block.getSize(), consumed, rowsAdded);
        }

        trimFileLines();

        if (rowsAdded)
            refreshList();
    }
    else
    {
        fileLines.clear();

        juce::FileInputStream in (logFile);
        if (in.openedOk())
        {
            // Only the last maxLines lines are kept, so only the tail is read: a long log does
            // not stall the first switch to this view.
            const auto start = findTailStart (in, size);
            in.setPosition (start);
            consumed = start;

            juce::MemoryBlock block;
            in.readIntoMemoryBlock (block, static_cast<ssize_t> (size - start));
            appendCompleteLines (static_cast<const char*> (block.getData()), block.getSize(), consumed, rowsAdded);
        }

        trimFileLines();
        refreshList();
    }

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
    if (isAuxiliaryWindow)
    {
        messageLines.clear();
    }
    else
    {
        fileLines.clear();
        lastFileSize = 0;
        lastModificationTime = juce::Time();
    }

    refreshList();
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

void LogModeVisualDisplay::addMessage (const juce::MidiMessage& message, const juce::String& deviceName)
{
    if (! isAuxiliaryWindow || ! isDeviceRouted (deviceName))
        return;

    messageLines.add (TimestampFormat::timeMillis (juce::Time::getCurrentTime()) + " - " + deviceName + ": " + formatMidiMessage (message));

    if (messageLines.size() > maxMessageLines)
        messageLines.removeRange (0, messageLines.size() - maxMessageLines);

    refreshList();
    scrollToLastRowIfWanted (true);
}

bool LogModeVisualDisplay::isDeviceRouted (const juce::String& deviceName) const
{
    return routedDevices.count (deviceName) > 0;
}

juce::String LogModeVisualDisplay::formatMidiMessage (const juce::MidiMessage& m)
{
    juce::String text;

    if (m.isNoteOn (false))
        text << "Note On: " << m.getNoteNumber() << " Vel: " << static_cast<int> (m.getVelocity());
    else if (m.isNoteOff (true))
        text << "Note Off: " << m.getNoteNumber() << " Vel: " << static_cast<int> (m.getVelocity());
    else if (m.isController())
        text << "CC: " << m.getControllerNumber() << " Val: " << m.getControllerValue();
    else if (m.isProgramChange())
        text << "Program Change: " << m.getProgramChangeNumber();
    else if (m.isPitchWheel())
        text << "Pitch Bend: " << m.getPitchWheelValue();
    else if (m.isChannelPressure())
        text << "Channel Pressure: " << m.getChannelPressureValue();
    else if (m.isAftertouch())
        text << "Aftertouch: " << m.getNoteNumber() << " Pressure: " << m.getAfterTouchValue();
    else if (m.isMidiClock())
        text << "MIDI Clock";
    else if (m.isMidiStart())
        text << "MIDI Start";
    else if (m.isMidiStop())
        text << "MIDI Stop";
    else if (m.isMidiContinue())
        text << "MIDI Continue";
    else if (m.isSysEx())
        text << "SysEx (" << m.getSysExDataSize() << " bytes)";
    else
        text << "Unknown MIDI Message";

    const auto channel = m.getChannel();
    return channel >= 1 ? "(Ch " + juce::String (channel) + ") " + text : text;
}

void LogModeVisualDisplay::setIsAuxiliaryWindow (bool isAuxiliary)
{
    isAuxiliaryWindow = isAuxiliary;

    if (isAuxiliary)
    {
        stopTimer();
        fileLines.clear();
        refreshList();
    }
    else
    {
        startTimer (100);
        messageLines.clear();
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
