#pragma once

#include "devices/MidiDeviceList.h"
#include "midi/MidiEvent.h"
#include "services/MidiLogger.h"
#include "services/RecentSysEx.h"
#include "services/ViewLatency.h"
#include "settings/SavedAppearanceSettingsManager.h"
#include "windows/LogColumns.h"
#include "windows/LogFilterBar.h"
#include "windows/LogFindBar.h"

#include <deque>

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

namespace Corvane
{
/** The "Log Mode" list view. In the main role it follows the traffic log file as the logger
    writes it; in the auxiliary role it builds one row per message of its routed devices.
    Message thread only. */
class LogModeVisualDisplay final : public juce::Component
    , public juce::ListBoxModel
    , public juce::Timer
    , public juce::ChangeListener
    , private juce::ScrollBar::Listener
{
public:
    LogModeVisualDisplay (SavedAppearanceSettingsManager& settingsManager, MidiLogger& logger);
    ~LogModeVisualDisplay() override;

    void setBackgroundColor (const juce::Colour& colour);
    void updateAppearanceFromSettings();

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    /** What the list says while it has no rows: what it waits for and where to act. */
    void setEmptyText (const juce::String& text);
    const juce::String& getEmptyText() const noexcept { return emptyText; }
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;

    void timerCallback() override;
    void loadLogContent();
    void startLoadingLog (int intervalMs);
    void stopLoadingLog();
    /** The logger wrote lines: read them now instead of at the next poll (while loading). */
    void logFileGrew();
    void clearLogDisplay();
    /** Empties every log display there is (the panels' "Refresh Display"). Message thread. */
    static void clearAllLogDisplays();

    /** The inputs whose appearance the list may take, and its panel lists; null means the
        system's inputs. */
    void setDeviceList (MidiDeviceList* list);
    MidiDeviceList* getDeviceList() const noexcept { return deviceList; }
    /** Empties the list but reads on from where the file stands: only lines written after
        this show. */
    void clearShownRows();
    void setAutoScroll (bool shouldAutoScroll) noexcept { autoScroll = shouldAutoScroll; }
    bool isAutoScrolling() const noexcept { return autoScroll; }

    /** False while the user has scrolled up from the newest row: new rows are added below
        without moving the view, and a marker says so. Scrolling back to the bottom (or End)
        follows again. */
    bool isFollowing() const noexcept { return following; }
    static constexpr const char* pausedMarkerText = "Following paused - scroll to the bottom or press End to resume";
    /** How many lines of the file the main list keeps (1,000 to 50,000). */
    void setMaxLines (int newMaximum);
    int getMaxLines() const noexcept { return maxLines; }
    SavedAppearanceSettingsManager& getSettingsManager() const noexcept { return settingsManager; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void setCurrentDevice (const juce::String& deviceName);
    const juce::String& getCurrentDevice() const noexcept { return currentDevice; }
    void setWindowName (const juce::String& name);

    void addMessage (const MidiEvent& event);
    /** A bare message, stamped now (tests and tools). */
    void addMessage (const juce::MidiMessage& message, const juce::String& deviceName) { addMessage (MidiEvent::make (message, deviceName)); }
    bool isDeviceRouted (const juce::String& deviceName) const;
    static juce::String formatMidiMessage (const MidiEvent& event);
    static juce::String formatMidiMessage (const juce::MidiMessage& message) { return formatMidiMessage (MidiEvent::make (message, {})); }
    void addMessageWithoutLogProcessing (const MidiEvent&) {}
    void setIsAuxiliaryWindow (bool isAuxiliary);
    void addRoutedDevice (const juce::String& deviceName);
    void removeRoutedDevice (const juce::String& deviceName);
    bool isAuxiliary() const noexcept { return isAuxiliaryWindow; }

    /** Every line kept, shown or not. */
    const juce::StringArray& getRows() const noexcept { return isAuxiliaryWindow ? messageLines : fileLines; }
    /** The rows on screen: the kept lines the filters let through, runs folded ("×24"). */
    juce::StringArray getShownRows() const;
    juce::String getShownRowText (int row) const;
    /** A shown row cell by cell, as the main list's columns show it. */
    ShownRows::Row getShownRowCells (int row) const;
    std::vector<ShownRows::Row> getShownRowsCells() const;
    /** The event a shown row was made of, while it is known; null otherwise. */
    const MidiEvent* getRowEvent (int row) const;
    LogColumns& getColumns() noexcept { return columns; }
    /** The bytes of the SysEx a shown row stands for, while they are kept; null otherwise. */
    const juce::MemoryBlock* getSysExBytes (int row) const;
    /** A SysEx row's whole message in hex; other rows have none. */
    juce::String getTooltipForRow (int row) override;
    int getHiddenCount() const noexcept { return hiddenCount; }
    LogFilterBar& getFilterBar() noexcept { return filterBar; }
    /** Runs after the filter choice changed (to keep it in the settings). */
    std::function<void()> onFiltersChanged;
    juce::ListBox& getListBox() noexcept { return listBox; }
    const juce::File& getLogFile() const noexcept { return logFile; }
    juce::Colour getTextColor() const noexcept { return textColor; }
    const juce::Font& getFont() const noexcept { return font; }

    /** How many times the list content was refreshed (for callers that watch for change). */
    int getRefreshCount() const noexcept { return refreshCount; }

    // Finding (Ctrl+F): the shown rows whose text holds the query, ignoring case.
    /** Opens the find bar with the caret in its field; the matches are highlighted. */
    void showFindBar();
    /** Closes it: no row is highlighted any more. */
    void hideFindBar();
    bool isFindBarShown() const noexcept { return findBar.isVisible(); }
    LogFindBar& getFindBar() noexcept { return findBar; }
    /** The shown rows that match, oldest first. */
    const std::vector<int>& getMatchRows() const noexcept { return matchRows; }
    /** The shown row of the chosen match, or -1. */
    int getCurrentMatchRow() const noexcept;
    /** To the next (or previous) match, round from the last to the first; the list scrolls to it. */
    void stepMatch (bool forward);
    /** Finds again in every row, after their text changed (how notes and numbers are named). */
    void rowTextChanged();

    // Selection and copying: click, Shift-click, Ctrl-click, Ctrl+A; Ctrl+C copies.
    /** A shown row as copied and searched: its cells, two spaces apart. */
    juce::String getRowText (int row) const;
    /** The selected rows, one a line, as "Save Shown Rows..." writes text. */
    juce::String getSelectedRowsText() const;
    /** Puts the selected rows on the clipboard; false when none is selected. */
    bool copySelectedRows();
    void selectAllRows();
    /** The context menu's "Save Shown Rows..." (the main list's owner saves). */
    std::function<void()> onSaveShownRows;

    enum ContextItem
    {
        copyItem = 1,
        selectAllItem,
        findItem,
        saveShownRowsItem
    };
    /** The menu a right-click on the list opens. */
    juce::PopupMenu makeContextMenu() const;
    void contextItemChosen (int itemId);

    bool keyPressed (const juce::KeyPress& key) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
    void backgroundClicked (const juce::MouseEvent& event) override;

private:
    static std::vector<LogModeVisualDisplay*>& liveDisplays();

    void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override;
    int numShownRows() const;
    /** The index in getRows() of the line a shown row stands for. */
    int keptIndexOf (int row) const;
    bool isScrolledToBottom() const;
    juce::Rectangle<int> getPausedMarkerBounds() const;

    void refreshList();
    /** Shown rows removed from the top: selection and matches move up with their rows. */
    void shiftRowsUp (int removedRows);
    /** Matches among the rows not searched yet (all of them after a reset). */
    void updateMatches (bool fromScratch);
    void showContextMenu();
    void scrollToLastRowIfWanted (bool rowsAdded);
    void appendCompleteLines (const char* data, size_t size, juce::int64& consumed, bool& rowsAdded);
    /** Moves on to the logger's new file after a rotation, reading the rest of the old one
        first; false while the logger is between files. */
    bool followRotation (bool& rowsAdded);
    void trimFileLines();

    // Every change to the kept lines goes through these, so the shown rows follow each line
    // as it comes: a poll costs the new lines, not the lines kept.
    juce::StringArray& rawRows() noexcept;
    void appendRaw (juce::String line, MidiLogger::LineKind kind, juce::int64 offset, const MidiEvent* event);
    void showRaw (juce::int64 index);
    void trimRaw (int limit);
    void clearRaw();
    void rebuildShownRows();
    void filtersChanged();
    static juce::String foldKeyOf (const juce::String& line);
    juce::String foldKeyOf (size_t local) const;
    /** The event of a kept line (counted from the first kept), while it is known; null otherwise.
        wholeSize, when given and the event holds only the start of a long SysEx, gets its size. */
    const MidiEvent* eventOfLine (size_t local, int* wholeSize = nullptr) const;
    /** True while every kept line is a row of its own: rows and lines share their numbers. */
    bool rowsAreLines() const noexcept;
    /** When the line completes a meaning, the lines of the messages it was made of stop being
        rows of their own: they fold under it (its tooltip and Data cell have their bytes). */
    void foldPartsUnder (juce::int64 index);
    /** The shown rows from this one on were made again: the selection and the matches there go. */
    void rowsRemadeFrom (int firstRow);
    /** How far back the parts of a meaning are looked for, past other devices' lines. */
    static constexpr size_t maxLinesBetweenParts = 512;

    struct ShownRow
    {
        juce::int64 first, last; // kept lines, counted from the first line ever kept
        int count;
        juce::String key; // the text without its time stamp, when folding
    };
    /** Where in the file the rows the list keeps begin: the whole file when it is short. */
    juce::int64 findTailStart (juce::FileInputStream& in, juce::int64 size) const;
    juce::Colour windowBackground() const;

    juce::ListBox listBox;
    MidiLogger* logger; // the main role's SysEx bytes
    RecentSysEx auxiliarySysEx; // the auxiliary role's
    juce::StringArray fileLines;
    juce::File logFile;
    juce::int64 lastFileSize = 0;
    juce::uint64 followedSequence = 0; // the logger's rotation sequence of the file followed
    juce::int64 followedGeneration = 0; // its generation, for line keys
    bool continuingAfterRotation = false; // the next read starts a new file under the rows shown
    juce::Time lastModificationTime;
    juce::Font font;
    int maxLines = 10000;
    bool autoScroll = true;
    bool following = true;
    ViewLatency latency { ViewLatency::View::log };
    double followedStart = 0.0; // where following last put the list
    SavedAppearanceSettingsManager& settingsManager;
    juce::Colour textColor;
    juce::String currentDevice;
    juce::String windowName;
    juce::String emptyText;
    bool isAuxiliaryWindow = false;
    juce::StringArray messageLines;
    std::set<juce::String> routedDevices;
    MidiDeviceList* deviceList = nullptr;
    int maxMessageLines = 1000;
    int refreshCount = 0;

    LogFilterBar filterBar;
    LogFindBar findBar;
    juce::String findQuery;
    std::vector<int> matchRows;
    int currentMatch = -1; // index into matchRows
    int searchedRows = 0; // shown rows searched so far
    LogColumns columns;
    std::deque<MidiLogger::LineKind> rawKinds; // one per kept line
    std::deque<juce::int64> rawOffsets; // one per kept line: where it starts in the file (-1: not from the file)
    std::deque<bool> rawIsPart; // one per kept line: folded under the decoded line after it
    int foldedParts = 0; // kept lines folded so
    std::deque<MidiEvent> auxiliaryEvents; // the auxiliary role's: one per kept line
    juce::int64 rawBase = 0; // the number of the first kept line
    std::deque<ShownRow> shownRows; // used while the bar filters or folds
    int hiddenCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogModeVisualDisplay)
};
} // namespace Corvane
