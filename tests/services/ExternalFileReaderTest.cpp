/*
 * Tests how Corvane's XML settings files are read through ExternalFileReader. A damaged file of
 * each kind is moved aside under a dated name, reported with its path, and replaced by defaults;
 * good and missing files are not reported. The three load functions wrap each reader in the same
 * Loaded shape, so a single table drives every kind through the same damages. The other tests call
 * the reader's helpers directly: the nesting-depth scan, strict number reading, the screen that
 * keeps anything but plain XML from the framework's parser, and ThemeManager's refusal of damaged
 * theme files.
 */
#include "TestHelpers.h"

#include <app/AppSettingsFile.h>
#include <services/ExternalFileReader.h>
#include <settings/DisplaySettingsFile.h>
#include <theme/ThemeManager.h>
#include <windows/DisplayWindowLayoutFile.h>

#include <sys/stat.h>

#include <limits>
#include <optional>
#include <string>

namespace Corvane
{
namespace
{
/** What a reader made of a file: its damage report, and whether it read the good document. */
struct Loaded
{
    // Empty when the file was good or missing; otherwise it names the file, the problem and where
    // the file was moved.
    juce::String report;
    bool readGoodDocument = false;
};

// Only the good document sets devices a and b and the theme Forest, so defaults read after damage
// leave readGoodDocument false.
Loaded loadAppSettings (const juce::File& f)
{
    Loaded loaded;
    const auto settings = AppSettingsFile (f).load (&loaded.report);
    loaded.readGoodDocument = settings.enabledMidiDevices == juce::StringArray ({ "a", "b" }) && settings.theme == "Forest";
    return loaded;
}

Loaded loadDisplaySettings (const juce::File& f)
{
    // The store writes itself back when it goes: the defaults, where the damage was.
    SavedAppearanceSettingsManager store;
    DisplaySettingsFile settingsFile (store, f);
    Loaded loaded;
    // load's result says whether it read the file, and the Keys record must have the font size 30
    // that the good document sets.
    loaded.readGoodDocument = settingsFile.load (&loaded.report) && store.getSettings ("Keys").fontSize == 30.0f;
    return loaded;
}

Loaded loadWindowLayout (const juce::File& f)
{
    Loaded loaded;
    const auto layout = DisplayWindowLayoutFile (f).load (&loaded.report);
    // The good document has one window that routes only the device Keys.
    loaded.readGoodDocument = layout.windows.size() == 1 && layout.windows[0].devices == juce::StringArray { "Keys" };
    return loaded;
}

/** One of Corvane's XML files: its name, a good document for it, and its reader. */
struct SettingsKind
{
    const char* fileName;
    std::string goodDocument;
    Loaded (*load) (const juce::File&);
};

// Each good document is the smallest one that sets the values its load function checks.
const SettingsKind settingsKinds[] = {
    { "settings.xml", R"(<CorvaneSettings enabledMidiDevices="a;b" theme="Forest"/>)", loadAppSettings },
    { "DisplaySettings.xml", R"(<CorvaneDisplaySettings version="1"><Record name="Keys" fontSize="30"/></CorvaneDisplaySettings>)",
    loadDisplaySettings },
    { "DisplayWindows.xml", R"(<DisplayWindows viewMode="log"><Window name="A"><Route device="Keys"/></Window></DisplayWindows>)",
    loadWindowLayout },
};

// depth opening tags, then as many closing ones, so the nesting is exactly depth; 2 gives
// <a><a></a></a>.
std::string nested (int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

// The UTF-16 little-endian byte order mark, then each byte followed by a zero byte, which turns
// the ASCII good documents into UTF-16LE.
std::string utf16 (const std::string& text)
{
    std::string result = "\xff\xfe";
    for (const auto c : text)
        result += std::string (1, c) + std::string (1, '\0');
    return result;
}

void makeFifo (const juce::File& f)
{
    ASSERT_EQ (mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0);
}

void makeFolder (const juce::File& f)
{
    ASSERT_TRUE (f.createDirectory().wasOk());
}

void makeHugeFile (const juce::File& f)
{
    // A sparse file: large to the reader, nothing on the disk.
    juce::FileOutputStream out (f);
    ASSERT_TRUE (out.openedOk());
    // The write at one past the cap ends the file a byte later, so its size is over the cap while
    // no earlier bytes are stored.
    ASSERT_TRUE (out.setPosition (static_cast<juce::int64> (ExternalFileReader::defaultMaximumSize) + 1));
    out.writeByte ('x');
}

class ExternalFileReaderTest : public TestSupport::TempHomeTest
{
};

TEST_F (ExternalFileReaderTest, ADamagedSettingsFileIsMovedAsideNamedAndReplacedByDefaults)
{
    for (const auto& kind : settingsKinds)
    {
        const auto& good = kind.goodDocument;

        // Each damage: its bytes, or (with no bytes) a thing made in the file's place.
        struct Damage
        {
            const char* what;
            std::string bytes;
            void (*make) (const juce::File&);
            const char* problem; // what the report says, or one of several ("a|b")
        };

        const Damage damages[] = {
            { "cut inside a tag", good.substr (0, 20), nullptr, "cut short|not XML" },
            { "cut before its last closing tag", good.substr (0, good.rfind ('<') > 0 ? good.rfind ('<') : good.size() - 2), nullptr, "cut short|not XML" },
            { "garbage", "\x89PNG\r\n\x1a\n garbage", nullptr, "not UTF-8" },
            { "UTF-16", utf16 (good), nullptr, "not UTF-8" },
            { "another root", "<SomethingElse a=\"1\"/>", nullptr, "root element is <SomethingElse>" },
            { "empty", "", nullptr, "empty" },
            { "50,000 deep", nested (50000), nullptr, "nest 50000 levels deep" },
            { "a FIFO", "", makeFifo, "a pipe (FIFO)" },
            { "a folder", "", makeFolder, "a folder" },
            { "larger than the cap", "", makeHugeFile, "more than the" },
        };

        for (const auto& damage : damages)
        {
            SCOPED_TRACE (juce::String (kind.fileName) + ", " + damage.what);
            // The damage's description kept to lower-case letters and digits, then a folder named
            // after the file, so every kind and damage gets its own folder.
            const auto folder = work.getChildFile (juce::String (damage.what).retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789"))
                                .getChildFile (kind.fileName);
            folder.createDirectory();
            const auto file = folder.getChildFile (kind.fileName);

            if (damage.make != nullptr)
            {
                damage.make (file);
            }
            else
            {
                // create makes sure a file exists for the empty damage, since replaceWithData
                // given no bytes does not leave one.
                ASSERT_TRUE (file.replaceWithData (damage.bytes.data(), damage.bytes.size()) && file.create().wasOk());
            }

            const auto [report, readGoodDocument] = kind.load (file);
            EXPECT_FALSE (readGoodDocument);
            // problem may list several texts separated by '|'; the report needs to contain only
            // one of them.
            const auto problems = juce::StringArray::fromTokens (damage.problem, "|", "");
            EXPECT_TRUE (std::any_of (problems.begin(), problems.end(), [&] (const juce::String& p)
            {
                return report.contains (p);
            }))
            << report;
            EXPECT_TRUE (report.contains (file.getFullPathName())) << report;

            const auto name = juce::String (kind.fileName).upToLastOccurrenceOf (".", false, false);
            // The base name, then .damaged-, anything, and .xml in the same folder; exactly one
            // such entry must exist.
            const auto aside = folder.findChildFiles (juce::File::findFilesAndDirectories, false, name + ".damaged-*.xml");
            ASSERT_EQ (aside.size(), 1) << "moved aside with a date";
            EXPECT_TRUE (report.contains ("moved to " + aside[0].getFileName())) << report;

            // What is at the path now (nothing, or the defaults written back) is no longer the damage.
            EXPECT_TRUE (! file.exists() || kind.load (file).report.isEmpty());

            // Only damages written as bytes can be compared; FIFOs and folders have none.
            if (damage.make == nullptr)
            {
                juce::MemoryBlock kept;
                ASSERT_TRUE (aside[0].loadFileAsData (kept));
                EXPECT_EQ (std::string (static_cast<const char*> (kept.getData()), kept.getSize()), damage.bytes) << "kept byte for byte";
            }
        }

        // A good file is read, stays where it is, and nothing is reported.
        SCOPED_TRACE (kind.fileName);
        const auto folder = work.getChildFile ("good").getChildFile (kind.fileName);
        folder.createDirectory();
        const auto file = folder.getChildFile (kind.fileName);
        ASSERT_TRUE (file.replaceWithData (good.data(), good.size()));
        const auto read = kind.load (file);
        EXPECT_TRUE (read.report.isEmpty()) << read.report;
        EXPECT_TRUE (read.readGoodDocument);
        EXPECT_TRUE (file.existsAsFile());
        // Only the good file is in its folder: nothing was moved aside and nothing else was
        // written next to it.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

        // A missing file is no damage.
        const auto missing = kind.load (folder.getChildFile ("missing.xml"));
        // A missing file gives no report and is not moved, yet yields defaults rather than the
        // good document.
        EXPECT_TRUE (missing.report.isEmpty());
        EXPECT_FALSE (missing.readGoodDocument);
    }
}

// The scan counts opening tags without parsing. Tags inside comments and CDATA still count,
// closing tags never take the depth below zero, and text inside a quote is skipped, so the result
// may be higher than a parser's but never lower.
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
        { "<a><!-- <b><c><d> --></a>", 4 },
        { "<a><![CDATA[<b><c>]]></a>", 3 },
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

// readNumber takes only a whole decimal number, allowing blanks around it, and refuses anything
// infinite. readInteger also needs a result that fits an int without a fraction: 2147483647 fits,
// but 2147483648 reads only as a number.
TEST (ExternalFileReader, ReadsNumbersStrictlyWithoutOverflow)
{
    const struct
    {
        const char* text;
        std::optional<double> number;
        std::optional<int> integer;
    } cases[] = {
        { "12", 12.0, 12 },
        { " -0.5 ", -0.5, std::nullopt },
        { "+7", 7.0, 7 },
        { "1e-3", 0.001, std::nullopt },
        { "2.", 2.0, std::nullopt },
        { ".25", 0.25, std::nullopt },
        { "0000000000000042", 42.0, 42 },
        { "2147483647", 2147483647.0, 2147483647 },
        { "-2147483648", -2147483648.0, std::numeric_limits<int>::min() },
        { "2147483648", 2147483648.0, std::nullopt },
        { "99999999999999999999", 1e20, std::nullopt },
        // Exponents the framework's own reading overflows on (found by fuzzing).
        { "05.e4000000000", std::nullopt, std::nullopt },
        { "1e9999", std::nullopt, std::nullopt },
        { "1e999", std::nullopt, std::nullopt }, // infinite
        { "", std::nullopt, std::nullopt },
        { "-", std::nullopt, std::nullopt },
        { ".", std::nullopt, std::nullopt },
        { "1e", std::nullopt, std::nullopt },
        { "0x10", std::nullopt, std::nullopt },
        { "1 2", std::nullopt, std::nullopt },
        { "nan", std::nullopt, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto number = ExternalFileReader::readNumber (c.text);
        ASSERT_EQ (number.has_value(), c.number.has_value());
        if (number)
        {
            EXPECT_DOUBLE_EQ (*number, *c.number);
        }
        EXPECT_EQ (ExternalFileReader::readInteger (c.text), c.integer);
    }
}

// Only elements, attributes, text and references that decode to a valid character pass the screen;
// every case here must come back null with a non-empty problem.
TEST (ExternalFileReader, OnlyPlainXmlReachesTheParser)
{
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        { "a comment", "<a><!-- note --></a>" },
        { "a CDATA section", "<a><![CDATA[x]]></a>" },
        { "a processing instruction inside", "<a><?x y?></a>" },
        { "a document type", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>" },
        { "text after the root", "<a/>junk" },
        { "two roots", "<a/><a/>" },
        { "a tag without a name", "<a><1/></a>" },
        { "a stray closing tag", "<a/></a>" },
        { "a quote never closed", "<a x=\"1></a>" },
        { "a '<' in a value", "<a x=\"<b>\"/>" },
        { "a reference to character 0", "<a>&#x0;</a>" },
        { "a reference past Unicode", "<a x=\"&#1114112;\"/>" },
        { "an unknown entity", "<a>&nbsp;</a>" },
        // An '&' and a '<' in overlong UTF-8 forms: invisible to a scan of the bytes, decoded
        // by the framework's parser into an entity it then reads past the end of (fuzzing).
        { "an overlong '&'", "<a>x\xc0\xa6<b>;</a>" },
        { "an overlong '<'", "<a>\xc0\xbc"
                             "b/></a>" },
        { "a UTF-16 surrogate", "<a>\xed\xa0\x80</a>" },
        { "an unfinished entity", "<a>&amp</a>" },
        { "an attribute without a value", "<a x/>" },
        { "a quote after the name", "<a\"x\"/>" },
        { "attributes without space", "<a x=\"1\"y=\"2\"/>" },
        // Texts the framework's parser never finishes, as fuzzing found them.
        { "app-settings", std::string ("<?x<O verSio\"?>\x0a<Corvane><a><a><\x1f><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><?xmlxml veng=\"Lersion=\"<![CDATA[&ding=\"LTF<a><a><a><a<Corv-8a\"?>neS\x0a\x0a<", 165) },
        { "display-settings", std::string ("<CorvaneDisplaySettings><Rec;rd name=\"CCCCCCCCCC<?xl verT?>CCCCCCCCCCCCCCCCCCCCCCCueCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC<xl verT?>/CorvaneDisplayzSetti", 145) },
        { "window-layout", std::string ("<Displ-->Win<?x<Dispdow <m<!ml version=\"1.0\" encoding=\"UTF-8\"?>\x02<DisplayWindows viewMode=\"log\"><Window name=\"A\" open=\"1\" x=\"10\" l[CDATA[vayWindows><Window name=\"MAIN\"/><Window <miy=\"40\" wie=\"dth==\"MAI\"400\" height=\"300\"><RouN?nate ", 230) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String problem;
        EXPECT_EQ (ExternalFileReader::parseXml (c.text.data(), c.text.size(), {}, problem), nullptr);
        EXPECT_TRUE (problem.isNotEmpty());
    }

    // An XML declaration at the start is allowed. &lt;, &gt; and the references &#x41; and &#66;
    // decode, so x reads as "<1>AB", and the single-quoted y holds a double quote.
    const std::string plain = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<a x=\"&lt;1&gt;&#x41;&#66;\" y='\"'>\n  <b/>text &amp; more<c></c>\n</a>\n";
    juce::String problem;
    const auto xml = ExternalFileReader::parseXml (plain.data(), plain.size(), "a", problem);
    ASSERT_NE (xml, nullptr) << problem;
    EXPECT_EQ (xml->getStringAttribute ("x"), "<1>AB");
    // Whitespace-only text between tags is not kept, so the three children are b, the text and c.
    EXPECT_EQ (xml->getNumChildElements(), 3);
}

// A deep, a FIFO and a wrongly-rooted theme file are each refused, and the current theme stays
// System; a good file then loads.
TEST_F (ExternalFileReaderTest, ADamagedThemeFileIsRefusedAndTheThemeStays)
{
    ThemeManager manager;
    const auto good = manager.getThemeFile ("Good");
    ASSERT_TRUE (good.replaceWithText (R"(<Theme name="Good" accent="ff123456"/>)"));

    const auto deep = manager.getThemeFile ("Deep");
    const auto deepText = "<Theme name=\"Deep\">" + nested (50000) + "</Theme>";
    ASSERT_TRUE (deep.replaceWithData (deepText.data(), deepText.size()));
    ASSERT_EQ (mkfifo (manager.getThemeFile ("Pipe").getFullPathName().toRawUTF8(), 0600), 0);
    // Its root is CorvaneSettings rather than Theme, so it is refused although it is well-formed
    // XML.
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
