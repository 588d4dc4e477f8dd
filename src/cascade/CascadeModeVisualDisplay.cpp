/*
 * Draws incoming MIDI events as lines of text, one stack per device, each stack anchored at a
 * fractional point of the component and pushed along the device's flow direction as newer lines
 * arrive. addMessage filters and colours an event, then insertEntry puts it at the front of
 * messages. Per-device shifts are summed in pendingShifts and applied later by settleEntries,
 * which also formats deferred text. A timer runs update while something moves or waits to be
 * drawn; update fades, removes dead and folded lines and eases offsets to rest. paint and
 * getEntryAt share the same geometry.
 */
#include "cascade/CascadeModeVisualDisplay.h"

#include "midi/MidiEventText.h"
#include "settings/MessageCategory.h"
#include "theme/FontFactory.h"

#include <cmath>
#include <limits>

namespace Corvane
{
namespace
{
// Pixels between neighbouring lines once update has eased them to rest; scaled by stackIndex and
// the device's flow.
constexpr float settledSpacing = 15.0f;
constexpr float columnGap = 12.0f; // between a cut line and the next device's place, in pixels

MessageCategory categoryOf (const MidiEvent& event) noexcept
{
    return Corvane::categoryOf (event.kind, event.data1());
}

/** Anchor, flow and font size of one device, looked up once per run of entries of that device. */
struct GeometryCache
{
    explicit GeometryCache (const CascadeModeVisualDisplay& d)
        : display (d)
        , allPositions (d.getSettingsManager().getSettings (SavedAppearanceSettingsManager::allName).overrideAllPosition)
    {}

    void lookUp (const CascadeModeVisualDisplay::LogEntry& entry)
    {
        // Loops walk messages newest first, so a run of entries from one device costs one settings
        // look-up; deviceId starts at -1 so the first call always loads.
        if (entry.deviceId == deviceId && deviceId >= 0)
            return;

        const auto& s = display.getSettingsManager().getSettings (entry.sourceDevice);
        const auto anchor = display.anchorOf (entry.deviceId, s, allPositions);
        anchorX = anchor.x;
        anchorY = anchor.y;
        flowX = s.flowX;
        flowY = s.flowY;
        fontSize = s.fontSize;
        deviceId = entry.deviceId;
    }

    const CascadeModeVisualDisplay& display;
    const bool allPositions;
    int deviceId = -1;
    float anchorX = 0, anchorY = 0, flowX = 0, flowY = 0, fontSize = 12.0f;
};

/** The places a device without a position of its own takes, in order: three columns across
    the bottom, then three across the middle, then the same again a little higher. */
juce::Point<float> automaticPlace (int index) noexcept
{
    // Index 4 gives column 1, row 1, round 0, so (anchorX + 1/3, anchorY - 0.5). Index 7 gives
    // column 1, row 0, round 1, so (anchorX + 1/3, anchorY - 0.06).
    const auto column = index % 3;
    const auto row = (index / 3) % 2;
    const auto round = index / 6;
    const DisplaySettings defaults;
    return { defaults.anchorX + static_cast<float> (column) / 3.0f, defaults.anchorY - static_cast<float> (row) * 0.5f - static_cast<float> (round) * 0.06f };
}
} // namespace

// The constructor adds each display here and the destructor removes it, which lets
// clearAllDisplays reach every live one.
std::vector<CascadeModeVisualDisplay*>& CascadeModeVisualDisplay::liveDisplays()
{
    static std::vector<CascadeModeVisualDisplay*> displays;
    return displays;
}

void CascadeModeVisualDisplay::clearAllDisplays()
{
    for (auto* display : liveDisplays())
        display->clear();
}

// Shared by all displays: the one named MAIN refreshes it from the logger, and the others show
// whatever it last held.
juce::String& CascadeModeVisualDisplay::lastKnownTempoText()
{
    static juce::String text ("MIDI Clock - Calculating BPM...");
    return text;
}

CascadeModeVisualDisplay::CascadeModeVisualDisplay (SavedAppearanceSettingsManager& sm, MidiLogger& l)
    : settingsManager (sm)
    , logger (&l)
{
    // Gives the first dt in update a start point.
    lastUpdateTime = clock();

    // Many paths read the "ALL" record's position and appearance overrides, so it must exist
    // before any message arrives.
    if (! settingsManager.hasSettings (SavedAppearanceSettingsManager::allName))
        settingsManager.addSettings (SavedAppearanceSettingsManager::allName, DisplaySettings());

    setSize (800, 600);
    setFramesPerSecond (30);
    setOpaque (true);
    liveDisplays().push_back (this);
    settingsManager.addChangeListener (this);
}

CascadeModeVisualDisplay::~CascadeModeVisualDisplay()
{
    stopTimer();
    active = false;
    auto& live = liveDisplays();
    live.erase (std::remove (live.begin(), live.end(), this), live.end());
    settingsManager.removeChangeListener (this);
}

void CascadeModeVisualDisplay::setClock (Clock newClock)
{
    clock = newClock;
    lastUpdateTime = clock();
}

void CascadeModeVisualDisplay::setFramesPerSecond (int fps)
{
    // Clamped to 1..120; for example, 240 becomes 120.
    framesPerSecond = juce::jlimit (1, 120, fps);

    // A stopped timer keeps only the new rate, and wake starts it at that rate.
    if (isTimerRunning())
        startTimerHz (framesPerSecond);
}

void CascadeModeVisualDisplay::setActive (bool shouldBeActive)
{
    active = shouldBeActive;

    if (active)
        wake();
    else
        stopTimer();
}

void CascadeModeVisualDisplay::setFrozen (bool shouldBeFrozen)
{
    if (frozen == shouldBeFrozen)
        return;

    frozen = shouldBeFrozen;

    if (frozen)
        stopTimer();
    else
        wake();
}

void CascadeModeVisualDisplay::wake()
{
    // Makes the next update repaint even when no line moves, so one frame is drawn before
    // timerCallback can stop the timer.
    needsRepaint = true;

    if (active && ! frozen && ! isTimerRunning())
    {
        // The time since the last step is not animation time: the entries did not move then.
        lastUpdateTime = clock();
        startTimerHz (framesPerSecond);

        // From a still screen the first line goes up with this step, not a frame later.
        update();
    }
}

void CascadeModeVisualDisplay::timerCallback()
{
    ++frameCounter;
    update();

    // The timer stops after a frame with no fading, no easing and no queued repaint; wake restarts
    // it.
    if (! stillAnimating && ! needsRepaint)
        stopTimer();
}

void CascadeModeVisualDisplay::setEmptyText (const juce::String& text)
{
    emptyText = text;
    repaint();
}

void CascadeModeVisualDisplay::setWindowName (const juce::String& name)
{
    windowName = name;
    // The window named MAIN measures latency as the cascade view; any other name measures it as a
    // window.
    latency = ViewLatency (name == "MAIN" ? ViewLatency::View::cascade : ViewLatency::View::window);
    repaint();
}

//==============================================================================
const DisplaySettings& CascadeModeVisualDisplay::appearanceSource (const juce::String& deviceName) const
{
    // With the "ALL" appearance override on, the device's effective record already carries the
    // "ALL" appearance group, so one look-up serves both cases.
    return settingsManager.getSettings (deviceName);
}

bool CascadeModeVisualDisplay::shouldMuteMessage (const juce::MidiMessage& message, const juce::String& deviceName) const
{
    return isMuted (settingsManager.getSettings (deviceName), categoryOf (MidiEvent::make (message, deviceName)));
}

juce::Colour CascadeModeVisualDisplay::getMessageColor (const juce::MidiMessage& message, const juce::String& deviceName) const
{
    return colorOf (settingsManager.getSettings (deviceName), categoryOf (MidiEvent::make (message, deviceName)));
}

juce::String CascadeModeVisualDisplay::formatMidiMessage (const juce::MidiMessage& message, const juce::String& deviceName)
{
    return formatMidiMessage (MidiEvent::make (message, deviceName));
}

juce::String CascadeModeVisualDisplay::formatMidiMessage (const MidiEvent& event)
{
    juce::MemoryOutputStream out (256);
    // Every line starts with the device and channel, for example "Keys (Ch 1): ".
    out << event.device << " (Ch " << event.channel() << "): ";

    if (event.kind == MidiEventKind::clock && appearanceSource (event.device).displayClockAsBpm)
    {
        auto& tempo = lastKnownTempoText();

        // Only MAIN asks the logger for the tempo. If the logger throws, the previous text stays
        // in place.
        if (windowName == "MAIN")
        {
            try
            {
                tempo = logger->getCurrentBPMString();
            }
            catch (const std::exception&)
            {
            }
        }

        out << tempo;
        return out.toUTF8();
    }

    // What the message means when the decoder knows; its own words otherwise.
    if (event.meaning != nullptr)
    {
        out << event.meaning->text;
        return out.toUTF8();
    }

    // Notes and numbers as the views name them, when that is not the usual way.
    if (const auto& naming = MidiEventText::viewNaming(); ! naming.isDefault())
    {
        out << MidiEventText::formatForView (event, naming);
        return out.toUTF8();
    }

    // write fills the fixed buffer and returns how many characters it used, and only those are
    // copied out.
    char text[MidiEventText::maxLength];
    const auto length = MidiEventText::write (event, MidiEventText::Style::cascade, text, sizeof (text));
    out.write (text, static_cast<size_t> (length));
    return out.toUTF8();
}

void CascadeModeVisualDisplay::addMessage (const juce::MidiMessage& message, const juce::String& deviceName)
{
    addMessage (MidiEvent::make (message, deviceName));
}

void CascadeModeVisualDisplay::addMessage (const MidiEvent& event)
{
    // An inactive display drops events before any formatting or device registration.
    if (! active)
        return;

    const auto& settings = appearanceSource (event.device);
    const auto category = categoryOf (event);

    if (isMuted (settings, category))
        return;

    LogEntry entry;
    entry.color = colorOf (settings, category);
    entry.isFading = settings.enableFading;
    entry.fadeRate = settings.fadeRate;
    entry.sourceDevice = event.device;
    entry.meaning = event.meaning;
    entry.serial = event.serial;
    // At most three bytes are kept; tooltipFor shows them in hex.
    entry.numBytes = static_cast<juce::uint8> (juce::jmin (3, event.size()));
    std::copy_n (event.bytes(), entry.numBytes, entry.bytes.begin());

    // The line height of a plain font is its height.
    const auto lineHeight = settings.fontSize;
    // Each new line pushes the device's older lines by its flow times the font size; for example,
    // flowY -1 at size 14 moves them up 14 px.
    const auto shiftX = settings.flowX * lineHeight;
    const auto shiftY = settings.flowY * lineHeight;

    // After the settings record is read: placing a new device reads other records.
    if (event.meaning != nullptr && event.meaning->parts.size() > 1)
        foldPartsUnder (event);

    // A clock line shows the tempo of its moment, so it is written now; any other line's text
    // depends on the message alone and waits until the entry is drawn.
    if (event.kind == MidiEventKind::clock)
    {
        entry.text = formatMidiMessage (event); // may reuse the settings record: read it first
    }
    else
    {
        // A copy of the whole event is kept until settleEntries formats it.
        entry.source = event;
        entry.textPending = true;
    }

    latency.noteArrival (event.steadyMicros);
    // Neither flag is set, so insertEntry takes its deferred per-device shift path.
    insertEntry (std::move (entry), shiftX, shiftY, false, false);
}

void CascadeModeVisualDisplay::foldPartsUnder (const MidiEvent& whole)
{
    const auto deviceId = deviceIdFor (whole.device);
    const auto parts = static_cast<juce::uint64> (whole.meaning->parts.size());
    // Example: with 3 parts and whole.serial 100, wanted is 2. The device's entries with serials
    // 99 and 98 are folded, and the search stops at the first entry outside 98..99 or with serial
    // 0.
    auto wanted = parts - 1;

    // The parts are the device's messages right before this one, so its newest lines; marked
    // here, they are taken away and the lines after them glide up at the next frame.
    for (auto& entry : messages)
    {
        if (entry.deviceId != deviceId || entry.folded)
            continue;

        if (entry.serial == 0 || entry.serial >= whole.serial || entry.serial + parts <= whole.serial)
            break;

        entry.folded = true;
        entry.alpha = 0.0f;

        if (--wanted == 0)
            break;
    }
}

// For each device on an automatic place, finds the nearest showing device to its right on the same
// row, within 0.02 of the height, and returns that device's left edge less columnGap. max means no
// cut. Example: width 600 and a neighbour at x 0.5 give an edge of 300 - 12 = 288.
std::vector<float> CascadeModeVisualDisplay::lineRightEdges (int width) const
{
    static const DisplaySettings defaults;
    const auto count = deviceNames.size();
    std::vector<float> edges (count, std::numeric_limits<float>::max());
    if (count < 2)
        return edges;

    std::vector<bool> showing (count, false);
    for (const auto& entry : messages)
        if (entry.alpha > 0.01f && entry.deviceId >= 0)
            showing[static_cast<size_t> (entry.deviceId)] = true;

    const auto allPositions = settingsManager.getSettings (SavedAppearanceSettingsManager::allName).overrideAllPosition;
    std::vector<juce::Point<float>> anchors;
    std::vector<bool> given;
    for (size_t i = 0; i < count; ++i)
    {
        const auto& settings = settingsManager.getSettings (deviceNames[i]);
        anchors.push_back (anchorOf (static_cast<int> (i), settings, allPositions));
        // Only a device sitting on its automatic place counts as given; devices that the user
        // positioned, or that "ALL" positions, are never cut.
        given.push_back (! allPositions && i < automaticAnchors.size() && automaticAnchors[i].has_value() && ! settings.positionDiffers (defaults));
    }

    for (size_t i = 0; i < count; ++i)
    {
        if (! given[i] || ! showing[i])
            continue;

        for (size_t j = 0; j < count; ++j)
            if (j != i && showing[j] && std::abs (anchors[j].y - anchors[i].y) < 0.02f && anchors[j].x > anchors[i].x + 0.01f)
                edges[i] = juce::jmin (edges[i], anchors[j].x * static_cast<float> (width) - columnGap);
    }

    return edges;
}

const CascadeModeVisualDisplay::LogEntry* CascadeModeVisualDisplay::getEntryAt (juce::Point<float> point) const
{
    const auto width = getWidth();
    const auto height = getHeight();
    if (! active || width <= 10 || height <= 10)
        return nullptr;

    // Offsets and text must be current for the hit boxes to match what paint drew.
    settleEntries();
    GeometryCache geometry (*this);
    const auto renderLimit = juce::jmin (static_cast<size_t> (juce::jmax (0, maxRenderMessages)), messages.size());
    const auto rightEdges = lineRightEdges (width);
    float fontSize = -1.0f;
    juce::Font font;

    // Where paint puts each line: its text's middle on the line through its anchor.
    for (size_t i = 0; i < renderLimit; ++i)
    {
        const auto& entry = messages[i];
        if (entry.alpha <= 0.01f)
            continue;

        geometry.lookUp (entry);
        // Floored like paint's baselineX, so the box starts on the drawn pixel column.
        const auto x = std::floor (geometry.anchorX * static_cast<float> (width) + entry.offsetX);
        const auto y = anchorLineY (geometry.anchorY, geometry.fontSize, height) + entry.offsetY;
        if (geometry.fontSize != fontSize)
        {
            fontSize = geometry.fontSize;
            font = FontFactory::make (fontSize);
        }
        const auto right = juce::jmin (x + font.getStringWidthFloat (entry.text), rightEdges[static_cast<size_t> (entry.deviceId)]);
        // The box is one font height tall, centred on the line's y, and ends at the text's width
        // or the column cut, whichever is nearer.
        const juce::Rectangle<float> box (x, y - font.getHeight() * 0.5f, right - x, font.getHeight());

        // Newest lines are tested first, so where lines overlap the newest one wins.
        if (box.contains (point))
            return &entry;
    }

    return nullptr;
}

juce::String CascadeModeVisualDisplay::tooltipFor (const LogEntry& entry)
{
    // A decoded message shows its meaning and then one line per part.
    if (entry.meaning != nullptr && ! entry.meaning->parts.isEmpty())
        return entry.meaning->text + "\n" + entry.meaning->parts.joinIntoString ("\n");

    // Otherwise shows the raw bytes in upper case, for example "90 3C 64".
    return juce::String::toHexString (entry.bytes.data(), entry.numBytes).toUpperCase();
}

juce::String CascadeModeVisualDisplay::getTooltip()
{
    const auto* entry = getEntryAt (getMouseXYRelative().toFloat());
    return entry != nullptr ? tooltipFor (*entry) : juce::String();
}

// Clock-only fast path that writes a fixed text with no tempo look-up, takes no category colour
// other than the clock colour, and keeps no bytes. It shifts older lines at once: the device's
// visible recent lines, or every device's lines when "ALL" sets positions.
void CascadeModeVisualDisplay::addMessageWithoutLogProcessing (const MidiEvent& event)
{
    if (event.kind != MidiEventKind::clock)
        return;

    const auto& deviceName = event.device;
    const auto& message = event.message;
    const auto& settings = appearanceSource (deviceName);
    if (settings.muteClock)
        return;

    LogEntry entry;
    entry.text = deviceName + " (Ch " + juce::String (message.getChannel()) + "): "
                 + (settings.displayClockAsBpm ? "MIDI Clock - Calculating BPM..." : "MIDI Clock");
    entry.color = settings.clockColor;
    entry.isFading = settings.enableFading;
    entry.fadeRate = settings.fadeRate;
    entry.sourceDevice = deviceName;

    const auto shiftX = settings.flowX * settings.fontSize;
    const auto shiftY = settings.flowY * settings.fontSize;
    const auto allDevices = settingsManager.getSettings (SavedAppearanceSettingsManager::allName).overrideAllPosition;

    latency.noteArrival (event.steadyMicros);
    insertEntry (std::move (entry), shiftX, shiftY, true, allDevices);
}

void CascadeModeVisualDisplay::settleEntries() const
{
    // const so that paint and getEntryAt can call it; formatting needs the non-const
    // formatMidiMessage.
    auto* self = const_cast<CascadeModeVisualDisplay*> (this);

    for (auto& entry : messages)
    {
        if (shiftsPending)
        {
            const auto shift = pendingShifts[static_cast<size_t> (entry.deviceId)];
            entry.offsetX += shift.x;
            entry.offsetY += shift.y;
        }

        if (entry.textPending)
        {
            entry.text = self->formatMidiMessage (entry.source);
            entry.textPending = false;

            // The event is done with. Emptied by copy: the framework's move assignment of a
            // MidiMessage, which removing faded lines does, would not free a SysEx's bytes.
            static const MidiEvent none;
            entry.source = none;
        }
    }

    if (shiftsPending)
    {
        // Sums reset only after every entry has taken them, so each sum is applied exactly once.
        std::fill (pendingShifts.begin(), pendingShifts.end(), juce::Point<float>());
        shiftsPending = false;
    }
}

int CascadeModeVisualDisplay::deviceIdFor (const juce::String& deviceName)
{
    // Names handed on from one input usually share their text, so the address test is the common hit.
    for (size_t i = 0; i < deviceNames.size(); ++i)
        if (deviceNames[i].getCharPointer() == deviceName.getCharPointer() || deviceNames[i] == deviceName)
            return static_cast<int> (i);

    // Pushed before chooseFreeAnchor, which leaves out the last name, the new device, when it
    // collects taken places.
    deviceNames.push_back (deviceName);
    automaticAnchors.push_back (chooseFreeAnchor (deviceName));
    return static_cast<int> (deviceNames.size() - 1);
}

std::optional<juce::Point<float>> CascadeModeVisualDisplay::chooseFreeAnchor (const juce::String& deviceName) const
{
    // A device placed by the user keeps its place; so does every device while "ALL" places them.
    if (settingsManager.getSettings (SavedAppearanceSettingsManager::allName).overrideAllPosition)
        return std::nullopt;

    // A device with its own position gets no automatic place, and anchorOf uses its settings.
    if (settingsManager.getSettings (deviceName).positionDiffers (DisplaySettings()))
        return std::nullopt;

    std::vector<juce::Point<float>> taken;
    // Earlier devices count at their automatic places, or at their own positions where they have
    // them.
    for (size_t i = 0; i < deviceNames.size() - 1; ++i)
        taken.push_back (anchorOf (static_cast<int> (i), settingsManager.getSettings (deviceNames[i]), false));

    for (int index = 0;; ++index)
    {
        const auto place = automaticPlace (index);
        const auto isTaken = std::any_of (taken.begin(), taken.end(), [place] (juce::Point<float> other)
        {
            return std::abs (other.x - place.x) < 0.02f && std::abs (other.y - place.y) < 0.02f;
        });

        // Takes the first place not within 0.02 of a taken one; from index 60 on, it takes the
        // place even if it is taken.
        if (! isTaken || index >= 60)
            return place;
    }
}

juce::Point<float> CascadeModeVisualDisplay::anchorOf (int deviceId, const DisplaySettings& s, bool allPositions) const
{
    static const DisplaySettings defaults;
    const auto index = static_cast<size_t> (deviceId);

    // The next free place holds only while the device has no position of its own.
    if (! allPositions && index < automaticAnchors.size() && automaticAnchors[index].has_value() && ! s.positionDiffers (defaults))
        return *automaticAnchors[index];

    return { s.anchorX, s.anchorY };
}

juce::Point<float> CascadeModeVisualDisplay::getAnchorFor (const juce::String& deviceName)
{
    // Registers the device as a side effect, which may give it an automatic place.
    const auto id = deviceIdFor (deviceName);
    const auto allPositions = settingsManager.getSettings (SavedAppearanceSettingsManager::allName).overrideAllPosition;
    return anchorOf (id, settingsManager.getSettings (deviceName), allPositions);
}

void CascadeModeVisualDisplay::insertEntry (LogEntry entry, float shiftX, float shiftY, bool onlyVisibleRecent, bool allDevices)
{
    entry.deviceId = deviceIdFor (entry.sourceDevice);

    // deviceIdFor may have just added a device, and settleEntries indexes pendingShifts by
    // deviceId.
    if (pendingShifts.size() < deviceNames.size())
        pendingShifts.resize (deviceNames.size());

    // On the common path each message adds a constant amount of work; the cost of shifting the
    // older lines is paid once at the next settle.
    if (! onlyVisibleRecent && ! allDevices)
    {
        // Every older line of the device moves: added up now, applied when next read. The new
        // line starts where the device's sum would move it from, so it ends up unshifted.
        auto& shift = pendingShifts[static_cast<size_t> (entry.deviceId)];
        shift += { shiftX, shiftY };
        entry.offsetX -= shift.x;
        entry.offsetY -= shift.y;
        shiftsPending = true;

        messages.push_front (std::move (entry));
        trimToCaps();
        wake();
        return;
    }

    // This push depends on each line's state: the sums so far are applied first.
    settleEntries();
    int shifted = 0;

    for (auto& existing : messages)
    {
        if (! allDevices && existing.deviceId != entry.deviceId)
            continue;

        // With onlyVisibleRecent, nearly faded lines are skipped and at most 50 lines move.
        if (onlyVisibleRecent)
        {
            if (existing.alpha < 0.1f)
                continue;
            if (shifted >= 50)
                break;
        }

        existing.offsetX += shiftX;
        existing.offsetY += shiftY;
        ++shifted;
    }

    messages.push_front (std::move (entry));
    trimToCaps();

    // Drawn with the next frame: a flood costs one repaint a frame, not one a message.
    wake();
}

void CascadeModeVisualDisplay::trimToCaps()
{
    // Oldest lines are at the back. Both caps apply, and a negative maxVisibleMessages counts as
    // 0.
    while (messages.size() > static_cast<size_t> (juce::jmax (0, maxVisibleMessages)))
        messages.pop_back();

    while (messages.size() > maxMessages)
        messages.pop_back();
}

//==============================================================================
void CascadeModeVisualDisplay::update()
{
    stillAnimating = false;

    if (! active)
        return;

    if (needsRepaint)
    {
        needsRepaint = false;
        // Services the repaint queued by wake, even on frames where nothing moves.
        repaint();
    }

    settleEntries();

    const auto now = clock();
    // The clock counts milliseconds; the unsigned difference survives a wrap. dt is capped at 0.1
    // s so a stall does not jump fades; a 250 ms gap counts as 0.1.
    auto dt = static_cast<float> (static_cast<juce::uint32> (now - lastUpdateTime)) / 1000.0f;
    lastUpdateTime = now;
    dt = juce::jmin (dt, 0.1f);

    while (messages.size() > static_cast<size_t> (juce::jmax (0, maxVisibleMessages)))
        messages.pop_back();

    if (! disableDynamicTuning)
    {
        // Example: at 100 a slow frame of 17 ms or more drops the limit to 95 (floor 50); a frame
        // of 9 ms or less raises it by 2, up to maxVisibleMessages.
        if (lastFrameTimeMs >= 17)
            maxRenderMessages = juce::jmax (50, maxRenderMessages - 5);
        else if (lastFrameTimeMs <= 9 && maxRenderMessages < maxVisibleMessages)
            maxRenderMessages = juce::jmin (maxVisibleMessages, maxRenderMessages + 2);
    }

    // Fade and number, newest first, with one running count per device.
    stackCounts.assign (deviceNames.size(), 0);

    bool removedAny = false;

    for (auto& entry : messages)
    {
        if (entry.folded)
        {
            removedAny = true;
            continue;
        }

        if (entry.isFading)
        {
            stillAnimating = true;
            entry.alpha -= entry.fadeRate * dt;

            if (entry.alpha <= 0.0f)
            {
                removedAny = true;
                continue;
            }
        }

        entry.stackIndex = stackCounts[static_cast<size_t> (entry.deviceId)]++;
    }

    // Lines are removed in one pass after numbering; easing waits for the next frame.
    if (removedAny)
    {
        messages.erase (std::remove_if (messages.begin(), messages.end(), [] (const LogEntry& e)
                        {
            return e.folded || (e.isFading && e.alpha <= 0.0f);
        }),
        messages.end());
        repaint();
    }
    else if (! messages.empty())
    {
        // Each frame closes a fraction k of the gap to the rest position, flow times stackIndex
        // times 15 px. At 30 fps dt is about 0.033, so about a sixth of the gap closes per frame.
        const auto k = dt * 5.0f;
        GeometryCache geometry (*this);
        bool moved = false;

        for (auto& entry : messages)
        {
            geometry.lookUp (entry);
            const auto index = static_cast<float> (entry.stackIndex);
            const auto dx = (geometry.flowX * index * settledSpacing - entry.offsetX) * k;
            const auto dy = (geometry.flowY * index * settledSpacing - entry.offsetY) * k;

            // Steps under 0.01 px stop counting as motion, which lets the timer stop.
            if (std::abs (dx) > 0.01f || std::abs (dy) > 0.01f)
            {
                entry.offsetX += dx;
                entry.offsetY += dy;
                moved = true;
            }
        }

        if (moved)
        {
            stillAnimating = true;
            repaint();
        }
    }

    // This update's own cost, which the next frame's tuning reads.
    if (! disableDynamicTuning)
        lastFrameTimeMs = clock() - now;
}

void CascadeModeVisualDisplay::paint (juce::Graphics& g)
{
    if (! active)
        return;

    // First: the settings record read below must not be overwritten by a formatting.
    settleEntries();

    // A named window takes its background from its own record; an unnamed one uses "ALL".
    const auto& background = settingsManager.getSettings (windowName.isNotEmpty() ? windowName : SavedAppearanceSettingsManager::allName);
    g.fillAll (background.backgroundColor);

    const auto renderLimit = juce::jmin (static_cast<size_t> (juce::jmax (0, maxRenderMessages)), messages.size());
    const auto clip = g.getClipBounds();
    const auto width = getWidth();
    const auto height = getHeight();

    // The background is filled even at this size, but nothing is drawn on top.
    if (width <= 10 || height <= 10)
        return;

    if (messages.empty() && emptyText.isNotEmpty())
    {
        g.setColour (background.backgroundColor.contrasting (0.6f));
        g.setFont (FontFactory::make (16.0f));
        g.drawFittedText (emptyText, getLocalBounds().reduced (20), juce::Justification::centred, 4);
    }

    GeometryCache geometry (*this);
    float fontSize = -1.0f;
    float baselineToMiddle = 0.0f;
    juce::Font font;
    int rendered = 0;
    // Physical pixels per logical pixel; masks are built at this density.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto rightEdges = lineRightEdges (width);

    for (size_t i = 0; i < renderLimit && i < messages.size(); ++i)
    {
        auto& entry = messages[i];

        if (entry.alpha <= 0.01f)
            continue;

        geometry.lookUp (entry);
        const auto x = geometry.anchorX * static_cast<float> (width) + entry.offsetX;
        const auto y = anchorLineY (geometry.anchorY, geometry.fontSize, height) + entry.offsetY;

        if (useVisibilityCulling)
        {
            // Lines within 100 px of the clip are kept, so text starting just outside can still
            // reach into it.
            const auto inX = x >= static_cast<float> (clip.getX() - 100) && x < static_cast<float> (clip.getRight() + 100);
            const auto inY = y >= static_cast<float> (clip.getY() - 100) && y < static_cast<float> (clip.getBottom() + 100);
            if (! inX || ! inY)
                continue;
        }

        if (geometry.fontSize != fontSize)
        {
            fontSize = geometry.fontSize;
            font = FontFactory::make (fontSize);
            // A plain line's glyphs sit on its baseline: this moves their middle onto the line.
            baselineToMiddle = (font.getAscent() - font.getDescent()) * 0.5f;
        }

        const auto baselineX = std::floor (x);
        const auto baselineY = std::round (y + baselineToMiddle); // whole pixels, as a text box places it
        // A cached mask is reused only if font size, pixel scale and colour all still match;
        // otherwise it is rebuilt.
        const auto maskFits = entry.mask != nullptr && entry.mask->fontSize == fontSize && entry.mask->scale == scale && entry.mask->colour == entry.color;

        // A line longer than its device's column is cut at the column's edge.
        std::optional<juce::Graphics::ScopedSaveState> cut;
        if (const auto edge = rightEdges[static_cast<size_t> (entry.deviceId)]; edge < std::numeric_limits<float>::max())
        {
            // The mask's width is in physical pixels, so it is divided by scale to compare in
            // component pixels.
            const auto right = maskFits ? baselineX + entry.mask->origin.x + static_cast<float> (entry.mask->image.getWidth()) / scale
                                        : baselineX + font.getStringWidthFloat (entry.text);
            if (right > edge)
            {
                // The saved state lives in an optional and is destroyed at the end of this
                // iteration, so the cut clip affects only this line.
                cut.emplace (g);
                g.reduceClipRegion (0, 0, juce::jmax (0, static_cast<int> (edge)), height);
            }
        }

        // A line's first frame draws its text directly: under a flood most lines live one frame
        // only. From its second frame on it is stamped from its image.
        if (! maskFits && ! entry.paintedOnce)
        {
            entry.paintedOnce = true;
            g.setFont (font);
            g.setColour (entry.color.withAlpha (entry.alpha));
            g.drawSingleLineText (entry.text, static_cast<int> (baselineX), static_cast<int> (baselineY));
            ++rendered;
            continue;
        }

        if (! maskFits)
            entry.mask = makeTextMask (entry.text, font, fontSize, scale, entry.color);

        // The mask is drawn at full colour alpha, so the fade comes from opacity alone.
        g.setOpacity (entry.alpha);

        const auto left = baselineX + entry.mask->origin.x;
        const auto top = baselineY + entry.mask->origin.y;
        // At scale 1 the image maps pixel for pixel; otherwise it is shrunk from physical to
        // logical size.
        if (scale == 1.0f)
            g.drawImageAt (entry.mask->image, static_cast<int> (left), static_cast<int> (top));
        else
            g.drawImageTransformed (entry.mask->image, juce::AffineTransform::scale (1.0f / scale).translated (left, top));
        ++rendered;
    }

    lastRenderedCount = rendered;
    latency.paintEnded();

    if (showPerformanceStats)
    {
        g.setColour (juce::Colours::white);
        g.setFont (FontFactory::make (12.0f));
        const auto stats = "Window: " + (windowName.isNotEmpty() ? windowName : juce::String ("MAIN"))
                           + " | Messages: " + juce::String (static_cast<int> (messages.size()))
                           + " | Rendered: " + juce::String (rendered)
                           + " | MaxRender: " + juce::String (maxRenderMessages)
                           + " | MaxVisible: " + juce::String (maxVisibleMessages)
                           + " | Frame: " + juce::String (lastFrameTimeMs) + "ms";
        g.drawText (stats, 10, height - 20, width - 20, 20, juce::Justification::bottomLeft, true);
    }
}

std::shared_ptr<const CascadeModeVisualDisplay::LogEntry::TextMask> CascadeModeVisualDisplay::makeTextMask (const juce::String& text,
const juce::Font& font, float fontSize, float scale, juce::Colour colour)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);

    // A pixel of margin round the ink, on whole pixels from the baseline's start.
    const auto ink = glyphs.getBoundingBox (0, -1, true);
    // The glyphs are laid out with the baseline's start at 0,0. Example: ink from (0.4, -10.3) to
    // (50.2, 3.1) at scale 2 gives origin (-1, -12) and an image of ceil(52.2×2) = 105 by
    // ceil(16.1×2) = 33.
    const auto origin = juce::Point<float> (std::floor (ink.getX()) - 1.0f, std::floor (ink.getY()) - 1.0f);
    const auto width = juce::jmax (1, static_cast<int> (std::ceil ((ink.getRight() - origin.x + 1.0f) * scale)));
    const auto height = juce::jmax (1, static_cast<int> (std::ceil ((ink.getBottom() - origin.y + 1.0f) * scale)));

    auto mask = std::make_shared<LogEntry::TextMask>();
    mask->image = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    mask->origin = origin;
    mask->fontSize = fontSize;
    mask->scale = scale;
    mask->colour = colour;

    juce::Graphics g (mask->image);
    // Moves the origin to the image's corner, then scales to physical pixels.
    g.addTransform (juce::AffineTransform::translation (-origin.x, -origin.y).scaled (scale));
    g.setColour (colour.withAlpha (1.0f)); // an entry's opacity is its fade alone
    glyphs.draw (g);
    return mask;
}

float CascadeModeVisualDisplay::anchorLineY (float anchorY, float fontSize, int height) noexcept
{
    const auto h = static_cast<float> (height);
    // Keeps the line's half height inside the component. Example: height 600 and size 14 give half
    // = 8.4, so anchorY 1.0 lands at 591.6, not 600.
    const auto half = juce::jmin (fontSize * 0.6f, h * 0.5f); // ascent and descent of a plain font
    return juce::jlimit (half, h - half, anchorY * h);
}

void CascadeModeVisualDisplay::resized()
{
}

void CascadeModeVisualDisplay::configureRenderingOptions (int maxRender, int maxVisible, bool spatialHashing, bool culling)
{
    // Example: (20, 5000) becomes 50 render and 1000 visible.
    maxRenderMessages = juce::jlimit (50, 1000, maxRender);
    maxVisibleMessages = juce::jlimit (10, 1000, maxVisible);
    useSpatialHashing = spatialHashing;
    useVisibilityCulling = culling;
}

void CascadeModeVisualDisplay::setMaxMessages (size_t newMaximum)
{
    maxMessages = newMaximum;

    // Trims at once rather than waiting for the next insert.
    while (messages.size() > maxMessages)
        messages.pop_back();
}

void CascadeModeVisualDisplay::clear()
{
    messages.clear();
    latency.forget();
    // Clears the deferred sums so that they cannot move lines added after the clear.
    std::fill (pendingShifts.begin(), pendingShifts.end(), juce::Point<float>());
    shiftsPending = false;
    repaint();
    // Lets paint show emptyText on the next frame.
    wake();
}

void CascadeModeVisualDisplay::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &settingsManager)
        return;

    const auto& all = settingsManager.getSettings (SavedAppearanceSettingsManager::allName);

    // Under the "ALL" appearance override, lines already shown take its fading, while each keeps
    // its stored colour.
    if (all.overrideAllAppearance)
    {
        for (auto& entry : messages)
        {
            entry.isFading = all.enableFading;
            entry.fadeRate = all.fadeRate;
        }
    }

    repaint();
    wake();
}

void CascadeModeVisualDisplay::settingsChanged (const juce::String&)
{
    repaint();
    wake();
}
} // namespace Corvane
