/*
 * Tests DisplaySettingsFile, which reads and writes a SavedAppearanceSettingsManager as XML. The
 * XML holds one Record element per name and an optional BackgroundOverride element with an enabled
 * flag and per-window background colours. The first test loads a file in the older form without
 * that element. The second writes XML, adds a bad entry by hand and reads it into a fresh store.
 */
#include "TestHelpers.h"

#include <settings/DisplaySettingsFile.h>

namespace Corvane
{
namespace
{
class DisplaySettingsFileTest : public TestSupport::TempHomeTest
{
};

TEST_F (DisplaySettingsFileTest, AFileWithoutTheBackgroundOverrideReadsAsBeforeWithTheOverrideOff)
{
    // As files were written before the override was kept: records only.
    const auto file = work.getChildFile ("DisplaySettings.xml");
    // Colours are written as hex ARGB; the unknown SavedBeforeOverride element must not stop the
    // load.
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<CorvaneDisplaySettings version=\"1\">\n"
                                       "  <Record name=\"A\" backgroundColor=\"ffff0000\" logBackgroundColor=\"ff8b0000\" fontSize=\"17\"/>\n"
                                       "  <Record name=\"ALL\" muteNoteOn=\"1\"/>\n"
                                       "  <SavedBeforeOverride/>\n"
                                       "</CorvaneDisplaySettings>\n"));

    SavedAppearanceSettingsManager store;
    // The override is already on in the store, so loading a file without the element must switch
    // it off and clear the kept backgrounds rather than leave them as they were.
    store.setBackgroundOverride ({ true, { { "A", { juce::Colours::green, juce::Colours::green } } } });
    DisplaySettingsFile settings (store, file);
    ASSERT_TRUE (settings.load());

    EXPECT_EQ (store.getRawSettings ("A").backgroundColor, juce::Colours::red);
    EXPECT_EQ (store.getRawSettings ("A").logBackgroundColor, juce::Colour (0xff8b0000));
    EXPECT_EQ (store.getRawSettings ("A").fontSize, 17.0f);
    EXPECT_TRUE (store.getRawSettings ("ALL").muteNoteOn);
    EXPECT_FALSE (store.getBackgroundOverride().enabled) << "a file without it has the override off";
    EXPECT_TRUE (store.getBackgroundOverride().ownBackgrounds.empty());

    // Written back with the override off and nothing kept: no new entry, as before.
    const auto xml = DisplaySettingsFile::toXml (store);
    // With the override off and no backgrounds kept, toXml writes no BackgroundOverride element,
    // so the file keeps its older shape.
    EXPECT_EQ (xml->getChildByName ("BackgroundOverride"), nullptr);
}

TEST_F (DisplaySettingsFileTest, TheBackgroundOverrideRoundTripsAndABadEntryIsLeftOut)
{
    SavedAppearanceSettingsManager store;
    store.setBackgroundOverride ({ true, { { "A", { juce::Colours::red, juce::Colours::darkred } }, { "B", { juce::Colours::black, juce::Colour (0xff222222) } } } });

    auto xml = DisplaySettingsFile::toXml (store);
    auto* element = xml->getChildByName ("BackgroundOverride");
    ASSERT_NE (element, nullptr);
    // A Window entry whose background colour cannot be parsed; fromXml must skip this one entry
    // and keep the rest.
    auto* bad = element->createNewChildElement ("Window");
    bad->setAttribute ("name", "C");
    bad->setAttribute ("backgroundColor", "not a colour");
    bad->setAttribute ("logBackgroundColor", "ff000000");

    SavedAppearanceSettingsManager read;
    ASSERT_TRUE (DisplaySettingsFile::fromXml (read, *xml));
    EXPECT_TRUE (read.getBackgroundOverride().enabled);
    EXPECT_EQ (read.getBackgroundOverride().ownBackgrounds, store.getBackgroundOverride().ownBackgrounds) << "C is left out";
}
} // namespace
} // namespace Corvane
