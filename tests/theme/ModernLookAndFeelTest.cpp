/*
 * Tests ModernLookAndFeel, its widgets and ColourContrast by painting into images and reading back
 * pixels and colour ids. The fixture gives each test a ThemeManager with the default theme
 * applied. A look-and-feel built on that manager takes its colours from whichever theme the
 * manager holds, while one built without a manager keeps the built-in Colors. Theme changes reach
 * the look-and-feel through the message loop, so tests drain it after each applyTheme before
 * reading colours. Some tests also write snapshot images for a person to look at.
 */
#include "TestHelpers.h"

#include <devices/MidiActivityIndicator.h>
#include <devices/MidiChannelSelector.h>
#include <theme/ColourContrast.h>
#include <theme/ModernButton.h>
#include <theme/ModernCard.h>
#include <theme/ModernLabel.h>
#include <theme/ModernLookAndFeel.h>
#include <theme/ModernSlider.h>

namespace Corvane
{
namespace
{
using Colors = ModernLookAndFeel::Colors;

class LookAndFeelTest : public TestSupport::TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        manager = std::make_unique<ThemeManager>();
        manager->applyTheme (Theme()); // "Default Dark", whatever the desktop's mode
        // Lets the theme change reach any listener before the test starts.
        TestSupport::drainMessageLoop();
    }

    void TearDown() override
    {
        // The manager is destroyed before the base fixture's own teardown runs.
        manager.reset();
        TempHomeTest::TearDown();
    }

    // Fills with magenta first, so any pixel the component leaves unpainted is easy to spot.
    static juce::Image paintInto (juce::Component& c, juce::Colour background = juce::Colours::magenta)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (background);
        c.paintEntireComponent (g, true);
        return image;
    }

    static bool near (juce::Colour a, juce::Colour b)
    {
        // Allows a difference of 2 per colour channel for rounding in anti-aliased drawing, but
        // requires the same alpha.
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
               && std::abs (a.getBlue() - b.getBlue()) <= 2 && a.getAlpha() == b.getAlpha();
    }

    /** The columns of one row whose pixel is this colour (give or take rounding): first and last. */
    static std::pair<int, int> spanOf (const juce::Image& image, int y, juce::Colour colour)
    {
        // Both stay -1 when no pixel on the row matches.
        int first = -1, last = -1;
        for (int x = 0; x < image.getWidth(); ++x)
        {
            if (near (image.getPixelAt (x, y), colour))
            {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        return { first, last };
    }

    std::unique_ptr<ThemeManager> manager;
};

TEST_F (LookAndFeelTest, ThemedControlsFollowTheThemeWhileBuiltInOnlyColoursStay)
{
    // themed follows the manager; plain has no manager and uses the built-in Colors.
    ModernLookAndFeel themed (manager.get());
    ModernLookAndFeel plain;

    juce::Component window, auxWindow;
    window.setLookAndFeel (&themed);
    auxWindow.setLookAndFeel (&plain);
    juce::TextEditor editor, auxEditor;
    window.addAndMakeVisible (editor);
    auxWindow.addAndMakeVisible (auxEditor);

    // The light theme is applied after both are attached, so themed must pick up the change.
    manager->applyTheme (Theme::createLight());
    TestSupport::drainMessageLoop();

    EXPECT_EQ (editor.findColour (juce::TextEditor::backgroundColourId).getARGB(), 0xfff8f8f8u);
    EXPECT_EQ (editor.findColour (juce::TextEditor::outlineColourId).getARGB(), 0xffccccccu);
    EXPECT_EQ (editor.findColour (juce::TextEditor::shadowColourId).getARGB(), 0x40000000u);
    EXPECT_EQ (themed.findColour (juce::ComboBox::buttonColourId).getARGB(), 0xff18210cu);
    EXPECT_EQ (themed.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xff1e90ffu);
    EXPECT_EQ (themed.findColour (ModernLookAndFeel::panelBackgroundColourId).getARGB(), 0xfff0f0f0u);

    // The plain look-and-feel still answers with the built-in palette under the light theme.
    EXPECT_EQ (auxEditor.findColour (juce::TextEditor::backgroundColourId), Colors::surface);
    EXPECT_EQ (plain.findColour (juce::PopupMenu::highlightedBackgroundColourId), Colors::listSelection);

    // Switching managers moves the listener with it.
    ThemeManager other;
    other.applyTheme (Theme::createForest());
    // Pointing it at another manager takes effect at once, with that manager's theme.
    themed.setThemeManager (&other);
    EXPECT_EQ (themed.findColour (juce::TextButton::buttonColourId).getARGB(), 0xff8b4513u);
    manager->applyTheme (Theme::createDark());
    TestSupport::drainMessageLoop();
    // Changes to the old manager no longer reach it, so the colour stays as before.
    EXPECT_EQ (themed.findColour (juce::TextButton::buttonColourId).getARGB(), 0xff8b4513u);
    themed.setThemeManager (nullptr);

    // Clears the look-and-feel from both windows before the test ends.
    window.setLookAndFeel (nullptr);
    auxWindow.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, ARefreshPostedByADestroyedInstanceDoesNothing)
{
    // A top-level window (not on the desktop) that counts the refreshes it is sent.
    struct CountingWindow final : juce::TopLevelWindow
    {
        CountingWindow()
            : juce::TopLevelWindow ("counting", false)
        {}
        // Counts each look-and-feel change JUCE sends to this window.
        void lookAndFeelChanged() override { ++refreshes; }
        int refreshes = 0;
    } window;

    auto live = std::make_unique<ModernLookAndFeel> (manager.get());
    // Drains anything already pending and zeroes the count, so only the next refresh is counted.
    TestSupport::drainMessageLoop();
    window.refreshes = 0;

    // updateColorsFromTheme posts a refresh that runs on the message loop.
    live->updateColorsFromTheme();
    TestSupport::drainMessageLoop();
    EXPECT_EQ (window.refreshes, 1) << "a live instance refreshes every top-level window";

    auto doomed = std::make_unique<ModernLookAndFeel> (manager.get());
    doomed->updateColorsFromTheme();
    // Destroyed after posting but before the loop runs, so its pending refresh must find the
    // instance gone.
    doomed.reset();
    window.refreshes = 0;
    TestSupport::drainMessageLoop();
    EXPECT_EQ (window.refreshes, 0) << "the posted refresh of a destroyed instance is skipped";
}

TEST_F (LookAndFeelTest, ColourPickersTakeTheThemeColours)
{
    ModernLookAndFeel themed (manager.get());
    manager->applyTheme (Theme::createLight());
    TestSupport::drainMessageLoop();

    juce::Component holder;
    juce::ColourSelector selector;
    holder.addAndMakeVisible (selector);
    // Only selectors inside the given component get the theme colours; passing null is accepted.
    themed.refreshColourSelectorsInComponent (&holder);
    themed.refreshColourSelectorsInComponent (nullptr);

    // These are the same values as the panel background and the menu highlight under the light
    // theme in the first test.
    EXPECT_EQ (selector.findColour (juce::ColourSelector::backgroundColourId).getARGB(), 0xfff0f0f0u);
    EXPECT_EQ (selector.findColour (juce::Slider::thumbColourId).getARGB(), 0xff1e90ffu);
    EXPECT_EQ (selector.findColour (juce::TextEditor::focusedOutlineColourId).getARGB(), 0xff1e90ffu);
}

TEST_F (LookAndFeelTest, ToggleBoxesAreAtMostTwentyPixels)
{
    ModernLookAndFeel laf (manager.get());

    struct SizeCase
    {
        int height, box;
    };

    // A height of 40 gives the 20 px maximum box; at a height of 20 the box is 16 px.
    for (const auto& c : { SizeCase { 40, 20 }, SizeCase { 20, 16 } })
    {
        SCOPED_TRACE (c.height);
        juce::ToggleButton toggle ("Enabled");
        toggle.setLookAndFeel (&laf);
        toggle.setBounds (0, 0, 200, c.height);
        // Ticked, so the box is filled with the accent.
        toggle.setToggleState (true, juce::dontSendNotification);

        const auto image = paintInto (toggle);
        // The middle row: the tick lies inside the box, so the accent runs from edge to edge.
        const auto row = c.height / 2;
        const auto [first, last] = spanOf (image, row, Colors::accent);
        // The box starts 8 px from the left edge, and last - first + 1 is its width in pixels.
        EXPECT_EQ (first, 8);
        EXPECT_EQ (last - first + 1, c.box);
        toggle.setLookAndFeel (nullptr);
    }
}

TEST_F (LookAndFeelTest, AHighlightedInactivePopupItemHasNoAccentFill)
{
    ModernLookAndFeel laf (manager.get());
    juce::Image image (juce::Image::ARGB, 200, 30, true);

    const auto draw = [&] (bool active)
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::magenta);
        // Arguments: not a separator, active or not, highlighted, not ticked, no sub-menu, the
        // item text, and no shortcut text.
        laf.drawPopupMenuItem (g, { 0, 0, 200, 30 }, false, active, true, false, false, "Item", {}, nullptr, nullptr);
    };

    draw (true);
    // Near the right edge, away from the text, the highlight fill shows as the accent.
    EXPECT_EQ (image.getPixelAt (190, 15), Colors::accent);

    draw (false);
    EXPECT_EQ (image.getPixelAt (190, 15), juce::Colours::magenta);
    bool textDrawn = false;
    // Scans the area where the text sits for any pixel that is not magenta.
    for (int y = 5; y < 25; ++y)
        for (int x = 16; x < 60; ++x)
            textDrawn |= image.getPixelAt (x, y) != juce::Colours::magenta;
    EXPECT_TRUE (textDrawn) << "the text is still drawn, without the fill";
}

TEST_F (LookAndFeelTest, LinearBarSlidersUseTheVerticalLayout)
{
    ModernLookAndFeel laf (manager.get());
    juce::Slider slider;
    juce::Image image (juce::Image::ARGB, 20, 100, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::magenta);
        // A value of 50 on a range of 0 to 100, drawn into a 20 by 100 area.
        laf.drawLinearSlider (g, 0, 0, 20, 100, 50.0f, 0.0f, 100.0f, juce::Slider::LinearBar, slider);
    }

    EXPECT_EQ (image.getPixelAt (10, 90), Colors::accent) << "value from the thumb down";
    EXPECT_EQ (image.getPixelAt (10, 10), Colors::sliderTrack) << "track above the thumb";
    // x = 1 lies outside the column, so the background shows there.
    EXPECT_EQ (image.getPixelAt (1, 90), juce::Colours::magenta) << "the track is a column, not a row";
}

TEST_F (LookAndFeelTest, AFocusedComboBoxHasATwoPixelFocusOutline)
{
    // Keyboard focus needs a real window on a display; without DISPLAY the test is skipped.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display for keyboard focus";

    ModernLookAndFeel laf (manager.get());
    juce::Component window;
    window.setLookAndFeel (&laf);
    window.setBounds (0, 0, 300, 100);
    juce::ComboBox box;
    box.addItem ("One", 1);
    box.setBounds (10, 10, 200, 30);
    juce::TextButton other ("x");
    other.setBounds (10, 50, 50, 30);
    window.addAndMakeVisible (box);
    window.addAndMakeVisible (other);
    // Placed on the desktop so that the box can take keyboard focus.
    window.addToDesktop (0);
    window.setVisible (true);
    TestSupport::drainMessageLoop();

    // Drawn into a larger image, moved in by 5 pixels, so that the whole stroke shows:
    // 1 pixel thick spans rows 4.5 to 5.5, 2 pixels thick rows 4 to 6.
    const auto drawBox = [&]
    {
        juce::Image image (juce::Image::ARGB, 220, 40, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::magenta);
        g.setOrigin (5, 5);
        // Painted directly with the look-and-feel, so focus is the only thing that differs between
        // the two draws.
        laf.drawComboBox (g, 200, 30, false, 170, 0, 30, 30, box);
        return image;
    };

    // Focus moves to the other button first, so the box draws unfocused.
    other.grabKeyboardFocus();
    ASSERT_FALSE (box.hasKeyboardFocus (true));
    auto image = drawBox();
    EXPECT_FALSE (near (image.getPixelAt (100, 4), Colors::borderFocus));
    EXPECT_FALSE (near (image.getPixelAt (100, 5), Colors::borderFocus));
    // The pixel is not magenta: an unfocused border is still drawn, only thinner and in another
    // colour.
    EXPECT_NE (image.getPixelAt (100, 4), juce::Colours::magenta) << "a thin border is drawn";

    box.grabKeyboardFocus();
    ASSERT_TRUE (box.hasKeyboardFocus (true));
    image = drawBox();
    EXPECT_TRUE (near (image.getPixelAt (100, 4), Colors::borderFocus));
    // Rows 4 and 5 both in the focus colour mean the stroke is two pixels wide.
    EXPECT_TRUE (near (image.getPixelAt (100, 5), Colors::borderFocus)) << "two pixels thick";

    // Taken off the desktop before its look-and-feel is cleared; the window lives on the stack and
    // goes at the end of the test.
    window.removeFromDesktop();
    window.setLookAndFeel (nullptr);
}

//==============================================================================
TEST_F (LookAndFeelTest, EveryTextAndIndicatorIsReadableUnderEveryBuiltInTheme)
{
    ModernLookAndFeel laf (manager.get());

    juce::Component panel;
    panel.setLookAndFeel (&laf);
    ModernButton filled ("Apply"), outlined ("Reset", ModernButton::Variant::Outlined), textOnly ("More", ModernButton::Variant::TextOnly);
    ModernLabel body ("Body", ModernLabel::Style::Body), caption ("Caption", ModernLabel::Style::Caption);
    MidiActivityIndicator lit, off;
    MidiChannelSelector device ("Keys");
    for (auto* c : std::initializer_list<juce::Component*> { &filled, &outlined, &textOnly, &body, &caption, &lit, &off, &device })
        panel.addAndMakeVisible (c);
    // Lights one indicator, so both the lit and the unlit states are checked.
    lit.triggerActivity();

    using Pick = std::function<juce::Colour (const Theme&)>;
    // This Pick reads a colour id from the look-and-feel and ignores the theme passed in. It is
    // called after each theme is applied, so it sees the current colour.
    const auto id = [&laf] (int colourId) -> Pick
    {
        return [&laf, colourId] (const Theme&)
        {
            return laf.findColour (colourId);
        };
    };
    // This Pick reads one colour member of the theme through a pointer to member.
    const auto roleOf = [] (juce::Colour Theme::*member) -> Pick
    {
        return [member] (const Theme& t)
        {
            return t.*member;
        };
    };

    struct Pair
    {
        const char* what;
        Pick foreground, background;
        // The least contrast ratio allowed: ColourContrast::text for text,
        // ColourContrast::indicator for indicators and scrollbars.
        float minimum;
    };

    const std::vector<Pair> pairs = {
        { "button text", id (juce::TextButton::textColourOffId), id (juce::TextButton::buttonColourId), ColourContrast::text },
        { "pressed button text", id (juce::TextButton::textColourOnId), id (juce::TextButton::buttonOnColourId), ColourContrast::text },
        { "filled button", [&] (const Theme&)
        {
        // For the filled button, its second colour is checked as the text on its first colour.
        return filled.getColours().second;
         },
        [&] (const Theme&)
        {
        return filled.getColours().first;
        },
        ColourContrast::text },
                            { "outlined button", [&] (const Theme&)
                            {
        // The outlined and text-only buttons are checked with their second colour on the panel
        // background.
        return outlined.getColours().second;
                             },
                            roleOf (&Theme::panelBackground), ColourContrast::text },
    { "text-only button", [&] (const Theme&)
    {
        return textOnly.getColours().second;
     },
    roleOf (&Theme::panelBackground), ColourContrast::text },
    { "label on a card", [&] (const Theme&)
    {
        // Body labels are checked on the card background, captions on the panel background.
        return body.findColour (juce::Label::textColourId);
     },
    roleOf (&Theme::cardBackground), ColourContrast::text },
    { "caption on a panel", [&] (const Theme&)
    {
        return caption.findColour (juce::Label::textColourId);
     },
    roleOf (&Theme::panelBackground), ColourContrast::text },
    { "label", id (juce::Label::textColourId), id (ModernLookAndFeel::panelBackgroundColourId), ColourContrast::text }, { "device name", [&] (const Theme&)
                                                                                                                        {
        // The device label of a channel selector, checked against the window background.
        return device.getDeviceLabel().findColour (juce::Label::textColourId);
                                                                                                                         },
                                                                                                                        roleOf (&Theme::background), ColourContrast::text },
    { "menu item", id (juce::PopupMenu::textColourId), id (juce::PopupMenu::backgroundColourId), ColourContrast::text }, { "highlighted menu item", id (juce::PopupMenu::highlightedTextColourId), id (juce::PopupMenu::highlightedBackgroundColourId), ColourContrast::text }, { "list text", id (juce::ListBox::textColourId), id (juce::ListBox::backgroundColourId), ColourContrast::text }, { "combo box", id (juce::ComboBox::textColourId), id (juce::ComboBox::backgroundColourId), ColourContrast::text }, { "slider value", id (juce::Slider::textBoxTextColourId), id (juce::Slider::textBoxBackgroundColourId), ColourContrast::text }, { "text editor", id (juce::TextEditor::textColourId), id (juce::TextEditor::backgroundColourId), ColourContrast::text }, { "selected text", id (juce::TextEditor::highlightedTextColourId), id (juce::TextEditor::highlightColourId), ColourContrast::text }, { "toggle text", id (juce::ToggleButton::textColourId), id (ModernLookAndFeel::panelBackgroundColourId), ColourContrast::text }, { "tooltip", id (juce::TooltipWindow::textColourId), id (juce::TooltipWindow::backgroundColourId), ColourContrast::text }, { "scrollbar on a list", id (juce::ScrollBar::thumbColourId), id (juce::ListBox::backgroundColourId), ColourContrast::indicator }, { "scrollbar on a panel", id (juce::ScrollBar::thumbColourId), roleOf (&Theme::background), ColourContrast::indicator }, { "activity light on", [&] (const Theme&)
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                          {
        // The lit indicator's first colour is checked on the window background; the unlit one is
        // checked by its second colour.
        return lit.getColours().first;
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                           },
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                          roleOf (&Theme::background), ColourContrast::indicator },
    { "activity light off", [&] (const Theme&)
    {
        return off.getColours().second;
     },
    roleOf (&Theme::background), ColourContrast::indicator },
    };

    // Default Dark is the default-constructed Theme.
    const std::pair<const char*, Theme> themes[] = {
        { "Default Dark", Theme() }, { "Light", Theme::createLight() }, { "Dark", Theme::createDark() }, { "Forest", Theme::createForest() }
    };

    for (const auto& [name, theme] : themes)
    {
        manager->applyTheme (theme);
        TestSupport::drainMessageLoop();
        // Sends the change through the panel, so widgets that set their colours on a look-and-feel
        // change have refreshed them before they are read.
        panel.sendLookAndFeelChange();

        for (const auto& pair : pairs)
        {
            const auto fg = pair.foreground (theme);
            const auto bg = pair.background (theme);
            // Contrast ratios run from 1 (the same colour) to 21 (black on white); the failure
            // message names the theme, the pair and both colours.
            EXPECT_GE (ColourContrast::ratio (fg, bg), pair.minimum)
            << name << ": " << pair.what << " " << fg.toDisplayString (true) << " on " << bg.toDisplayString (true);
        }
    }

    EXPECT_NE (lit.getColours().first, off.getColours().first) << "on and off differ";
    panel.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, TheMenuBarAndItsMenusDrawInTheThemeWithTheTickShowing)
{
    // A two-menu bar model. The menus are never opened; their items are drawn by hand below.
    struct Model final : juce::MenuBarModel
    {
        juce::StringArray getMenuBarNames() override { return { "File", "View" }; }
        juce::PopupMenu getMenuForIndex (int, const juce::String&) override { return {}; }
        void menuItemSelected (int, int) override {}
    } model;

    ModernLookAndFeel laf (manager.get());
    const std::pair<const char*, Theme> themes[] = { { "Light", Theme::createLight() }, { "Dark", Theme::createDark() }, { "Forest", Theme::createForest() } };

    for (const auto& [name, theme] : themes)
    {
        manager->applyTheme (theme);
        TestSupport::drainMessageLoop();

        // A fresh bar is built for each theme, after that theme is applied.
        juce::MenuBarComponent bar (&model);
        bar.setLookAndFeel (&laf);
        bar.setBounds (0, 0, 300, 24);

        // The bar, then the View menu's two items below it: "Cascade View" ticked, "Log View" not.
        juce::Image image (juce::Image::ARGB, 300, 84, true);
        {
            juce::Graphics g (image);
            bar.paintEntireComponent (g, false);
            // Menu items are drawn below the 24 px bar: two items of 30 px fill the 60 px under
            // it, 84 px in all.
            g.setOrigin (0, 24);
            laf.drawPopupMenuBackground (g, 300, 60);
            // The Cascade View item is drawn ticked; the Log View item below it is not.
            laf.drawPopupMenuItem (g, { 0, 0, 300, 30 }, false, true, false, true, false, "Cascade View", "Ctrl+1", nullptr, nullptr);
            laf.drawPopupMenuItem (g, { 0, 30, 300, 30 }, false, true, false, false, false, "Log View", "Ctrl+2", nullptr, nullptr);
        }
        // Writes the image so a person can compare it across themes.
        TestSupport::writeSnapshot (image, "menus-" + juce::String (name));

        // x = 290 lies to the right of the two menu names, so only the bar background shows there.
        EXPECT_EQ (image.getPixelAt (290, 10), theme.headerBackground) << name << ": the bar is the theme's header";

        const auto inkIn = [&] (juce::Rectangle<int> area)
        {
            int ink = 0;
            // The menu background is sampled at row 26, 2 px into the first item, across from its
            // middle.
            const auto menuBackground = image.getPixelAt (150, 24 + 2);
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    ink += ColourContrast::ratio (image.getPixelAt (x, y), menuBackground) > 3.0f ? 1 : 0;
            return ink;
        };
        // The tick area of the first item: x from 3 to 15, rows 32 to 45.
        EXPECT_GT (inkIn ({ 3, 24 + 8, 13, 14 }), 5) << name << ": the tick of the current view shows";
        // The same area in the second item, which starts at row 54.
        EXPECT_EQ (inkIn ({ 3, 54 + 8, 13, 14 }), 0) << name << ": no tick on the other";
        // The menu names on the bar are measured against the sampled menu background, not against
        // the bar's own colour.
        EXPECT_GT (inkIn ({ 16, 3, 60, 18 }), 10) << name << ": the menu names are readable on the bar";
        bar.setLookAndFeel (nullptr);
    }
}

TEST_F (LookAndFeelTest, ALabelKeepsTheFontItWasGiven)
{
    ModernLookAndFeel laf (manager.get());
    ModernLabel heading ("Heading", ModernLabel::Style::Heading1);
    juce::Label plain ({}, "Heading");
    heading.setLookAndFeel (&laf);
    plain.setLookAndFeel (&laf);

    // A plain Label gets the body font from the look-and-feel, while a ModernLabel keeps its own
    // Heading1 font of height 24.
    EXPECT_FLOAT_EQ (laf.getLabelFont (plain).getHeight(), ModernLookAndFeel::Typography::body().getHeight());
    EXPECT_FLOAT_EQ (laf.getLabelFont (heading).getHeight(), 24.0f);

    // Drawn, the heading's letters reach further down than the body label's.
    const auto inkHeight = [] (juce::Label& label)
    {
        label.setBounds (0, 0, 200, 40);
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        juce::Image image (juce::Image::ARGB, 200, 40, true);
        juce::Graphics g (image);
        label.paintEntireComponent (g, false);
        int first = -1, last = -1;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 128)
                {
                    last = y;
                    if (first < 0)
                        first = y;
                }
        // Returns the distance from the first inked row to the last one.
        return last - first;
    };

    EXPECT_GT (inkHeight (heading), inkHeight (plain) + 3);
    heading.setLookAndFeel (nullptr);
    plain.setLookAndFeel (nullptr);
}

TEST (ColourContrastTest, RatiosAndTheNearestReadableColour)
{
    // Black on white gives the largest ratio, 21, and a colour on itself gives 1.
    EXPECT_NEAR (ColourContrast::ratio (juce::Colours::black, juce::Colours::white), 21.0f, 0.01f);
    EXPECT_NEAR (ColourContrast::ratio (juce::Colour (0xff777777), juce::Colour (0xff777777)), 1.0f, 0.001f);

    const juce::Colour readable (0xff000000);
    // A colour that already meets 4.5 on every background is returned unchanged.
    EXPECT_EQ (ColourContrast::ensure (readable, { juce::Colours::white }, 4.5f), readable) << "a readable colour stays";

    // White on amber is moved until it reads; the result keeps its alpha and meets both backgrounds.
    const auto amber = juce::Colour (0xfffda921);
    // The result must meet 4.5 against both backgrounds at once.
    const auto mended = ColourContrast::ensure (juce::Colours::white.withAlpha (0.5f), { amber, juce::Colour (0xfffc6621) }, 4.5f);
    EXPECT_GE (ColourContrast::ratio (mended, amber), 4.5f);
    EXPECT_GE (ColourContrast::ratio (mended, juce::Colour (0xfffc6621)), 4.5f);
    EXPECT_EQ (mended.getAlpha(), juce::Colours::white.withAlpha (0.5f).getAlpha());

    // No colour reaches 21:1 on mid grey: the better of black and white is the answer.
    EXPECT_EQ (ColourContrast::ensure (juce::Colours::red, { juce::Colour (0xff777777) }, 21.0f).getARGB(), juce::Colours::black.getARGB());
}

TEST (ModernWidgets, CardsButtonsAndLabels)
{
    ModernCard card;
    card.setSize (200, 100);
    // The content is inset 16 px on each side: 200 - 32 = 168 wide and 100 - 32 = 68 high.
    EXPECT_EQ (card.getContentBounds(), juce::Rectangle<int> (16, 16, 168, 68));
    card.setSize (20, 20);
    // A card smaller than its insets gives an empty content area, not a negative one.
    EXPECT_EQ (card.getContentBounds().getWidth(), 0);
    EXPECT_EQ (card.getContentBounds().getHeight(), 0);

    // Recommended heights rise by 8 px per size: 32, 40 and 48.
    EXPECT_EQ (ModernButton ("a", ModernButton::Variant::Filled, ModernButton::Size::Small).getRecommendedHeight(), 32);
    EXPECT_EQ (ModernButton ("a", ModernButton::Variant::Filled, ModernButton::Size::Medium).getRecommendedHeight(), 40);
    EXPECT_EQ (ModernButton ("a", ModernButton::Variant::Filled, ModernButton::Size::Large).getRecommendedHeight(), 48);

    ModernLabel caption ("Note", ModernLabel::Style::Caption);
    EXPECT_FLOAT_EQ (caption.getFont().getHeight(), 11.0f);
    EXPECT_EQ (caption.findColour (juce::Label::textColourId), Colors::textTertiary);

    // The same style again changes nothing, not even a colour set by hand since.
    caption.setColour (juce::Label::textColourId, juce::Colours::red);
    // Setting the same style again does not reapply its colour, so the hand-set red stays.
    caption.setStyle (ModernLabel::Style::Caption);
    EXPECT_EQ (caption.findColour (juce::Label::textColourId), juce::Colours::red);
    // A different style does reapply, so both the font height and the colour change.
    caption.setStyle (ModernLabel::Style::Heading1);
    EXPECT_FLOAT_EQ (caption.getFont().getHeight(), 24.0f);
    EXPECT_EQ (caption.findColour (juce::Label::textColourId), Colors::textPrimary);

    ModernSlider slider (juce::Slider::LinearHorizontal);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (slider.getTextBoxWidth(), 60);
    EXPECT_EQ (slider.getTextBoxHeight(), 20);
}

TEST (ModernWidgets, PressedAndTextOnlyButtons)
{
    ModernButton filled ("Go", ModernButton::Variant::Filled);
    filled.setBounds (0, 0, 100, 40);
    juce::Image image (juce::Image::ARGB, 100, 40, true);
    {
        juce::Graphics g (image);
        // The arguments are paintButton (g, highlighted, down): pressed but not highlighted gives
        // the accent darkened by 0.1.
        filled.paintButton (g, false, true);
    }
    EXPECT_EQ (image.getPixelAt (5, 20), Colors::accent.darker (0.1f));

    ModernButton textOnly ("Go", ModernButton::Variant::TextOnly);
    textOnly.setBounds (0, 0, 100, 40);
    juce::Image clear (juce::Image::ARGB, 100, 40, true);
    {
        juce::Graphics g (clear);
        // Highlighted and pressed, a text-only button still paints nothing at (5, 20).
        textOnly.paintButton (g, true, true);
    }
    EXPECT_EQ (clear.getPixelAt (5, 20).getAlpha(), 0);
}

//==============================================================================
/** One of each widget on a panel; for a person to look at under every theme. */
struct WidgetPanel final : juce::Component
{
    // Adds every widget and gives each one a value, so the snapshot shows checked, selected and
    // filled states.
    WidgetPanel()
    {
        for (auto* c : std::initializer_list<juce::Component*> { &card, &heading, &body, &caption, &filled, &outlined, &textOnly,
             &slider, &rotary, &toggle, &combo, &editor, &group })
            addAndMakeVisible (c);

        toggle.setToggleState (true, juce::dontSendNotification);
        combo.addItem ("Forest", 1);
        combo.setSelectedId (1);
        editor.setText ("Text box");
        slider.setValue (4.0);
        rotary.setValue (7.0);
        setSize (520, 360);
    }

    // Fills with the look-and-feel's panel background, which the snapshot test samples.
    void paint (juce::Graphics& g) override { g.fillAll (findColour (ModernLookAndFeel::panelBackgroundColourId)); }

    void resized() override
    {
        card.setBounds (10, 10, 240, 120);
        heading.setBounds (20, 20, 220, 30);
        body.setBounds (20, 55, 220, 20);
        caption.setBounds (20, 80, 220, 20);
        filled.setBounds (270, 10, 110, 40);
        outlined.setBounds (390, 10, 110, 40);
        textOnly.setBounds (270, 60, 110, 32);
        toggle.setBounds (390, 60, 120, 30);
        slider.setBounds (10, 150, 240, 60);
        rotary.setBounds (270, 110, 100, 110);
        combo.setBounds (390, 110, 120, 28);
        editor.setBounds (390, 150, 120, 28);
        group.setBounds (10, 230, 500, 120);
    }

    ModernCard card { true, 8.0f };
    ModernLabel heading { "Heading", ModernLabel::Style::Heading1 };
    ModernLabel body { "Body text", ModernLabel::Style::Body };
    ModernLabel caption { "Caption", ModernLabel::Style::Caption };
    ModernButton filled { "Filled" };
    ModernButton outlined { "Outlined", ModernButton::Variant::Outlined };
    ModernButton textOnly { "Text only", ModernButton::Variant::TextOnly, ModernButton::Size::Small };
    ModernSlider slider { juce::Slider::LinearHorizontal };
    ModernSlider rotary { juce::Slider::RotaryHorizontalVerticalDrag };
    juce::ToggleButton toggle { "Toggle" };
    juce::ComboBox combo;
    juce::TextEditor editor;
    juce::GroupComponent group { "group", "Group box" };
};

TEST_F (LookAndFeelTest, WritesASnapshotOfEveryWidgetUnderEachTheme)
{
    ModernLookAndFeel laf (manager.get());
    const std::pair<const char*, Theme> themes[] = {
        { "Default Dark", Theme() }, { "Light", Theme::createLight() }, { "Dark", Theme::createDark() }, { "Forest", Theme::createForest() }
    };

    for (const auto& [name, theme] : themes)
    {
        manager->applyTheme (theme);
        TestSupport::drainMessageLoop();

        WidgetPanel panel;
        panel.setLookAndFeel (&laf);
        laf.refreshColourSelectorsInComponent (&panel); // as a theme change does for every window
        // Renders the panel and all its children into one image.
        const auto image = panel.createComponentSnapshot (panel.getLocalBounds());
        ASSERT_TRUE (TestSupport::writeSnapshot (image, "widgets-" + juce::String (name).replaceCharacter (' ', '-')));

        // (515, 5) lies right of and above every child, so it must show that theme's panel
        // background.
        EXPECT_EQ (image.getPixelAt (515, 5), theme.panelBackground) << name;
        panel.setLookAndFeel (nullptr);
    }
}
} // namespace
} // namespace Corvane
