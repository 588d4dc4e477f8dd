/*
 * Tests the UI scale setting in three parts: how choices convert to and from settings text and
 * menu names, how the automatic choice follows the Xft.dpi resource of an X server, and how a
 * window is fitted back onto a display once the global scale factor grows. The dpi test runs
 * against a private Xvfb server that PrivateXServer starts and loads through xrdb. Both tests that
 * set the framework's global scale factor directly put it back to its earlier value at their end.
 */
#include "TestHelpers.h"

#include <theme/UiScale.h>

namespace Corvane
{
namespace
{
/** An X server of the test's own, so that what it sets in the resource database reaches no
    other program (tests run side by side on the shared display). Without -noreset a server
    forgets its resources whenever its last client goes. */
class PrivateXServer
{
public:
    // Tries display numbers 140 to 179 until one server is up. A number is skipped when its lock
    // file or socket already exists. If Xvfb cannot be started at all, the constructor gives up at
    // once and name stays empty, which the test checks.
    PrivateXServer()
    {
        for (int n = 140; n < 180 && name.isEmpty(); ++n)
        {
            if (juce::File ("/tmp/.X" + juce::String (n) + "-lock").exists() || juce::File ("/tmp/.X11-unix/X" + juce::String (n)).exists())
                continue;

            const auto candidate = ":" + juce::String (n);
            if (! server.start (juce::StringArray { "Xvfb", candidate, "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset" }, 0))
                return;

            const auto socket = juce::File ("/tmp/.X11-unix/X" + juce::String (n));
            // Waits up to 100 × 50 ms = 5 s for the server's socket, stopping early if the process
            // exits. Without a socket the outer loop moves on to the next number.
            for (int i = 0; i < 100 && ! socket.exists() && server.isRunning(); ++i)
                juce::Thread::sleep (50);

            if (socket.exists())
                name = candidate;
        }
    }

    ~PrivateXServer()
    {
        // Stops the server whether or not a display was claimed.
        server.kill();
    }

    /** Runs xrdb on the server with a resource file; true when it succeeded. */
    bool xrdb (const juce::String& option, const juce::String& resources) const
    {
        // The resources go through a temporary file. The -nocpp option keeps xrdb from running
        // them through the C preprocessor, so the text reaches the server as written.
        const auto file = juce::File::createTempFile (".xrdb");
        file.replaceWithText (resources);
        juce::ChildProcess run;
        // Succeeds only if xrdb starts, finishes within 10 s and exits with 0. The file is deleted
        // whatever the result.
        const auto ok = run.start (juce::StringArray { "xrdb", "-display", name, "-nocpp", option, file.getFullPathName() }, 0) && run.waitForProcessToFinish (10000)
                        && run.getExitCode() == 0;
        file.deleteFile();
        return ok;
    }

    // The display name, such as ":140", or empty when no server could be started.
    juce::String name;

private:
    juce::ChildProcess server;
};

TEST (UiScale, ChoicesReadAndWriteAsSettingsKeepThem)
{
    struct AttributeCase
    {
        const char* attribute;
        std::optional<int> choice;
    };
    // Only the exact lower-case "auto" and the listed whole percentages read back. These give
    // nullopt: a percentage outside the choices, a percent sign, a decimal point, other letter
    // case or empty text.
    const AttributeCase cases[] = { { "auto", 0 }, { "100", 100 }, { "125", 125 }, { "175", 175 }, { "200", 200 }, { "90", std::nullopt },
        { "200%", std::nullopt }, { "Auto", std::nullopt }, { "", std::nullopt }, { "150.0", std::nullopt }, { "big", std::nullopt } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attribute);
        EXPECT_EQ (UiScale::fromAttribute (c.attribute), c.choice);
        // Accepted attributes must write back to exactly the same text, so reading and writing are
        // inverse for them.
        if (c.choice)
        {
            EXPECT_EQ (UiScale::toAttribute (*c.choice), c.attribute);
        }
    }

    juce::StringArray names;
    // UiScale::choices must hold Auto first and the five percentages in rising order, since the
    // names are compared as one ordered array.
    for (const auto choice : UiScale::choices)
        names.add (UiScale::nameOf (choice));
    EXPECT_EQ (names, (juce::StringArray { "Auto", "100%", "125%", "150%", "175%", "200%" }));
}

TEST (UiScale, AutoFollowsXftDpiOnTheServerAndOtherwiseTheDisplaysOwnScale)
{
    PrivateXServer server;
    ASSERT_TRUE (server.name.isNotEmpty()) << "Xvfb could not start";
    const auto display = server.name.toRawUTF8();

    EXPECT_EQ (UiScale::readXftDpi (display), std::nullopt) << "a fresh server sets none";
    // With Auto and no dpi, the target stays 1.0 and the global factor adds nothing to the
    // display's own scale.
    EXPECT_DOUBLE_EQ (UiScale::targetScale (0, std::nullopt), 1.0);
    EXPECT_DOUBLE_EQ (UiScale::globalFactorFor (0, std::nullopt), 1.0) << "the framework's own scale alone";

    struct DpiCase
    {
        const char* resources;
        std::optional<double> dpi;
    };
    // Each -load replaces the server's whole resource database, so an Xft.dpi from one case does
    // not linger into the next. A tab after the colon still reads. Non-numeric and out-of-range
    // values read as nullopt.
    const DpiCase cases[] = {
        { "Xft.dpi: 96\n", 96.0 },
        { "Xft.dpi: 192\n", 192.0 },
        { "Xft.antialias: 1\nXft.dpi:\t144\n", 144.0 },
        { "Xft.dpi: lots\n", std::nullopt },
        { "Xft.dpi: 9000\n", std::nullopt },
        { "Xft.hinting: 1\n", std::nullopt },
    };

    auto& desktop = juce::Desktop::getInstance();
    const auto before = desktop.getGlobalScaleFactor();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.resources);
        ASSERT_TRUE (server.xrdb ("-load", c.resources));
        const auto dpi = UiScale::readXftDpi (display);
        EXPECT_EQ (dpi, c.dpi);

        // The size the user gets: the display's scale with the global factor in it.
        desktop.setGlobalScaleFactor (static_cast<float> (UiScale::globalFactorFor (0, dpi)));
        const auto* primary = desktop.getDisplays().getPrimaryDisplay();
        ASSERT_NE (primary, nullptr);
        // With a dpi, the display scale must land at dpi / 96: 192 gives 2.0 and 144 gives 1.5.
        // Without one, the global factor must stay 1.0.
        if (c.dpi)
        {
            EXPECT_NEAR (primary->scale, *c.dpi / 96.0, 0.01);
        }
        else
        {
            EXPECT_FLOAT_EQ (desktop.getGlobalScaleFactor(), 1.0f);
        }
    }

    // A chosen percentage is the size whatever the server says.
    ASSERT_TRUE (server.xrdb ("-load", "Xft.dpi: 192\n"));
    // With 192 dpi loaded, each chosen percentage still gives choice / 100 (125 gives 1.25), so a
    // choice is not multiplied by the server's dpi.
    for (const auto choice : { 100, 125, 150, 175, 200 })
    {
        desktop.setGlobalScaleFactor (static_cast<float> (UiScale::globalFactorFor (choice, UiScale::readXftDpi (display))));
        EXPECT_NEAR (desktop.getDisplays().getPrimaryDisplay()->scale, choice / 100.0, 0.01) << choice;
    }

    desktop.setGlobalScaleFactor (before);
}

TEST (UiScale, AWindowTooLargeForTheDisplayShrinksIntoIt)
{
    auto& desktop = juce::Desktop::getInstance();
    const auto before = desktop.getGlobalScaleFactor();

    juce::DocumentWindow window ("Scaled", juce::Colours::black, juce::DocumentWindow::allButtons, true);
    window.setResizable (true, false);
    window.setResizeLimits (600, 450, 1280, 800);
    window.setBounds (20, 20, 1000, 700);
    window.setVisible (true);

    // Raising the global factor shrinks the display's user area in logical pixels.
    // fitWindowToDisplay must then bring the 1000 × 700 bounds and the 600 × 450 minimum inside
    // that area.
    desktop.setGlobalScaleFactor (2.0f);
    const auto area = desktop.getDisplays().getPrimaryDisplay()->userArea;
    UiScale::fitWindowToDisplay (window);
    EXPECT_TRUE (area.contains (window.getBounds())) << window.getBounds().toString() << " in " << area.toString();
    EXPECT_LE (window.getConstrainer()->getMinimumHeight(), area.getHeight());

    // Back at 100%, it may grow to the whole display again.
    desktop.setGlobalScaleFactor (before);
    UiScale::fitWindowToDisplay (window);
    // After returning to the earlier factor, the maximum width must again reach at least the
    // display's width, so the earlier shrink does not stay.
    EXPECT_GE (window.getConstrainer()->getMaximumWidth(), desktop.getDisplays().getPrimaryDisplay()->userArea.getWidth());
}
} // namespace
} // namespace Corvane
