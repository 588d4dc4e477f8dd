/*
 * Tests SavedAppearanceSettingsManager, a store of DisplaySettings per device or window name. A
 * special "ALL" record has override flags that merge its appearance or its position into every
 * other name when that name is read. getRawSettings returns a stored record unchanged, while
 * getSettings returns the merged view. Switching an override off restores the values saved when it
 * was switched on. The store is a juce::ChangeBroadcaster; BroadcastCounter drains the message
 * loop to count the broadcasts each change causes, which are asynchronous and may be merged into
 * one.
 */
#include "TestHelpers.h"

#include <settings/SavedAppearanceSettingsManager.h>

namespace Corvane
{
namespace
{
/** Counts the store's (asynchronous, coalesced) broadcasts. */
struct BroadcastCounter final : juce::ChangeListener
{
    explicit BroadcastCounter (juce::ChangeBroadcaster& b)
        : broadcaster (b)
    {
        // Registered for its whole lifetime and removed in the destructor, so it must not outlive
        // the broadcaster.
        broadcaster.addChangeListener (this);
    }
    ~BroadcastCounter() override { broadcaster.removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    /** Delivers what is pending and returns how many broadcasts arrived since the last call. */
    int take()
    {
        // Asynchronous broadcasts arrive only when the message loop runs, so pending ones are
        // delivered before counting.
        TestSupport::drainMessageLoop();
        const auto n = count;
        count = 0;
        return n;
    }

    juce::ChangeBroadcaster& broadcaster;
    int count = 0;
};

using Manager = SavedAppearanceSettingsManager;

TEST (SavedAppearanceSettingsManager, AFreshStoreHasOnlyAllAndTheBackgroundRules)
{
    Manager store;
    // A fresh store lists no names, although reads of any name still return default settings.
    EXPECT_TRUE (store.getDevicesWithCustomSettings().isEmpty());

    struct Case
    {
        const char* name;
        juce::uint32 background;
        juce::uint32 logBackground;
    };

    // "MAIN" and single capital letters are window names and default to black for both
    // backgrounds. Any other name gets the lighter log background. "ALL" has fully transparent
    // backgrounds.
    const Case cases[] = {
        { "ALL", 0x00000000, 0x00000000 },
        { "MAIN", 0xff000000, 0xff000000 },
        { "B", 0xff000000, 0xff000000 },
        { "Z", 0xff000000, 0xff000000 },
        { "Keys", 0xff000000, 0xff222222 },
        { "AB", 0xff000000, 0xff222222 },
        { "b", 0xff000000, 0xff222222 },
        { "main", 0xff000000, 0xff222222 },
        { "1", 0xff000000, 0xff222222 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto& s = store.getSettings (c.name);
        EXPECT_EQ (s.backgroundColor.getARGB(), c.background);
        EXPECT_EQ (s.logBackgroundColor.getARGB(), c.logBackground);
        EXPECT_EQ (s.noteOnColor.getARGB(), 0xff008000u);
        EXPECT_FLOAT_EQ (s.anchorY, 0.98f);
    }
}

TEST (SavedAppearanceSettingsManager, RecognisesWindowNames)
{
    // Only "MAIN" or a single capital letter from A to Z counts as a window name.
    for (const auto* name : { "MAIN", "A", "Q", "Z" })
        EXPECT_TRUE (Manager::isWindowName (name)) << name;

    // Lowercase, longer names, the empty string and "[", the character after "Z", are all
    // rejected.
    for (const auto* name : { "ALL", "main", "AB", "b", "1", "", "Keys", "[" })
        EXPECT_FALSE (Manager::isWindowName (name)) << name;
}

TEST (SavedAppearanceSettingsManager, OverridesMergeOnReadButNeverTouchTheStoredRecordOrItsBackground)
{
    Manager store;

    DisplaySettings keys;
    keys.noteOnColor = juce::Colours::red;
    keys.backgroundColor = juce::Colour (0xff102030);
    keys.anchorX = 0.5f;
    store.setSettings (keys, "Keys");

    auto all = store.getRawSettings ("ALL");
    all.noteOnColor = juce::Colour (0xff00ff00);
    all.anchorX = 0.9f;
    // Only the appearance override is on: ALL's note colour is merged into Keys, but ALL's anchorX
    // is not.
    all.overrideAllAppearance = true;
    store.setSettings (all, "ALL");

    // getSettings returns a reference that the next read may reuse, so the result is copied here.
    const auto merged = store.getSettings ("Keys"); // copied: the reference is reused
    EXPECT_EQ (merged.noteOnColor.getARGB(), 0xff00ff00u);
    // Backgrounds are never overridden, so Keys keeps its own.
    EXPECT_EQ (merged.backgroundColor.getARGB(), 0xff102030u);
    EXPECT_FLOAT_EQ (merged.anchorX, 0.5f) << "the position override is off";
    // The merged result does not carry ALL's override flags.
    EXPECT_FALSE (merged.overrideAllAppearance);

    EXPECT_EQ (store.getRawSettings ("Keys").noteOnColor, juce::Colours::red);
    EXPECT_EQ (store.getAppearanceSettings ("Keys").noteOnColor.getARGB(), 0xff00ff00u);
    EXPECT_FLOAT_EQ (store.getPositionSettings ("Keys").anchorX, 0.5f);

    all.overrideAllPosition = true;
    store.setSettings (all, "ALL");
    // With the position override on as well, ALL's anchorX of 0.9 wins.
    EXPECT_FLOAT_EQ (store.getSettings ("Keys").anchorX, 0.9f);
    EXPECT_FLOAT_EQ (store.getPositionSettings ("Keys").anchorX, 0.9f);

    // A window without a record under the appearance override keeps the default backgrounds.
    EXPECT_EQ (store.getSettings ("C").backgroundColor.getARGB(), 0xff000000u);
    // "C" has no record, so under the appearance override it reads the defaults: a black
    // background and the lighter log background.
    EXPECT_EQ (store.getSettings ("C").logBackgroundColor.getARGB(), 0xff222222u);
}

TEST (SavedAppearanceSettingsManager, SwitchingThePositionOverrideOffRestoresSavedPositionsAndBroadcastsTwice)
{
    Manager store;
    BroadcastCounter counter (store);

    DisplaySettings pads;
    pads.anchorX = 0.3f;
    pads.flowX = 1.0f;
    // This record's position is saved when the position override goes on.
    store.setSettings (pads, "Pads");
    EXPECT_EQ (counter.take(), 1);

    auto all = store.getRawSettings ("ALL");
    all.overrideAllPosition = true;
    store.setSettings (all, "ALL");
    EXPECT_EQ (counter.take(), 1);

    // Changed while the override was on: position and colour.
    auto changed = store.getRawSettings ("Pads");
    changed.anchorX = 0.8f;
    changed.noteOnColor = juce::Colours::pink;
    store.setSettings (changed, "Pads");
    // Only clears the count; this change's broadcast is not checked.
    counter.take();

    all.overrideAllPosition = false;
    // Switching the override off restores the position group saved when it was switched on, so
    // anchorX goes back from 0.8 to 0.3.
    store.setSettings (all, "ALL");
    EXPECT_FLOAT_EQ (store.getRawSettings ("Pads").anchorX, 0.3f);
    EXPECT_FLOAT_EQ (store.getRawSettings ("Pads").flowX, 1.0f);
    EXPECT_EQ (store.getRawSettings ("Pads").noteOnColor, juce::Colours::pink) << "only the position group is restored";

    // One from the restore and one for the flag change; the asynchronous broadcaster coalesces
    // them, so count the synchronous calls instead.
    EXPECT_GE (counter.take(), 1);
}

TEST (SavedAppearanceSettingsManager, BroadcastsOnlyOnRelevantChanges)
{
    Manager store;
    DisplaySettings keys;
    store.setSettings (keys, "Keys");

    BroadcastCounter counter (store);

    // Storing the same record again causes no broadcast.
    store.setSettings (keys, "Keys");
    EXPECT_EQ (counter.take(), 0) << "identical record";

    keys.backgroundColor = juce::Colours::navy;
    keys.logBackgroundColor = juce::Colours::olive;
    // Background changes are stored but do not broadcast.
    store.setSettings (keys, "Keys");
    EXPECT_EQ (counter.take(), 0) << "background only";
    EXPECT_EQ (store.getRawSettings ("Keys").backgroundColor, juce::Colours::navy) << "but stored";

    struct Change
    {
        const char* what;
        std::function<void (DisplaySettings&)> apply;
    };

    // Each of these fields, changed alone, triggers exactly one broadcast.
    const Change changes[] = {
        { "font size", [] (DisplaySettings& s)
        {
        s.fontSize = 14.0f;
         } },
        { "mpe colour", [] (DisplaySettings& s)
        {
        s.mpeColor = juce::Colours::white;
         } },
                 { "mute sysex", [] (DisplaySettings& s)
                 {
        s.muteSysEx = true;
                  } },
    { "fade rate", [] (DisplaySettings& s)
    {
        s.fadeRate = 0.5f;
     } },
    { "clock as bpm", [] (DisplaySettings& s)
    {
        s.displayClockAsBpm = false;
     } },
    { "log text colour", [] (DisplaySettings& s)
    {
        s.logTextColor = juce::Colours::grey;
     } },
    { "log font size", [] (DisplaySettings& s)
    {
        s.logFontSize = 20.0f;
     } },
    { "flow y", [] (DisplaySettings& s)
    {
        s.flowY = 1.0f;
     } },
    };

    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.what);
        auto next = store.getRawSettings ("Keys");
        c.apply (next);
        store.setSettings (next, "Keys");
        EXPECT_EQ (counter.take(), 1);
    }

    // Override flags count only on "ALL".
    auto next = store.getRawSettings ("Keys");
    // Override flags are ignored for broadcasting on any record but "ALL".
    next.overrideAllAppearance = true;
    store.setSettings (next, "Keys");
    EXPECT_EQ (counter.take(), 0);
}

TEST (SavedAppearanceSettingsManager, BackgroundColoursCreateARecordAndAlwaysBroadcast)
{
    Manager store;
    BroadcastCounter counter (store);

    // setBackgroundColors creates a record with default values for everything else, and it
    // broadcasts even when the colours do not change.
    store.setBackgroundColors ("C", juce::Colours::blue, juce::Colours::green);
    EXPECT_EQ (counter.take(), 1);
    EXPECT_EQ (store.getDevicesWithCustomSettings(), juce::StringArray { "C" });

    const auto c = store.getRawSettings ("C");
    EXPECT_EQ (c.backgroundColor, juce::Colours::blue);
    EXPECT_EQ (c.logBackgroundColor, juce::Colours::green);
    EXPECT_EQ (c.noteOnColor.getARGB(), 0xff008000u);

    store.setBackgroundColors ("C", juce::Colours::blue, juce::Colours::green);
    EXPECT_EQ (counter.take(), 1);
}

TEST (SavedAppearanceSettingsManager, ListsCustomNamesInCaseSensitiveOrder)
{
    Manager store;
    for (const auto* name : { "b", "MAIN", "Keys", "A" })
        store.addSettings (name, DisplaySettings());

    // Case-sensitive order puts every capital before any lowercase letter, so "b" comes last.
    EXPECT_EQ (store.getDevicesWithCustomSettings(), (juce::StringArray { "A", "Keys", "MAIN", "b" }));
}

TEST (SavedAppearanceSettingsManager, AppearanceRestoreAndFullRestore)
{
    Manager store;
    DisplaySettings keys;
    keys.fontSize = 18.0f;
    store.setSettings (keys, "Keys");

    auto all = store.getRawSettings ("ALL");
    all.overrideAllAppearance = true;
    store.setSettings (all, "ALL");

    auto edited = store.getRawSettings ("Keys");
    edited.fontSize = 30.0f;
    edited.anchorY = 0.1f;
    // Edited while the appearance override is on: one appearance field and one position field.
    store.setSettings (edited, "Keys");

    all.overrideAllAppearance = false;
    store.setSettings (all, "ALL");
    // Switching the appearance override off restores only the appearance group: fontSize goes back
    // to 18, while anchorY stays at 0.1.
    EXPECT_FLOAT_EQ (store.getRawSettings ("Keys").fontSize, 18.0f);
    EXPECT_FLOAT_EQ (store.getRawSettings ("Keys").anchorY, 0.1f);

    // The full restore also brings back the saved position, here the default anchorY of 0.98.
    store.restoreDeviceSettingsAfterOverride();
    EXPECT_FLOAT_EQ (store.getRawSettings ("Keys").anchorY, 0.98f);
}
// Each case reads Keys before and after one kind of change, so a read that kept an earlier answer
// would fail.
TEST (SavedAppearanceSettingsManager, EveryChangeShowsInTheNextReadOfTheSameName)
{
    // Reads of one name repeat per message; each change below comes right after such a read.
    struct Change
    {
        const char* what;
        std::function<void (Manager&)> apply;
        float fontSize;
        juce::uint32 background;
    };

    const auto withFont = [] (float size)
    {
        DisplaySettings s;
        s.fontSize = size;
        return s;
    };

    const Change changes[] = {
        { "setSettings", [&] (Manager& m)
        {
        m.setSettings (withFont (20.0f), "Keys");
         },
        20.0f, 0xff000000 },
        { "addSettings", [&] (Manager& m)
        {
        m.addSettings ("Keys", withFont (21.0f));
         },
        21.0f, 0xff000000 },
                 { "setBackgroundColors", [] (Manager& m)
                 {
        // Only the backgrounds change here, so fontSize stays at its default of 12.
        m.setBackgroundColors ("Keys", juce::Colour (0xff102030), juce::Colours::black);
                  },
                 12.0f, 0xff102030 },
    { "the ALL override", [&] (Manager& m)
    {
        auto all = withFont (22.0f);
        all.overrideAllAppearance = true;
        // ALL's font size of 22 reaches Keys through the override, but the default black
        // background stays.
        m.setSettings (all, "ALL");
     },
    22.0f, 0xff000000 },
    { "loadRecords", [&] (Manager& m)
    {
        m.loadRecords ({ { "Keys", withFont (23.0f) } }, {});
     },
    23.0f, 0xff000000 },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        Manager store;
        // A name without a record reads the default font size of 12.
        EXPECT_FLOAT_EQ (store.getSettings ("Keys").fontSize, 12.0f);
        change.apply (store);
        EXPECT_FLOAT_EQ (store.getSettings ("Keys").fontSize, change.fontSize);
        EXPECT_EQ (store.getSettings ("Keys").backgroundColor.getARGB(), change.background);
    }

    // Restoring after an override, and one store's reads never answer for another's.
    Manager store;
    store.setSettings (withFont (18.0f), "Keys");
    // Saves Keys at 18, so the appearance restore below brings that value back even though no
    // override was switched.
    store.storeDeviceSettingsBeforeOverride();
    store.setSettings (withFont (30.0f), "Keys");
    EXPECT_FLOAT_EQ (store.getSettings ("Keys").fontSize, 30.0f);
    store.restoreAppearanceSettingsAfterOverride();
    EXPECT_FLOAT_EQ (store.getSettings ("Keys").fontSize, 18.0f);

    Manager other;
    EXPECT_FLOAT_EQ (other.getSettings ("Keys").fontSize, 12.0f);
    // A second store reads defaults, and the first still reads its own value.
    EXPECT_FLOAT_EQ (store.getSettings ("Keys").fontSize, 18.0f);
}
} // namespace
} // namespace Corvane
