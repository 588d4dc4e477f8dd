#pragma once

#include "midi/MidiEvent.h"
#include "services/MidiLogger.h"
#include "services/ViewLatency.h"
#include "settings/SavedAppearanceSettingsManager.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <array>
#include <deque>
#include <optional>

namespace Corvane
{
/** The "Cascade Mode" view: each message becomes a coloured line at the anchor that pushes
    the older lines of its device along the flow direction, glides into place and fades out.
    Animated at 30 frames per second while something moves, fades or is new, and idle (no
    timer, no repaint) otherwise; message thread only. */
class CascadeModeVisualDisplay final : public juce::Component
    , public juce::ChangeListener
    , public juce::TooltipClient
    , private juce::Timer
{
public:
    struct LogEntry
    {
        juce::String text;
        juce::Colour color;
        float alpha = 1.0f;
        juce::String sourceDevice;
        bool isFading = true;
        float fadeRate = 0.2f;
        float offsetX = 0.0f;
        float offsetY = 0.0f;
        size_t stackIndex = 0;
        int deviceId = -1; // index of sourceDevice in this display's device table

        // The text is made when the entry is first drawn or read: under a flood most entries
        // are pushed out by the caps before that and never cost a formatting.
        MidiEvent source;
        bool textPending = false;

        // The text drawn once into an image at its first paint: the text, its font and its
        // colour do not change while the entry lives, so each later frame only stamps the
        // image at its place with the entry's opacity. Shared, so that copies draw the same.
        struct TextMask
        {
            juce::Image image; // the text in its colour on transparent, at the display's pixel scale
            juce::Point<float> origin; // of the image's top left, from the start of the baseline
            float fontSize = 0.0f;
            float scale = 1.0f;
            juce::Colour colour;
        };
        std::shared_ptr<const TextMask> mask;
        bool paintedOnce = false;
        // What the line is made of, for its tooltip: a decoded line's meaning (its messages in
        // hex), a plain line's own bytes (up to three; a SysEx is always decoded).
        std::shared_ptr<const MidiEvent::Meaning> meaning;
        juce::uint64 serial = 0; // its event's number among the device's
        bool folded = false; // a part of a newer decoded line: gone at the next frame
        std::array<juce::uint8, 3> bytes {};
        juce::uint8 numBytes = 0;
    };

    /** Milliseconds since some fixed start; the animation reads time only through this. */
    using Clock = juce::uint32 (*)();

    CascadeModeVisualDisplay (SavedAppearanceSettingsManager& settingsManager, MidiLogger& logger);
    ~CascadeModeVisualDisplay() override;

    // Intake.
    void addMessage (const MidiEvent& event);
    /** A bare message, stamped now (tests and tools). */
    void addMessage (const juce::MidiMessage& message, const juce::String& deviceName);
    void addMessageWithoutLogProcessing (const MidiEvent& event);
    bool shouldMuteMessage (const juce::MidiMessage& message, const juce::String& deviceName) const;
    juce::String formatMidiMessage (const MidiEvent& event);
    juce::String formatMidiMessage (const juce::MidiMessage& message, const juce::String& deviceName);
    juce::Colour getMessageColor (const juce::MidiMessage& message, const juce::String& deviceName) const;
    /** A frozen display keeps its picture still (no movement, no fading) until thawed; the
        entries then go on from where they stood. */
    void setFrozen (bool shouldBeFrozen);
    bool isFrozen() const noexcept { return frozen; }
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }
    void setWindowName (const juce::String& name);
    /** What the view says while it has no lines: what it waits for and where to act. */
    void setEmptyText (const juce::String& text);
    const juce::String& getEmptyText() const noexcept { return emptyText; }
    const juce::String& getWindowName() const noexcept { return windowName; }
    SavedAppearanceSettingsManager& getSettingsManager() const noexcept { return settingsManager; }

    // Animation and drawing.
    /** One animation step: fades, removes and glides the entries, repainting only on change. */
    void update();
    void setFramesPerSecond (int framesPerSecond);
    /** The line drawn at a point of the view (the newest where lines overlap), or null. */
    const LogEntry* getEntryAt (juce::Point<float> point) const;
    /** The bytes of the line under the mouse: a decoded line's meaning and, a line each, the
        messages it was made of. Lines move while the view runs, so this is for a paused view. */
    juce::String getTooltip() override;
    static juce::String tooltipFor (const LogEntry& entry);
    /** True while the animation runs; it stops once nothing moves, fades or waits to be drawn. */
    bool isAnimating() const noexcept { return isTimerRunning(); }
    int getFrameCounter() const noexcept { return frameCounter; }
    void paint (juce::Graphics& g) override;
    void resized() override;
    void configureRenderingOptions (int maxRender, int maxVisible, bool spatialHashing, bool culling);
    void setMaxMessages (size_t newMaximum);
    void clear();
    /** Where a device's lines start, as fractions of the view: its own anchor, or the next
        free place it was given when it first appeared here while it has none of its own. */
    juce::Point<float> getAnchorFor (const juce::String& deviceName);
    /** The same from a device's effective settings record; allPositions: "ALL" places every device. */
    juce::Point<float> anchorOf (int deviceId, const DisplaySettings& settings, bool allPositions) const;
    /** Empties every cascade display there is (the panels' "Refresh Display"). Message thread. */
    static void clearAllDisplays();
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void settingsChanged (const juce::String& name);

    /** The entries, newest first, every text made and every shift applied. */
    const std::deque<LogEntry>& getMessages() const
    {
        settleEntries();
        return messages;
    }
    int getLastRenderedCount() const noexcept { return lastRenderedCount; }
    bool isUsingSpatialHashing() const noexcept { return useSpatialHashing; }
    bool isUsingVisibilityCulling() const noexcept { return useVisibilityCulling; }
    size_t getMaxMessages() const noexcept { return maxMessages; }

    /** Follows a new traffic logger (the log location changed); the old one may be gone after. */
    void setMidiLogger (MidiLogger& newLogger) noexcept { logger = &newLogger; }

    /** Replaces the millisecond clock (tests drive the animation with their own). */
    void setClock (Clock newClock);

    /** The tempo text that every cascade display shows for clock, as the main display last
        fetched it from the traffic log. */
    static juce::String& lastKnownTempoText();
    /** Every cascade display that exists (message thread). */
    static std::vector<CascadeModeVisualDisplay*>& liveDisplays();

    /** Height of the box a line's text is centred in. */
    static constexpr int textBoxHeight = 30;

    /** Where the newest line of a device sits: its anchor, moved just enough that a line of
        this font size lies wholly inside a view of this height. */
    static float anchorLineY (float anchorY, float fontSize, int height) noexcept;

    juce::uint32 lastFrameTimeMs = 0;
    int maxRenderMessages = 200;
    int maxVisibleMessages = 200;
    bool disableDynamicTuning = false;
    bool showPerformanceStats = false;

private:
    static std::shared_ptr<const LogEntry::TextMask> makeTextMask (const juce::String& text, const juce::Font& font, float fontSize, float scale,
    juce::Colour colour);
    const DisplaySettings& appearanceSource (const juce::String& deviceName) const;
    void insertEntry (LogEntry entry, float shiftX, float shiftY, bool onlyVisibleRecent, bool allDevices);
    /** The lines of the messages a decoded one was made of give way to it: they go at the next
        frame, and the device's older lines close up. */
    void foldPartsUnder (const MidiEvent& whole);
    void trimToCaps();
    int deviceIdFor (const juce::String& deviceName);
    std::optional<juce::Point<float>> chooseFreeAnchor (const juce::String& deviceName) const;
    /** Per device, where its lines stop, in pixels from the left: a device in a place it was
        given stops before the place of the next device to its right on the same row that has
        lines to show, so that a long line (a decoded SysEx) never runs into that device's
        lines. Unlimited for every other device. */
    std::vector<float> lineRightEdges (int width) const;
    /** Makes the pending texts and applies the pending per-device shifts. */
    void settleEntries() const;
    void timerCallback() override;
    /** Something new to show: the next frame repaints, and the animation runs again. */
    void wake();

    SavedAppearanceSettingsManager& settingsManager;
    MidiLogger* logger;
    mutable std::deque<LogEntry> messages; // mutable: texts are made on first read
    Clock clock = &juce::Time::getMillisecondCounter;
    juce::uint32 lastUpdateTime = 0;
    bool useSpatialHashing = true;
    bool useVisibilityCulling = true;
    size_t maxMessages = 1000;
    juce::String windowName;
    ViewLatency latency { ViewLatency::View::window }; // the main window's own is the cascade's
    juce::String emptyText;
    bool active = true;
    bool frozen = false;
    int lastRenderedCount = 0;
    int framesPerSecond = 30;
    int frameCounter = 0;
    bool needsRepaint = false;
    bool stillAnimating = false; // the last update moved or faded something

    // Every device name this display has shown, so that the per-entry work compares small
    // integers instead of strings; it only grows by one per new device.
    std::vector<juce::String> deviceNames;
    // Where each device without a position of its own draws here: the next free place, chosen
    // when the device first appears in this display, so that devices never print over each other.
    std::vector<std::optional<juce::Point<float>>> automaticAnchors;
    std::vector<size_t> stackCounts;

    // A new line pushes its device's older lines by one line. Instead of moving each of them
    // per message, the push is added up per device and applied once, when the entries are
    // next read (a frame, a paint): a flood costs O(1) per message, not O(entries).
    mutable std::vector<juce::Point<float>> pendingShifts;
    mutable bool shiftsPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CascadeModeVisualDisplay)
};
} // namespace Corvane
