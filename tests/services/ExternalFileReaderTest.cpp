#include "TestHelpers.h"

#include <app/AppSettingsFile.h>
#include <services/ExternalFileReader.h>
#include <settings/DisplaySettingsFile.h>
#include <theme/ThemeManager.h>
#include <windows/DisplayWindowLayoutFile.h>

#include <sys/stat.h>

namespace Corvane
{
namespace
{
/** One of Corvane's XML files: where it is, a good document for it, and its reader, which
    returns the damage report it got. */
struct SettingsKind
{
    const char* fileName;
    const char* goodDocument;
    std::function<juce::String (const juce::File&)> load;
};

std::vector<SettingsKind> settingsKinds()
{
    return {
        { "settings.xml", R"(<CorvaneSettings enabledMidiDevices="a;b" theme="Forest"/>)",
        [] (const juce::File& f)
        {
        juce::String report;
        const auto settings = AppSettingsFile (f).load (&report);
        EXPECT_TRUE (report.isNotEmpty() || settings.enabledMidiDevices == juce::StringArray ({ "a", "b" }));
        return report;
         } },
        { "DisplaySettings.xml", R"(<CorvaneDisplaySettings version="1"><Record name="Keys" fontSize="30"/></CorvaneDisplaySettings>)",
        [] (const juce::File& f)
        {
        // The store writes itself back when it goes: the defaults, where the damage was.
        SavedAppearanceSettingsManager store;
        juce::String report;
        DisplaySettingsFile settingsFile (store, f);
        const auto loaded = settingsFile.load (&report);
        EXPECT_EQ (loaded, report.isEmpty());
        return report;
         } },
    { "DisplayWindows.xml", R"(<DisplayWindows viewMode="log"><Window name="A"><Route device="Keys"/></Window></DisplayWindows>)",
    [] (const juce::File& f)
    {
        juce::String report;
        const auto layout = DisplayWindowLayoutFile (f).load (&report);
        EXPECT_EQ (layout.windows.size(), report.isEmpty() ? 1u : 0u);
        return report;
     } },
    };
}

std::string nested (int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

class ExternalFileReaderTest : public TestSupport::TempHomeTest
{
};

TEST_F (ExternalFileReaderTest, ADamagedSettingsFileIsMovedAsideNamedAndReplacedByDefaults)
{
    struct Damage
    {
        const char* what;
        std::function<std::string (const SettingsKind&)> bytes; // empty: made by make
        std::function<void (const juce::File&)> make;
        const char* problem;
    };

    const Damage damages[] = {
        { "truncated", [] (const SettingsKind& k)
        {
        return std::string (k.goodDocument).substr (0, 20);
         },
        {}, "not XML" },
        { "garbage", [] (const SettingsKind&)
        {
        return std::string ("\x89PNG\r\n\x1a\n garbage");
         },
        {}, "not UTF-8" },
                 { "UTF-16", [] (const SettingsKind& k)
                 {
        std::string utf16 = "\xff\xfe";
        for (const auto* c = k.goodDocument; *c != 0; ++c)
            utf16 += std::string (1, *c) + std::string (1, '\0');
        return utf16;
                  },
                 {}, "not UTF-8" },
    { "wrong root", [] (const SettingsKind&)
    {
        return std::string ("<SomethingElse a=\"1\"/>");
     },
    {}, "root element is <SomethingElse>" },
    { "empty", [] (const SettingsKind&)
    {
        return std::string();
     },
    {}, "empty" },
    { "50,000 deep", [] (const SettingsKind&)
    {
        return nested (50000);
     },
    {}, "nest 50000 levels deep" },
    { "a FIFO", {}, [] (const juce::File& f)
    {
        ASSERT_EQ (mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0);
     },
    "a pipe (FIFO)" },
    { "a folder", {}, [] (const juce::File& f)
    {
        ASSERT_TRUE (f.createDirectory().wasOk());
     },
    "a folder" },
    { "larger than the cap", {}, [] (const juce::File& f)
    {
        // A sparse file: large to the reader, nothing on the disk.
        juce::FileOutputStream out (f);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (out.setPosition (static_cast<juce::int64> (ExternalFileReader::defaultMaximumSize) + 1));
        out.writeByte ('x');
     },
    "more than the" },
    };

    for (const auto& kind : settingsKinds())
    {
        for (const auto& damage : damages)
        {
            SCOPED_TRACE (juce::String (kind.fileName) + ", " + damage.what);
            const auto folder = work.getChildFile (juce::String (damage.what).retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789"))
                                .getChildFile (kind.fileName);
            folder.createDirectory();
            const auto file = folder.getChildFile (kind.fileName);

            std::string bytes;
            if (damage.bytes)
            {
                bytes = damage.bytes (kind);
                ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()) || bytes.empty());
                if (bytes.empty())
                {
                    ASSERT_TRUE (file.create().wasOk());
                }
            }
            else
            {
                damage.make (file);
            }

            const auto report = kind.load (file);
            EXPECT_TRUE (report.contains (damage.problem)) << report;
            EXPECT_TRUE (report.contains (file.getFullPathName())) << report;

            const auto name = juce::String (kind.fileName).upToLastOccurrenceOf (".", false, false);
            const auto aside = folder.findChildFiles (juce::File::findFilesAndDirectories, false, name + ".damaged-*.xml");
            ASSERT_EQ (aside.size(), 1) << "moved aside with a date";
            EXPECT_TRUE (report.contains ("moved to " + aside[0].getFileName())) << report;
            // What is at the path now (nothing, or the defaults written back) is no longer the damage.
            EXPECT_TRUE (! file.exists() || kind.load (file).isEmpty());

            if (damage.bytes)
            {
                juce::MemoryBlock kept;
                ASSERT_TRUE (aside[0].loadFileAsData (kept) || bytes.empty());
                EXPECT_EQ (std::string (static_cast<const char*> (kept.getData()), kept.getSize()), bytes) << "kept byte for byte";
            }
        }

        // A good file is read, stays where it is, and nothing is reported.
        SCOPED_TRACE (kind.fileName);
        const auto folder = work.getChildFile ("good").getChildFile (kind.fileName);
        folder.createDirectory();
        const auto file = folder.getChildFile (kind.fileName);
        ASSERT_TRUE (file.replaceWithText (kind.goodDocument));
        EXPECT_TRUE (kind.load (file).isEmpty());
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

        // A missing file is no damage.
        EXPECT_TRUE (kind.load (folder.getChildFile ("missing.xml")).isEmpty());
    }
}

TEST (ExternalFileReader, CountsNestingWithoutParsingAndNeverCountsLess)
{
    const struct
    {
        const char* text;
        int depth;
    } cases[] = {
        { "", 0 },
        { "<a/>", 0 },
        { "<a></a>", 1 },
        { "<?xml version=\"1.0\"?><a><b/><c><d></d></c></a>", 3 },
        { "<a x=\"/>\" y='>'><b></b></a>", 2 },
        { "<a><!-- <b><c><d> --></a>", 1 },
        { "<a><![CDATA[<b><c>]]></a>", 1 },
        { "</a></a></a><b><c>", 2 },
        { "<a><b", 2 },
        { "<a x=\"unclosed><b><c>", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (ExternalFileReader::xmlNestingDepth (c.text, std::strlen (c.text)), c.depth);
    }

    const auto deep = nested (50000);
    EXPECT_EQ (ExternalFileReader::xmlNestingDepth (deep.data(), deep.size()), 50000);

    // Deep enough to be refused, shallow enough to parse: the limit holds what Corvane writes.
    for (const auto depth : { ExternalFileReader::maximumXmlDepth, ExternalFileReader::maximumXmlDepth + 1 })
    {
        const auto text = nested (depth);
        juce::String problem;
        const auto xml = ExternalFileReader::parseXml (text.data(), text.size(), "a", problem);
        EXPECT_EQ (xml != nullptr, depth <= ExternalFileReader::maximumXmlDepth) << problem;
    }
}

TEST_F (ExternalFileReaderTest, ADamagedThemeFileIsRefusedAndTheThemeStays)
{
    ThemeManager manager;
    const auto good = manager.getThemeFile ("Good");
    ASSERT_TRUE (good.replaceWithText (R"(<Theme name="Good" accent="ff123456"/>)"));

    const auto deep = manager.getThemeFile ("Deep");
    const auto deepText = "<Theme name=\"Deep\">" + nested (50000) + "</Theme>";
    ASSERT_TRUE (deep.replaceWithData (deepText.data(), deepText.size()));
    ASSERT_EQ (mkfifo (manager.getThemeFile ("Pipe").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (manager.getThemeFile ("Other").replaceWithText (R"(<CorvaneSettings name="Other"/>)"));

    for (const auto* name : { "Deep", "Pipe", "Other" })
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (manager.loadThemeFromFile (name));
        EXPECT_EQ (manager.getCurrentTheme().name, "System");
    }

    EXPECT_TRUE (manager.loadThemeFromFile ("Good"));
    EXPECT_EQ (manager.getCurrentTheme().name, "Good");
}
} // namespace
} // namespace Corvane
