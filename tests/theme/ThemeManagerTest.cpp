/*
 * Tests for ThemeManager and the Theme value type, each ThemeManager test running in a fresh
 * temporary home so every manager reads and writes its own Themes folder. The manager tests cover
 * the built-in files written on first start, existing files left untouched, sorted listing of only
 * .theme files, and saving under a file name other than the theme's name. They also check that
 * failed loads change nothing and send no change message, and that a folder that cannot be made is
 * tolerated. The Theme tests check lenient colour reading and default-filling for missing roles.
 */
#include "TestHelpers.h"

#include <theme/ThemeManager.h>

namespace Corvane
{
namespace
{
class ThemeManagerTest : public TestSupport::TempHomeTest
{
protected:
    // Built from the fixture's application-data folder rather than asked of the manager, so the
    // tests check where files really land.
    juce::File themesFolder() const { return appDataFolder().getChildFile ("Themes"); }
};

TEST_F (ThemeManagerTest, AFirstStartWritesTheFourBuiltInFilesWithEveryRoleInOrder)
{
    ASSERT_FALSE (themesFolder().exists());
    ThemeManager manager;

    // A fresh manager starts on the System theme even though other theme files now exist on disk.
    EXPECT_EQ (manager.getCurrentTheme().name, "System");
    EXPECT_EQ (manager.getAvailableThemeNames(), (juce::StringArray { "Dark", "Forest", "Light", "System" }));

    for (const auto* name : { "Light", "Dark", "Forest", "System" })
    {
        SCOPED_TRACE (name);
        const auto file = themesFolder().getChildFile (juce::String (name) + ".theme");
        ASSERT_TRUE (file.existsAsFile());

        const auto xml = juce::XmlDocument::parse (file);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "Theme");
        // 45 is the name attribute plus one attribute per role, so numRoles is 44 and index 43 is
        // the last role.
        ASSERT_EQ (xml->getNumAttributes(), 45);
        EXPECT_EQ (xml->getAttributeName (0), "name");
        EXPECT_EQ (xml->getAttributeValue (0), name);

        // Role attributes follow name, hence the shift by one, and must keep getRoleNames order.
        for (int i = 0; i < Theme::numRoles; ++i)
            EXPECT_EQ (xml->getAttributeName (i + 1), Theme::getRoleNames()[i]);
    }

    const auto forest = juce::XmlDocument::parse (themesFolder().getChildFile ("Forest.theme"));
    // Colours are written as lowercase ARGB hex with alpha first, so a translucent colour keeps
    // its 40 prefix.
    EXPECT_EQ (forest->getStringAttribute ("accent"), "ff8b4513");
    EXPECT_EQ (forest->getStringAttribute ("shadow"), "40000000");
    EXPECT_EQ (Theme::getRoleNames()[0], "background");
    EXPECT_EQ (Theme::getRoleNames()[43], "routingDisabled");
}

TEST_F (ThemeManagerTest, AnEditedFileIsLeftAlone)
{
    themesFolder().createDirectory();
    const auto dark = themesFolder().getChildFile ("Dark.theme");
    // A hand-written file holding only a name and one colour, which the manager's first start must
    // not overwrite.
    ASSERT_TRUE (dark.replaceWithText ("<Theme name=\"Mine\" accent=\"ff123456\"/>"));

    ThemeManager manager;
    EXPECT_EQ (dark.loadFileAsString(), "<Theme name=\"Mine\" accent=\"ff123456\"/>");

    ASSERT_TRUE (manager.loadThemeFromFile ("Dark"));
    EXPECT_EQ (manager.getCurrentTheme().name, "Mine");
    EXPECT_EQ (manager.getCurrentTheme().accent.getARGB(), 0xff123456u);
    // The file has no surface attribute, so that role keeps the default Theme value.
    EXPECT_EQ (manager.getCurrentTheme().surface.getARGB(), 0xff18210cu) << "missing roles take Default Dark";
}

struct ColourCase
{
    const char* text;
    juce::uint32 argb;
};

TEST (Theme, ReadsColoursLeniently)
{
    // Hex is read case-insensitively with an optional '#', and unreadable text gives 0. Six digits
    // leave alpha at 0, and ten digits keep only the low 32 bits, so "1234567890" gives
    // 0x34567890.
    const ColourCase cases[] = {
        { "ffFDA921", 0xfffda921 },
        { "fffda921", 0xfffda921 },
        { "#ff00ff00", 0xff00ff00 },
        { "zz", 0x00000000 },
        { "", 0x00000000 },
        { "ffffff", 0x00ffffff },
        { "1234567890", 0x34567890 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::XmlElement xml ("Anything");
        xml.setAttribute ("accent", c.text);
        EXPECT_EQ (Theme::fromXml (xml).accent.getARGB(), c.argb);
        // With no name attribute the name falls back, and the element's tag name is never checked.
        EXPECT_EQ (Theme::fromXml (xml).name, "Unnamed Theme");
    }
}

TEST (Theme, AnOnlyNamedElementHasTheDefaultDarkColoursAndTransparentColoursRoundTrip)
{
    juce::XmlElement named ("Theme");
    named.setAttribute ("name", "Bare");
    const auto bare = Theme::fromXml (named);
    const Theme defaults;

    EXPECT_EQ (bare.name, "Bare");
    // Every role compares equal to a default-constructed Theme through toXml, so a name-only
    // element fills all roles with defaults.
    for (const auto& role : Theme::getRoleNames())
    {
        SCOPED_TRACE (role);
        EXPECT_EQ (bare.toXml()->getStringAttribute (role), defaults.toXml()->getStringAttribute (role));
    }

    auto theme = Theme::createLight();
    theme.glow = juce::Colour (0x00ffffff);
    const auto xml = theme.toXml();
    // A zero alpha drops its leading zeros when written, and the short form still reads back as
    // the same transparent colour.
    EXPECT_EQ (xml->getStringAttribute ("glow"), "ffffff");
    EXPECT_EQ (Theme::fromXml (*xml).glow.getARGB(), 0x00ffffffu);
}

TEST_F (ThemeManagerTest, ListsThemeFilesSortedCaseSensitively)
{
    ThemeManager manager;
    // Deletes the built-in files so only the files made below are listed.
    for (const auto& name : manager.getAvailableThemeNames())
        ASSERT_TRUE (manager.deleteThemeFile (name));

    ASSERT_TRUE (manager.saveThemeToFile (Theme(), "b"));
    ASSERT_TRUE (manager.saveThemeToFile (Theme(), "A"));
    // Neither a non-.theme file nor a directory named like a theme may show up in the list.
    ASSERT_TRUE (themesFolder().getChildFile ("notes.txt").replaceWithText ("x"));
    ASSERT_TRUE (themesFolder().getChildFile ("folder.theme").createDirectory());

    // Uppercase sorts before lowercase when the order is case-sensitive, so "A" comes before "b".
    EXPECT_EQ (manager.getAvailableThemeNames(), (juce::StringArray { "A", "b" }));
    EXPECT_FALSE (manager.deleteThemeFile ("missing"));
}

TEST_F (ThemeManagerTest, SavingUnderAnotherNameKeepsTheThemesOwnName)
{
    ThemeManager manager;
    ASSERT_TRUE (manager.saveThemeToFile (Theme::createLight(), "Bright"));
    const auto xml = juce::XmlDocument::parse (manager.getThemeFile ("Bright"));
    ASSERT_NE (xml, nullptr);
    // The file name comes from the save call, while the stored name attribute stays the theme's
    // own.
    EXPECT_EQ (xml->getStringAttribute ("name"), "Light");
    EXPECT_TRUE (manager.themeFileExists ("Bright"));
}

TEST_F (ThemeManagerTest, MalformedAndMissingFilesLeaveTheThemeAsItWas)
{
    ThemeManager manager;
    ASSERT_TRUE (manager.getThemeFile ("Broken").replaceWithText ("this is not xml at all"));

    int changes = 0;
    // Counts change broadcasts through a reference to a local counter.
    struct Counter final : juce::ChangeListener
    {
        explicit Counter (int& c)
            : count (c)
        {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int& count;
    } counter (changes);
    manager.addChangeListener (&counter);

    EXPECT_FALSE (manager.loadThemeFromFile ("Broken"));
    EXPECT_FALSE (manager.loadThemeFromFile ("Nope"));
    EXPECT_EQ (manager.getCurrentTheme().name, "System");
    // Drained so any pending change message is delivered before the count is checked.
    TestSupport::drainMessageLoop();
    EXPECT_EQ (changes, 0);

    manager.applyTheme (Theme::createForest());
    TestSupport::drainMessageLoop();
    EXPECT_EQ (changes, 1);
    // Removed before the counter, declared after the manager, goes out of scope first.
    manager.removeChangeListener (&counter);
}

TEST_F (ThemeManagerTest, AFolderThatCannotBeMadeIsSurvived)
{
    // A plain file where the application-data folder should be.
    ASSERT_TRUE (home.getChildFile (".config").replaceWithText ("not a folder"));
    // Construction must still succeed. Listing is empty, saving fails and the theme stays System.
    ThemeManager manager;
    EXPECT_TRUE (manager.getAvailableThemeNames().isEmpty());
    EXPECT_FALSE (manager.saveThemeToFile (Theme(), "X"));
    EXPECT_EQ (manager.getCurrentTheme().name, "System");
}
} // namespace
} // namespace Corvane
