/*
 * Tests for a view that lists incoming MIDI messages as cascading text lines. The lines are
 * grouped per device and aged by a clock the test controls. The fixture builds each display over
 * one shared settings store and one shared logger, swaps its clock for a global counter, and
 * drives animation through step(), which advances that counter and calls update() once. Settings
 * changes go through the store, so the tests show how per-device, "ALL" and per-window values
 * reach live entries. Paint tests render into a cleared ARGB image and judge the output only by
 * which pixels differ from the background colour.
 */
#include "TestHelpers.h"

#include <theme/FontFactory.h>

#include <cascade/CascadeModeVisualDisplay.h>
#include <midi/MidiUnderstanding.h>
#include <services/ViewLatency.h>

namespace Corvane
{
namespace
{
// Global and never reset between tests, so it only grows across the run. Tests therefore compare
// against a saved start value rather than against absolute times.
juce::uint32 fakeNow = 1000;
// A plain function so that its address can be handed to setClock. Every display built by the
// fixture reads time only through it.
juce::uint32 fakeClock() { return fakeNow; }

// Packs the listed ints into raw MIDI bytes, so a case can spell out a status byte and its data
// directly; for example { 0x90, 60, 100 } is a note-on on channel 1.
juce::MidiMessage bytes (std::initializer_list<int> list)
{
    std::vector<juce::uint8> raw;
    for (auto b : list)
        raw.push_back (static_cast<juce::uint8> (b));
    return juce::MidiMessage (raw.data(), static_cast<int> (raw.size()));
}

// Fixture giving every test a temporary home, a traffic logger and a "MAIN" display, all torn down
// in reverse order of creation.
class CascadeTest : public TestSupport::TempHomeTest
{
protected:
    // The temporary home is set up first, then the logger, then the display, because the display
    // is constructed with a reference to the logger.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        logger = std::make_unique<MidiLogger> ("MidiTraffic.log");
        display = makeDisplay ("MAIN");
        // The last tempo text is static and shared by every display, so it is put back to the
        // "Calculating" text before each test. Otherwise a tempo computed in an earlier test would
        // leak into the clock-text expectations.
        CascadeModeVisualDisplay::lastKnownTempoText() = "MIDI Clock - Calculating BPM...";
    }

    void TearDown() override
    {
        // The display goes first because it holds a reference to the logger; resetting the logger
        // first would leave that reference dangling during destruction.
        display.reset();
        logger.reset();
        TempHomeTest::TearDown();
    }

    // Builds a display for a named window over the shared store and logger, and points it at the
    // fake clock so its animation only moves when a test advances fakeNow.
    std::unique_ptr<CascadeModeVisualDisplay> makeDisplay (const juce::String& window)
    {
        auto d = std::make_unique<CascadeModeVisualDisplay> (store, *logger);
        d->setWindowName (window);
        d->setClock (&fakeClock);
        return d;
    }

    /** Advances the fake clock by ms and runs one animation step. */
    void step (juce::uint32 ms)
    {
        fakeNow += ms;
        display->update();
    }

    // Read-modify-write of the "Keys" device settings, so a test changes only the fields it names
    // and keeps every other stored value.
    void setKeys (const std::function<void (DisplaySettings&)>& change)
    {
        auto s = store.getRawSettings ("Keys");
        change (s);
        store.setSettings (s, "Keys");
    }

    SavedAppearanceSettingsManager store;
    std::unique_ptr<MidiLogger> logger;
    std::unique_ptr<CascadeModeVisualDisplay> display;
};

// One formatting expectation: the exact line text and the ARGB colour for one message.
struct TextCase
{
    juce::MidiMessage message;
    const char* text;
    juce::uint32 color;
};

TEST_F (CascadeTest, FormatsAndColoursEachKindOfMessage)
{
    // Channels print 1-based, and system messages print "Ch 0". A note-on with velocity 0 prints
    // and colours as a note off. Pitch bend prints the 14-bit value minus 8192: 0x00, 0x40 gives
    // 64·128 − 8192 = 0, and 0x00, 0x00 gives −8192. CC 74 gets its own label and colour, apart
    // from other controllers. The SysEx count of 3 covers only the bytes between F0 and F7.
    const TextCase cases[] = {
        { bytes ({ 0x90, 60, 100 }), "Keys (Ch 1): Note On: 60 Vel: 100", 0xff008000 },
        { bytes ({ 0x91, 60, 0 }), "Keys (Ch 2): Note Off: 60 Vel: 0", 0xffff0000 },
        { bytes ({ 0x80, 61, 40 }), "Keys (Ch 1): Note Off: 61 Vel: 40", 0xffff0000 },
        { bytes ({ 0xE0, 0x00, 0x40 }), "Keys (Ch 1): Pitch Bend (Master): 0", 0xffffa500 },
        { bytes ({ 0xE3, 0x00, 0x00 }), "Keys (Ch 4): Pitch Bend (Master): -8192", 0xffffa500 },
        { bytes ({ 0xB0, 74, 64 }), "Keys (Ch 1): CC 74 (MPE Timbre): Val: 64", 0xff00ffff },
        { bytes ({ 0xB0, 7, 100 }), "Keys (Ch 1): CC: 7 Val: 100", 0xffffff00 },
        { bytes ({ 0xA0, 60, 33 }), "Keys (Ch 1): Poly Aftertouch (Per-Note Pressure): Note 60 Val: 33", 0xff00ffff },
        { bytes ({ 0xD0, 90 }), "Keys (Ch 1): Pressure (Channel): Val: 90", 0xff800080 },
        { bytes ({ 0xC5, 3 }), "Keys (Ch 6): Program Change: 3", 0xff0000ff },
        { bytes ({ 0xFA }), "Keys (Ch 0): MIDI Start", 0xff808080 },
        { bytes ({ 0xFC }), "Keys (Ch 0): MIDI Stop", 0xff808080 },
        { bytes ({ 0xFB }), "Keys (Ch 0): MIDI Continue", 0xff808080 },
        { bytes ({ 0xF0, 1, 2, 3, 0xF7 }), "Keys (Ch 0): SysEx: 3 bytes", 0xffffffff },
        // Messages without a body of their own show the framework's description (its raw bytes).
        { bytes ({ 0xFE }), "Keys (Ch 0): fe", 0xff00ffff },
        { bytes ({ 0xF2, 0x0A, 0x00 }), "Keys (Ch 0): f2 0a 00", 0xff00ffff },
    };

    for (const auto& c : cases)
    {
        // Labels any failure with the expected text, so a bad case can be found without knowing
        // its index.
        SCOPED_TRACE (c.text);
        EXPECT_EQ (display->formatMidiMessage (c.message, "Keys"), c.text);
        EXPECT_EQ (display->getMessageColor (c.message, "Keys").getARGB(), c.color);
    }
}

TEST_F (CascadeTest, ClockShowsTheTempoOrThePlainText)
{
    // Two clock readings 1/48 apart. With MIDI's 24 clocks per beat, that spacing gives 60 / (24 ×
    // 1/48) = 120 BPM, as expected below.
    logger->updateBPM (1.0);
    logger->updateBPM (1.0 + 1.0 / 48.0);

    // A second window built after the tempo is known still shows the shared text as left by SetUp.
    auto aux = makeDisplay ("A");
    EXPECT_EQ (aux->formatMidiMessage (bytes ({ 0xF8 }), "Keys"), "Keys (Ch 0): MIDI Clock - Calculating BPM...")
    << "nothing fetched yet";

    // Formatting on the "MAIN" display yields the tempo, and the next line shows the other window
    // reusing that same shared text afterwards.
    EXPECT_EQ (display->formatMidiMessage (bytes ({ 0xF8 }), "Keys"), "Keys (Ch 0): MIDI Clock - BPM: 120.0");
    EXPECT_EQ (aux->formatMidiMessage (bytes ({ 0xF8 }), "Keys"), "Keys (Ch 0): MIDI Clock - BPM: 120.0");

    // With the tempo option off, the clock line has no suffix at all, not even the "Calculating"
    // text.
    setKeys ([] (DisplaySettings& s)
    {
        s.displayClockAsBpm = false;
    });
    EXPECT_EQ (display->formatMidiMessage (bytes ({ 0xF8 }), "Keys"), "Keys (Ch 0): MIDI Clock");
}

TEST_F (CascadeTest, MutingFollowsTheKindOfMessage)
{
    // One muting expectation: a settings change, a message, and whether that message is muted
    // under the change.
    struct MuteCase
    {
        const char* what;
        std::function<void (DisplaySettings&)> mute;
        juce::MidiMessage message;
        bool muted;
    };

    // Muting follows how the message is classified, not its raw status byte. A velocity-0 note-on
    // counts as a note off, CC 74 counts as MPE rather than a controller, poly aftertouch counts
    // as MPE, and Start counts as clock. Active sensing falls under none of the MPE, clock or
    // SysEx switches.
    const MuteCase cases[] = {
        { "velocity 0 by note off", [] (DisplaySettings& s)
        {
        s.muteNoteOff = true;
         },
        bytes ({ 0x90, 60, 0 }), true },
        { "velocity 0 not by note on", [] (DisplaySettings& s)
        {
        s.muteNoteOn = true;
         },
        bytes ({ 0x90, 60, 0 }), false },
                   { "cc 74 not by controller", [] (DisplaySettings& s)
                   {
        s.muteController = true;
                    },
                   bytes ({ 0xB0, 74, 1 }), false },
    { "cc 74 by mpe", [] (DisplaySettings& s)
    {
        s.muteMpe = true;
     },
    bytes ({ 0xB0, 74, 1 }), true },
    { "cc 7 by controller", [] (DisplaySettings& s)
    {
        s.muteController = true;
     },
    bytes ({ 0xB0, 7, 1 }), true },
    { "cc 7 not by mpe", [] (DisplaySettings& s)
    {
        s.muteMpe = true;
     },
    bytes ({ 0xB0, 7, 1 }), false },
    { "poly aftertouch by mpe", [] (DisplaySettings& s)
    {
        s.muteMpe = true;
     },
    bytes ({ 0xA0, 1, 1 }), true },
    { "start by clock", [] (DisplaySettings& s)
    {
        s.muteClock = true;
     },
    bytes ({ 0xFA }), true },
    { "sysex", [] (DisplaySettings& s)
    {
        s.muteSysEx = true;
     },
    bytes ({ 0xF0, 1, 0xF7 }), true },
    { "active sensing by nothing", [] (DisplaySettings& s)
    {
        // Resets to defaults before setting the three flags, so that only these three switches are
        // on for this case.
        s = DisplaySettings();
        s.muteMpe = s.muteClock = s.muteSysEx = true;
     },
    bytes ({ 0xFE }), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from default "Keys" settings, so mute flags set by an earlier case
        // cannot leak into this one.
        store.setSettings (DisplaySettings(), "Keys");
        setKeys (c.mute);
        EXPECT_EQ (display->shouldMuteMessage (c.message, "Keys"), c.muted);

        // Repeats the check through addMessage, showing that adding a message applies the same
        // mute decision as shouldMuteMessage.
        display->clear();
        display->addMessage (c.message, "Keys");
        EXPECT_EQ (display->getMessages().size(), c.muted ? 0u : 1u);
    }
}

// 201 notes are added with pitch i % 128. The newest (i = 200) is note 72 and sits at the front.
// The oldest kept (i = 1) is note 1 at the back, because note 0 was dropped to stay at 200
// entries.
TEST_F (CascadeTest, KeepsTheNewest200AndShiftsOnlyTheSameDevice)
{
    for (int i = 0; i < 201; ++i)
        display->addMessage (juce::MidiMessage::noteOn (1, i % 128, (juce::uint8) 100), "Keys");

    ASSERT_EQ (display->getMessages().size(), 200u);
    EXPECT_EQ (display->getMessages().front().text, "Keys (Ch 1): Note On: 72 Vel: 100");
    EXPECT_EQ (display->getMessages().back().text, "Keys (Ch 1): Note On: 1 Vel: 100");

    display->clear();
    display->addMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), "Keys");
    display->addMessage (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), "Keys");
    // A new line from the same device pushes its older line up by one line height at once: −12 for
    // the default 12-point font.
    const auto keysOffset = display->getMessages()[1].offsetY;
    EXPECT_FLOAT_EQ (keysOffset, -12.0f) << "one line of the default 12-point font, upwards";

    // A line from another device neither moves Keys' older line nor takes a shifted offset itself.
    display->addMessage (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), "Pads");
    EXPECT_FLOAT_EQ (display->getMessages()[2].offsetY, keysOffset);
    EXPECT_FLOAT_EQ (display->getMessages()[0].offsetY, 0.0f);
}

TEST_F (CascadeTest, LinesAddedBetweenFramesStackPerDeviceAsIfAddedOneByOne)
{
    // All six lines arrive with no update in between. Each device's offsets must still count only
    // that device's newer lines.
    const char* devices[] = { "Keys", "Pads", "Keys", "Keys", "Pads", "Keys" };
    for (const auto* device : devices)
        display->addMessage (bytes ({ 0x90, 60, 100 }), device);

    // Newest first: Keys 0, Pads 0, Keys 1, Keys 2, Pads 1, Keys 3 lines up.
    const float expectedLines[] = { 0, 0, 1, 2, 1, 3 };
    const auto& entries = display->getMessages();
    ASSERT_EQ (entries.size(), 6u);

    for (size_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (i);
        // Entries are stored newest first, so entry i holds the device added at position 5 − i.
        EXPECT_EQ (entries[i].sourceDevice, devices[5 - i]);
        EXPECT_FLOAT_EQ (entries[i].offsetY, -12.0f * expectedLines[i]);
        EXPECT_EQ (entries[i].text, juce::String (devices[5 - i]) + " (Ch 1): Note On: 60 Vel: 100");
    }
}

// The number kept is the smaller of the visible cap and the message cap: min(200, 1000) = 200, and
// min(1000, 300) = 300.
TEST_F (CascadeTest, BothCapsLimitTheEntriesKept)
{
    const struct
    {
        int maxVisible;
        size_t maxMessages, kept;
    } cases[] = {
        { 200, 1000, 200 },
        { 1000, 1000, 1000 },
        { 1000, 300, 300 },
        { 10, 1000, 10 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.maxVisible) + ", " + juce::String (static_cast<int> (c.maxMessages)));
        display->clear();
        // maxVisibleMessages is set as a field, while the message cap goes through setMaxMessages.
        display->maxVisibleMessages = c.maxVisible;
        display->setMaxMessages (c.maxMessages);

        for (int i = 0; i < 1100; ++i)
            display->addMessage (juce::MidiMessage::noteOn (1, i % 128, (juce::uint8) 100), "Keys");

        EXPECT_EQ (display->getMessages().size(), c.kept);
        // The newest of the 1100 notes is i = 1099, and 1099 % 128 = 75.
        EXPECT_EQ (display->getMessages().front().text, "Keys (Ch 1): Note On: 75 Vel: 100") << "the newest stays";
    }
}

TEST_F (CascadeTest, FadedSysExLinesLeaveNothingBehind)
{
    // A slow device's line, then a fast one's: the fast one fades first and the slow one moves
    // into its place. The sanitizer build's leak checker finds any SysEx bytes left behind.
    for (const auto& [device, rate] : { std::pair ("Slow", 0.1f), std::pair ("Fast", 5.0f) })
    {
        // Each device gets its own fade rate, so one line fades out while the other stays.
        auto s = store.getRawSettings (device);
        s.enableFading = true;
        s.fadeRate = rate;
        store.setSettings (s, device);
    }

    const auto sysEx = bytes ({ 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7 });
    display->addMessage (sysEx, "Slow");
    display->addMessage (sysEx, "Fast");
    ASSERT_EQ (display->getMessages().size(), 2u);

    // Twenty 50 ms steps give one second of fake time, enough for the fast line to go and the slow
    // line to remain.
    for (int i = 0; i < 20; ++i)
        step (50);

    ASSERT_EQ (display->getMessages().size(), 1u);
    EXPECT_EQ (display->getMessages().front().sourceDevice, "Slow");
    EXPECT_TRUE (display->getMessages().front().text.startsWith ("Slow (Ch 0): SysEx")) << display->getMessages().front().text;
}

TEST_F (CascadeTest, TheAnimationRunsOnlyWhileSomethingIsDue)
{
    // A new display has no entries, so nothing is due and the timer is not running.
    EXPECT_FALSE (display->isAnimating()) << "an empty view has nothing to draw";

    // Fading is off, so once the lines finish gliding nothing further is due and the animation
    // must stop.
    setKeys ([] (DisplaySettings& s)
    {
        s.enableFading = false;
    });
    display->addMessage (bytes ({ 0x90, 60, 100 }), "Keys");
    display->addMessage (bytes ({ 0x90, 61, 100 }), "Keys");
    EXPECT_TRUE (display->isAnimating()) << "a new line wakes it";

    // Gliding into place, then still: no more frames, no more repaints.
    EXPECT_TRUE (TestSupport::runMessageLoopUntil ([&]
    {
        fakeNow += 33;
        return ! display->isAnimating();
    },
    5000));
    EXPECT_EQ (display->getMessages().size(), 2u) << "unfaded lines stay while the view rests";

    // Runs the loop for a while with nothing due. An unchanged frame count shows that the timer
    // really stopped, not merely that it reports as idle.
    const auto frames = display->getFrameCounter();
    TestSupport::runMessageLoopUntil ([]
    {
        return false;
    },
    200);
    EXPECT_EQ (display->getFrameCounter(), frames);

    // A line from any device, not only the one that was animating, restarts the animation.
    display->addMessage (bytes ({ 0xB0, 7, 1 }), "Pads");
    EXPECT_TRUE (display->isAnimating());
}

TEST_F (CascadeTest, AnInactiveDisplayIgnoresMessagesAndDoesNotAnimate)
{
    display->addMessage (bytes ({ 0x90, 60, 100 }), "Keys");
    display->setActive (false);

    // While inactive, new messages are dropped, so only the first line remains.
    display->addMessage (bytes ({ 0x90, 61, 100 }), "Keys");
    EXPECT_EQ (display->getMessages().size(), 1u);

    // A full second passes while inactive, yet alpha stays at 1, so inactive time is not counted
    // toward fading.
    step (1000);
    EXPECT_FLOAT_EQ (display->getMessages()[0].alpha, 1.0f);

    display->setActive (true);
    // On return, a 5000 ms gap is limited to 0.1 s. At the fade of 0.2 alpha per second this test
    // assumes, alpha becomes 1 − 0.2 × 0.1 = 0.98.
    step (5000); // a long pause counts as 0.1 s at most
    EXPECT_NEAR (display->getMessages()[0].alpha, 1.0f - 0.2f * 0.1f, 1e-5);
}

TEST_F (CascadeTest, SelfTuningAndClamping)
{
    // One tuning step: the last frame time, the render limit before the step, the visible cap, and
    // the render limit expected after one update.
    struct TuneCase
    {
        juce::uint32 frameMs;
        int maxRender, maxVisible, expected;
    };

    // Worked steps: a 20 ms frame cuts 200 to 195, and cuts 52 to 50 because 50 is the floor. A 17
    // ms frame cuts 100 to 95. A 9 ms frame raises 100 to 102. A 0 ms frame raises 199 only to 200
    // because the visible cap is 200. A 12 ms frame leaves 100 as it is.
    const TuneCase cases[] = {
        { 20, 52, 200, 50 },
        { 20, 200, 200, 195 },
        { 17, 100, 200, 95 },
        { 0, 199, 200, 200 },
        { 9, 100, 200, 102 },
        { 0, 200, 200, 200 },
        { 12, 100, 200, 100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.frameMs) + " ms, " + juce::String (c.maxRender));
        display->maxRenderMessages = c.maxRender;
        display->maxVisibleMessages = c.maxVisible;
        display->lastFrameTimeMs = c.frameMs;
        step (33);
        EXPECT_EQ (display->maxRenderMessages, c.expected);
    }

    // With tuning disabled, an update changes neither the render limit nor the stored frame time.
    display->disableDynamicTuning = true;
    display->lastFrameTimeMs = 20;
    display->maxRenderMessages = 100;
    step (33);
    EXPECT_EQ (display->maxRenderMessages, 100);
    EXPECT_EQ (display->lastFrameTimeMs, 20u);

    // Out-of-range values are clamped. Render limits are kept to 50..1000 and visible limits to
    // 10..1000, so 20 becomes 50, 5 becomes 10, and −3 likewise becomes 50 and 10. The last
    // argument turns visibility culling off.
    display->configureRenderingOptions (20, 5, true, false);
    EXPECT_EQ (display->maxRenderMessages, 50);
    EXPECT_EQ (display->maxVisibleMessages, 10);
    EXPECT_FALSE (display->isUsingVisibilityCulling());

    display->configureRenderingOptions (5000, 5000, false, true);
    EXPECT_EQ (display->maxRenderMessages, 1000);
    EXPECT_EQ (display->maxVisibleMessages, 1000);

    display->configureRenderingOptions (-3, -3, true, true);
    EXPECT_EQ (display->maxRenderMessages, 50);
    EXPECT_EQ (display->maxVisibleMessages, 10);
}

TEST_F (CascadeTest, EntriesFadeOutAfterAboutFiveSecondsAndGlideIntoPlace)
{
    // The start time is saved because fakeNow carries over from earlier tests.
    const auto start = fakeNow;
    display->addMessage (bytes ({ 0x90, 60, 100 }), "Keys");
    display->addMessage (bytes ({ 0x90, 61, 100 }), "Keys");

    // About one second of steps, which is long enough for the older line's glide to settle.
    for (int i = 0; i < 30; ++i)
        step (33);

    // The older entry glides towards one settled step (15 px) upwards from the anchor.
    EXPECT_NEAR (display->getMessages()[1].offsetY, -15.0f, 0.5f);
    // stackIndex is the settled position in the device's stack: 1 for the second-newest line.
    EXPECT_EQ (display->getMessages()[1].stackIndex, 1u);

    // Both lines must still be present at 4.8 s and gone by 5.2 s. This matches a fade that takes
    // about five seconds at 0.2 alpha per second.
    while (fakeNow < start + 4800)
        step (33);
    EXPECT_EQ (display->getMessages().size(), 2u);

    while (fakeNow < start + 5200)
        step (33);
    EXPECT_TRUE (display->getMessages().empty());
}

TEST_F (CascadeTest, WithoutFadingEntriesStayUntilTheCaps)
{
    setKeys ([] (DisplaySettings& s)
    {
        s.enableFading = false;
    });
    display->addMessage (bytes ({ 0x90, 60, 100 }), "Keys");

    // 400 steps of 33 ms is 13.2 s, well past the fade time, yet the unfaded line remains.
    for (int i = 0; i < 400; ++i)
        step (33);
    EXPECT_EQ (display->getMessages().size(), 1u);

    // Lowering the message cap to zero drops existing entries at once, without waiting for a
    // frame.
    display->setMaxMessages (0);
    EXPECT_TRUE (display->getMessages().empty());
}

TEST_F (CascadeTest, TheAllAppearanceOverrideReappliesFadingToLiveEntries)
{
    display->addMessage (bytes ({ 0x90, 60, 100 }), "Keys");

    // The "ALL" entry with overrideAllAppearance set applies its appearance to every device,
    // including lines already on screen.
    auto all = store.getRawSettings ("ALL");
    all.overrideAllAppearance = true;
    all.enableFading = false;
    store.setSettings (all, "ALL");
    // The settings change is picked up from the message loop, so the loop is drained before the
    // entry is checked.
    TestSupport::drainMessageLoop();

    EXPECT_FALSE (display->getMessages()[0].isFading);
}

TEST_F (CascadeTest, APartGoesEvenWhenFadingIsSwitchedOffBeforeTheNextFrame)
{
    // The understanding pairs CC 7 with CC 39 (7 + 32) into one 14-bit value: 100 × 128 + 5 =
    // 12805.
    MidiUnderstanding understanding;
    for (const auto& message : { bytes ({ 0xB0, 7, 100 }), bytes ({ 0xB0, 39, 5 }) })
    {
        auto e = MidiEvent::make (message, "Keys");
        understanding.understand (e);
        display->addMessage (e);
    }

    auto all = store.getRawSettings ("ALL");
    all.overrideAllAppearance = true;
    all.enableFading = false;
    store.setSettings (all, "ALL");
    TestSupport::drainMessageLoop();
    // One frame after fading is switched off, the two part lines must still be removed, leaving
    // only the decoded line.
    step (33);

    ASSERT_EQ (display->getMessages().size(), 1u);
    EXPECT_EQ (display->getMessages()[0].text, "Keys (Ch 1): CC 7/39 Volume = 12805 (14-bit)");
}

//==============================================================================
TEST_F (CascadeTest, ThePartsOfAMeaningGiveWayToItsLineAndTheOlderLinesCloseUp)
{
    // A note, then an NRPN of Keys with a note of Pads in the middle of it.
    MidiUnderstanding understanding;
    // The NRPN parameter is CC 99 = 1 and CC 98 = 35, giving "1/35". Its value is CC 6 = 64 and CC
    // 38 = 0, giving 64 × 128 + 0 = 8192. Pads' note arrives between the parts and must be
    // unaffected.
    const std::pair<const char*, juce::MidiMessage> sent[] = { { "Keys", bytes ({ 0x90, 60, 100 }) },
        { "Keys", bytes ({ 0xB0, 99, 1 }) }, { "Keys", bytes ({ 0xB0, 98, 35 }) }, { "Pads", bytes ({ 0x91, 64, 90 }) },
        { "Keys", bytes ({ 0xB0, 6, 64 }) }, { "Keys", bytes ({ 0xB0, 38, 0 }) } };
    for (const auto& [device, message] : sent)
    {
        auto e = MidiEvent::make (message, device);
        understanding.understand (e);
        display->addMessage (e);
    }

    // The parts go at the next frame; the note glides back up under the decoded line.
    step (33);
    std::vector<juce::String> texts;
    for (const auto& entry : display->getMessages())
        texts.push_back (entry.text);
    EXPECT_EQ (texts, (std::vector<juce::String> { "Keys (Ch 1): NRPN 1/35 = 8192", "Pads (Ch 2): Note On: 64 Vel: 90", "Keys (Ch 1): Note On: 60 Vel: 100" }));

    // About two seconds of frames let Keys' older note glide back down from the positions the
    // parts had pushed it to.
    for (int i = 0; i < 60; ++i)
        step (33);
    const auto& entries = display->getMessages();
    ASSERT_EQ (entries.size(), 3u);
    // The Keys note ends up one settled step (15 px) above the decoded line. The four removed part
    // lines no longer push it further up.
    EXPECT_NEAR (entries[2].offsetY - entries[0].offsetY, -15.0f, 0.5f) << "one settled line away, not four";

    // A decoded line's tooltip has the messages it was made of; a plain line's, its bytes.
    EXPECT_EQ (CascadeModeVisualDisplay::tooltipFor (entries[0]), "NRPN 1/35 = 8192\nB0 63 01\nB0 62 23\nB0 06 40\nB0 26 00");
    EXPECT_EQ (CascadeModeVisualDisplay::tooltipFor (entries[2]), "90 3C 64");
}

class CascadePaintTest : public CascadeTest
{
protected:
    // Sets the bounds first so that paint lays out against this size, then paints into a fresh
    // transparent ARGB image of the same size.
    juce::Image render (int width, int height)
    {
        display->setBounds (0, 0, width, height);
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        display->paint (g);
        return image;
    }

    // Exact ARGB comparison, so even anti-aliased edge pixels count as differing from the
    // background.
    static bool anyPixelDiffers (const juce::Image& image, juce::Colour background, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getARGB() != background.getARGB())
                    return true;
        return false;
    }
};

TEST_F (CascadePaintTest, FillsWithTheWindowsBackgroundAndDrawsNearTheAnchor)
{
    // Gives "MAIN" a background distinct from black, so the test can show that the window's own
    // background is the one painted.
    store.setBackgroundColors ("MAIN", juce::Colour (0xff203040), juce::Colours::black);
    setKeys ([] (DisplaySettings& s)
    {
        s.anchorY = 0.5f;
    });
    display->addMessage (bytes ({ 0x90, 60, 100 }), "Keys");

    const auto image = render (400, 300);
    // A corner far from the text must hold exactly the window's background colour.
    EXPECT_EQ (image.getPixelAt (390, 5).getARGB(), 0xff203040u);

    // The anchor (0.02, 0.5) of 400 x 300 is (8, 150): the line's text is centred on it.
    EXPECT_TRUE (anyPixelDiffers (image, juce::Colour (0xff203040), { 8, 140, 200, 20 }));
    // Nothing is drawn above row 140 or from row 190 down; the single line stays close to y = 150.
    EXPECT_FALSE (anyPixelDiffers (image, juce::Colour (0xff203040), { 0, 0, 400, 140 }));
    EXPECT_FALSE (anyPixelDiffers (image, juce::Colour (0xff203040), { 0, 190, 400, 110 }));
    EXPECT_EQ (display->getLastRenderedCount(), 1);
}

// One layout to check: the anchor height as a fraction of the view, the font size, and the view
// height.
TEST_F (CascadePaintTest, TheNewestLineIsWhollyInsideTheViewAtAnyAnchor)
{
    struct Case
    {
        float anchorY;
        float fontSize;
        int height;
    };

    // The default anchor in a window of ordinary height, the very edges, and large text.
    for (const auto& c : { Case { 0.98f, 12.0f, 776 }, Case { 1.0f, 12.0f, 300 }, Case { 0.0f, 12.0f, 300 },
         Case { 0.98f, 40.0f, 776 }, Case { 1.0f, 40.0f, 200 } })
    {
        SCOPED_TRACE (juce::String (c.anchorY) + " / " + juce::String (c.fontSize) + " / " + juce::String (c.height));
        display->clear();
        setKeys ([&] (DisplaySettings& s)
        {
            s.anchorY = c.anchorY;
            s.fontSize = c.fontSize;
        });
        display->addMessage (bytes ({ 0x90, 60, 100 }), "Keys");

        // No background colour is set here, so the expectations compare against black.
        const auto image = render (500, c.height);
        int firstLit = -1, lastLit = -1;
        for (int y = 0; y < c.height; ++y)
        {
            // Finds the first and last rows holding any ink, one full-width row at a time.
            if (anyPixelDiffers (image, juce::Colours::black, { 0, y, 500, 1 }))
            {
                lastLit = y;
                if (firstLit < 0)
                    firstLit = y;
            }
        }

        ASSERT_GE (firstLit, 0) << "the line is drawn";
        // A first lit row of 0 or a last lit row at the bottom edge would mean the glyphs were cut
        // by the view's edge.
        EXPECT_GT (firstLit, 0) << "the text's top is not cut at the top edge";
        EXPECT_LT (lastLit, c.height - 1) << "the text's bottom is not cut at the bottom edge";
        // The lit band must be at least half the font size high, which rules out a clipped sliver
        // of the line.
        EXPECT_GE (lastLit - firstLit + 1, static_cast<int> (c.fontSize * 0.5f)) << "the whole line, not a slice";
    }
}

TEST_F (CascadePaintTest, ALineDrawnFromItsCachedImageLooksAsTheTextDrawnDirectly)
{
    setKeys ([] (DisplaySettings& s)
    {
        s.anchorY = 0.5f;
        // This colour has alpha 0x80, but the reference below is drawn fully opaque. A pass
        // therefore shows that line opacity comes from the entry's alpha, not from the colour.
        s.noteOnColor = juce::Colour (0x80ffc000); // its own alpha is not the line's opacity
    });
    display->addMessage (bytes ({ 0x90, 60, 100 }), "Keys");
    const auto text = display->getMessages()[0].text;

    // The same text in a text box centred on the line, as a person would draw it.
    juce::Image expected (juce::Image::ARGB, 400, 300, true);
    {
        juce::Graphics g (expected);
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colour (0xffffc000));
        g.setFont (FontFactory::make (12.0f));
        // The reference text box is centred on the anchor line, 150 px in a view 300 high, at x =
        // 8, which is 0.02 of the 400 px width.
        g.drawText (text, 8, 150 - CascadeModeVisualDisplay::textBoxHeight / 2, 400, CascadeModeVisualDisplay::textBoxHeight,
        juce::Justification::centredLeft, false);
    }

    // Counts the reference's lit pixels, then counts pixels whose red value differs by more than
    // 40 from the reference's red scaled by the opacity. Fewer than one in twenty of the lit count
    // may differ.
    const auto compare = [&] (const juce::Image& actual, float opacity)
    {
        int lit = 0, far = 0;
        for (int y = 0; y < 300; ++y)
        {
            for (int x = 0; x < 400; ++x)
            {
                const auto e = expected.getPixelAt (x, y);
                const auto a = actual.getPixelAt (x, y);
                lit += e.getRed() > 0 ? 1 : 0;
                far += std::abs (a.getRed() - juce::roundToInt (e.getRed() * opacity)) > 40 ? 1 : 0;
            }
        }
        EXPECT_GT (lit, 50);
        EXPECT_LT (far, lit / 20) << "the same glyphs at the same place";
    };

    compare (render (400, 300), 1.0f);
    compare (render (400, 300), 1.0f); // the second frame draws the cached image

    // Fading, the same shapes, dimmer.
    for (int i = 0; i < 75; ++i)
        step (33);
    const auto alpha = display->getMessages()[0].alpha;
    ASSERT_LT (alpha, 0.8f);
    ASSERT_GT (alpha, 0.2f);
    compare (render (400, 300), alpha);

    // A new font size for the device is drawn at once, not the cached image.
    const auto inkRows = [] (const juce::Image& image)
    {
        int rows = 0;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            bool lit = false;
            for (int x = 0; x < image.getWidth() && ! lit; ++x)
                lit = image.getPixelAt (x, y).getRed() > 40;
            rows += lit ? 1 : 0;
        }
        return rows;
    };
    // Counts rows with ink at 12 points, then again after the size change. At 24 points the line
    // must cover more than five extra rows, which shows the cached image was not reused.
    const auto small = inkRows (render (400, 300));
    setKeys ([] (DisplaySettings& s)
    {
        s.fontSize = 24.0f;
    });
    EXPECT_GT (inkRows (render (400, 300)), small + 5);
}

TEST_F (CascadePaintTest, TheLineUnderThePointerIsTheOneDrawnThere)
{
    setKeys ([] (DisplaySettings& s)
    {
        s.anchorY = 0.5f;
        s.flowY = 1.0f;
    });
    display->addMessage (bytes ({ 0x90, 60, 100 }), "Keys");
    display->addMessage (bytes ({ 0x80, 60, 0 }), "Keys");
    // About two seconds of frames so that both lines reach their settled offsets before hit
    // testing.
    for (int i = 0; i < 60; ++i)
        step (33);

    // Found where the text's ink is, and nowhere else.
    const auto image = render (400, 300);
    const auto background = store.getSettings ("MAIN").backgroundColor;
    for (const auto& entry : display->getMessages())
    {
        SCOPED_TRACE (entry.text);
        int inkX = -1, inkY = -1;
        // Scans ±4 px around each entry's drawn row, from x = 8 (the anchor) to 200, for its first
        // ink pixel.
        const auto y0 = juce::roundToInt (150.0f + entry.offsetY);
        for (int y = y0 - 4; y <= y0 + 4 && inkX < 0; ++y)
            for (int x = 8; x < 200 && inkX < 0; ++x)
                if (image.getPixelAt (x, y).getARGB() != background.getARGB())
                    inkX = x, inkY = y;

        ASSERT_GE (inkX, 0);
        // The pixel centre of that ink must hit-test to this very entry; the test compares
        // addresses.
        EXPECT_EQ (display->getEntryAt ({ static_cast<float> (inkX) + 0.5f, static_cast<float> (inkY) + 0.5f }), &entry);
    }
    // A point in the top-right corner, away from all text, hits no entry.
    EXPECT_EQ (display->getEntryAt ({ 390.0f, 10.0f }), nullptr);
}

TEST_F (CascadePaintTest, ALongLineStopsBeforeTheNextDevicesPlace)
{
    // Keys' older line is long (a decoded identity reply); Pads gets the next place across.
    const auto longText = "Identity Reply (device 10): Roland, family 1A 02, model 05 00, version 01 00 00 00";
    // A decoded meaning with long text is attached directly, so the line is far longer than the
    // gap to the next device's column.
    auto reply = MidiEvent::make (bytes ({ 0xF0, 0x7E, 0x10, 0x06, 0x02, 0x41, 0x1A, 0x02, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0xF7 }), "Keys");
    reply.meaning = std::make_shared<MidiEvent::Meaning> (MidiEvent::Meaning { longText, 0, {}, false });
    display->addMessage (reply);
    display->addMessage (bytes ({ 0x90, 60, 100 }), "Keys");
    for (int i = 0; i < 60; ++i)
        step (33);

    const auto background = store.getSettings ("MAIN").backgroundColor;
    const auto replyRow = [&] (const juce::Image& image)
    {
        // The reply is one settled line (15 px) above the anchor's line.
        const auto y = juce::roundToInt (CascadeModeVisualDisplay::anchorLineY (DisplaySettings().anchorY, 12.0f, 300)) - 15;
        return anyPixelDiffers (image, background, { 204, y - 5, 396, 10 });
    };
    EXPECT_TRUE (replyRow (render (600, 300))) << "alone, Keys' long line runs on";

    // Adding a Pads line makes Pads take the next column, at about 212 of 600 px. The long Keys
    // line must then end before that column.
    display->addMessage (bytes ({ 0x91, 64, 90 }), "Pads");
    const auto image = render (600, 300);
    const auto padsX = display->getAnchorFor ("Pads").x * 600.0f;
    ASSERT_NEAR (padsX, 212.0f, 1.0f);
    // Saves the rendered image as a named snapshot file.
    TestSupport::writeSnapshot (image, "cascade-long-line-beside-a-device");
    EXPECT_FALSE (replyRow (image)) << "beside Pads, it stops before Pads' place";
    // The start of the reply, well left of Pads' column, must still be drawn, so the line is cut
    // short rather than hidden.
    EXPECT_TRUE (anyPixelDiffers (image, background, { 10, juce::roundToInt (CascadeModeVisualDisplay::anchorLineY (DisplaySettings().anchorY, 12.0f, 300)) - 20, 180, 10 }))
    << "its start still shows";
}

TEST_F (CascadePaintTest, ANarrowDisplayShowsOnlyItsBackground)
{
    display->addMessage (bytes ({ 0x90, 60, 100 }), "Keys");
    // At 10 px wide nothing but the background may be painted.
    const auto image = render (10, 300);
    EXPECT_FALSE (anyPixelDiffers (image, juce::Colours::black, image.getBounds()));
}

TEST_F (CascadePaintTest, CullingSkipsEntriesFarOutside)
{
    setKeys ([] (DisplaySettings& s)
    {
        // An anchor at 5.0 of the width puts the line near x = 2000 in a 400 px view, far outside
        // the visible area.
        s.anchorX = 5.0f;
    });
    display->addMessage (bytes ({ 0x90, 60, 100 }), "Keys");

    const auto image = render (400, 300);
    EXPECT_EQ (display->getLastRenderedCount(), 0);
    EXPECT_FALSE (anyPixelDiffers (image, juce::Colours::black, image.getBounds()));

    // Turns culling off through the last argument. The entry is then drawn even though all of it
    // lands outside the image.
    display->configureRenderingOptions (200, 200, true, false);
    render (400, 300);
    EXPECT_EQ (display->getLastRenderedCount(), 1) << "without culling it is drawn (off screen)";
}

TEST_F (CascadePaintTest, AnEmptyViewSaysWhatItWaitsForUntilTheFirstLine)
{
    // The middle band, rows 100 to 200, is where any empty-view text would appear.
    const juce::Rectangle<int> middle (0, 100, 400, 100);
    EXPECT_FALSE (anyPixelDiffers (render (400, 300), juce::Colours::black, middle)) << "no text unless one is given";

    display->setEmptyText ("Waiting for MIDI.");
    EXPECT_TRUE (anyPixelDiffers (render (400, 300), juce::Colours::black, middle));

    setKeys ([] (DisplaySettings& s)
    {
        // The anchor at 0.05 puts the line near y = 15, above the middle band. Ink in the band
        // would therefore have to come from the empty-view text.
        s.anchorY = 0.05f;
    });
    display->addMessage (bytes ({ 0x90, 60, 100 }), "Keys");
    EXPECT_FALSE (anyPixelDiffers (render (400, 300), juce::Colours::black, middle)) << "the first line replaces the text";
}

TEST_F (CascadePaintTest, AnInactiveDisplayDrawsNothing)
{
    display->setActive (false);
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    // Pre-filled magenta, so any drawing at all, even a background fill, would show.
    image.clear (image.getBounds(), juce::Colours::magenta);
    display->setBounds (0, 0, 100, 100);
    juce::Graphics g (image);
    display->paint (g);
    EXPECT_EQ (image.getPixelAt (50, 50), juce::Colours::magenta);
}
} // namespace
} // namespace Corvane

namespace Corvane
{
namespace
{
TEST_F (CascadeTest, DevicesWithoutAPlaceOfTheirOwnNeverPrintOverEachOther)
{
    // Three new devices: the first keeps the default place, the others take the next columns.
    const auto keys = display->getAnchorFor ("Keys");
    const auto pads = display->getAnchorFor ("Pads");
    const auto drums = display->getAnchorFor ("Drums");
    const DisplaySettings defaults;
    EXPECT_EQ (keys, juce::Point<float> (defaults.anchorX, defaults.anchorY));
    EXPECT_NE (pads, keys);
    EXPECT_NE (drums, keys);
    EXPECT_NE (drums, pads);
    EXPECT_FLOAT_EQ (pads.y, keys.y) << "the next place is across, on the same row";
    EXPECT_GT (pads.x, keys.x + 0.2f) << "a column apart";

    // A place the user gave is never moved, and a newcomer does not take it.
    DisplaySettings placed;
    placed.anchorX = 0.5f;
    placed.anchorY = 0.3f;
    store.setSettings (placed, "Synth");
    EXPECT_EQ (display->getAnchorFor ("Synth"), juce::Point<float> (0.5f, 0.3f));

    // Occupies the place the next automatic row would start at, so the next newcomer must skip it.
    DisplaySettings atNextPlace;
    atNextPlace.anchorX = 0.02f;
    atNextPlace.anchorY = 0.48f; // where the next automatic place (the second row) would be
    store.setSettings (atNextPlace, "Bass");
    EXPECT_EQ (display->getAnchorFor ("Bass"), juce::Point<float> (0.02f, 0.48f));
    const auto newcomer = display->getAnchorFor ("Lead");
    // The newcomer must avoid every automatic place and every place a user has given.
    for (const auto& other : { keys, pads, drums, juce::Point<float> (0.02f, 0.48f), juce::Point<float> (0.5f, 0.3f) })
        EXPECT_GT (newcomer.getDistanceFrom (other), 0.01f);
    EXPECT_FLOAT_EQ (newcomer.y, 0.48f) << "the second row, one place on";

    // Once the user places an automatically placed device, its own place holds.
    auto padsPlaced = store.getRawSettings ("Pads");
    padsPlaced.anchorX = 0.25f;
    padsPlaced.anchorY = 0.75f;
    store.setSettings (padsPlaced, "Pads");
    EXPECT_EQ (display->getAnchorFor ("Pads"), juce::Point<float> (0.25f, 0.75f));

    // Each display window chooses for itself: a window that sees Drums first gives it the first place.
    auto windowA = makeDisplay ("A");
    EXPECT_EQ (windowA->getAnchorFor ("Drums"), juce::Point<float> (defaults.anchorX, defaults.anchorY));
}

TEST_F (CascadeTest, WithAllPositionsOverriddenEveryDeviceSharesTheirPlace)
{
    // With overrideAllPosition set on "ALL", its anchor replaces every device's place.
    auto all = store.getRawSettings ("ALL");
    all.overrideAllPosition = true;
    all.anchorX = 0.4f;
    all.anchorY = 0.6f;
    store.setSettings (all, "ALL");

    EXPECT_EQ (display->getAnchorFor ("Keys"), juce::Point<float> (0.4f, 0.6f));
    EXPECT_EQ (display->getAnchorFor ("Pads"), juce::Point<float> (0.4f, 0.6f));
}
TEST_F (CascadePaintTest, EachEventIsTimedFromItsArrivalToThePaintThatShowsIt)
{
    // The latency figures are global, so the test starts them from zero here and switches timing
    // off again at the end.
    ViewLatency::resetFigures();
    ViewLatency::setEnabled (true);

    // Arrived 30 ms ago on the input thread, handed to the main cascade and to window A's.
    auto event = MidiEvent::make (bytes ({ 0x90, 60, 100 }), "Keys");
    // Moves the event's arrival time 30 ms into the past, so the paint that shows it must record
    // at least 30 ms.
    event.steadyMicros -= 30000;
    display->addMessage (event);
    auto windowA = makeDisplay ("A");
    windowA->setBounds (0, 0, 200, 100);
    // The same event goes to the main display and to window A's, so it is timed separately for the
    // cascade view and the window view.
    windowA->addMessage (event);

    // An arrival is only counted once a paint has drawn it.
    EXPECT_EQ (ViewLatency::figuresOf (ViewLatency::View::cascade).count, 0u) << "not on screen before a paint";
    render (400, 300);

    const auto cascade = ViewLatency::figuresOf (ViewLatency::View::cascade);
    EXPECT_EQ (cascade.count, 1u);
    EXPECT_GE (cascade.max, 30.0);
    EXPECT_EQ (ViewLatency::figuresOf (ViewLatency::View::window).count, 0u) << "window A has not painted yet";

    juce::Image image (juce::Image::ARGB, 200, 100, true);
    juce::Graphics g (image);
    // Window A's own paint is what records its figure.
    windowA->paint (g);
    EXPECT_EQ (ViewLatency::figuresOf (ViewLatency::View::window).count, 1u);

    // Cleared before a paint: never shown, never counted.
    display->addMessage (event);
    display->clear();
    render (400, 300);
    EXPECT_EQ (ViewLatency::figuresOf (ViewLatency::View::cascade).count, 1u);
    EXPECT_EQ (ViewLatency::numWaiting(), 0u);

    ViewLatency::setEnabled (false);
    ViewLatency::resetFigures();
}

} // namespace
} // namespace Corvane
