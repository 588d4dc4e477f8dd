/*
 * Gives framework widgets and the app's own components their colours and drawing from a Theme. A
 * fixed table maps each listed colour id to Theme members. The constructor fills every row from a
 * default-constructed Theme. Once a theme manager is set, each change it broadcasts overwrites the
 * rows that follow themes and then, later on the message thread, tells every top-level window to
 * refresh. The drawing overrides and the static roleOf read roles at paint time, from the
 * manager's current theme or else the built-in one, and some text colours pass through
 * ColourContrast so that a faint theme pair still reads.
 */
#include "theme/ModernLookAndFeel.h"

#include "theme/ColourContrast.h"
#include "theme/FontFactory.h"

namespace Corvane
{
namespace
{
// Built on the first call and shared afterwards. It holds whatever a default-constructed Theme
// holds, and it is used whenever no theme manager is set.
const Theme& builtInTheme()
{
    static const Theme theme;
    return theme;
}

// One table row: the colour id to set and the Theme members that feed it.
struct ColourEntry
{
    int colourId;
    // The member read from the built-in theme when the look-and-feel is constructed.
    juce::Colour Theme::*builtIn;
    juce::Colour Theme::*fromTheme; // null: keeps its built-in value whatever the theme

    // What the colour is drawn on, when a theme's pair may be too faint to read: the colour is
    // then moved just far enough to reach the minimum contrast against both.
    juce::Colour Theme::*drawnOn = nullptr;
    // Null means only drawnOn is checked; valueIn then passes drawnOn twice, which leaves the
    // worst ratio unchanged.
    juce::Colour Theme::*alsoDrawnOn = nullptr;
    // Read only when drawnOn is set, so rows that leave drawnOn null never reach ColourContrast.
    float minimumContrast = 0.0f;

    // Reads the member from the given theme, then for rows that name a background lifts its
    // contrast. For example, button text moves textOnAccent until it reaches 4.5:1 against accent.
    juce::Colour valueIn (const Theme& theme, juce::Colour Theme::*member) const
    {
        const auto colour = theme.*member;
        if (drawnOn == nullptr)
            return colour;

        return ColourContrast::ensure (colour, { theme.*drawnOn, theme.*(alsoDrawnOn != nullptr ? alsoDrawnOn : drawnOn) }, minimumContrast);
    }
};

constexpr auto textContrast = ColourContrast::text;
constexpr auto indicatorContrast = ColourContrast::indicator;

// The constructors apply the builtIn column to every row, and theme updates apply the fromTheme
// column to rows where it is not null. The two columns can differ: the text editor highlight is
// listSelection by default but accent under a theme.
const ColourEntry colourTable[] = {
    { juce::TextButton::buttonColourId, &Theme::accent, &Theme::accent },
    { juce::TextButton::buttonOnColourId, &Theme::accentPressed, &Theme::accentPressed },
    { juce::TextButton::textColourOffId, &Theme::textOnAccent, &Theme::textOnAccent, &Theme::accent, nullptr, textContrast },
    { juce::TextButton::textColourOnId, &Theme::textOnAccent, &Theme::textOnAccent, &Theme::accentPressed, nullptr, textContrast },
    { juce::TextEditor::backgroundColourId, &Theme::surface, &Theme::surface },
    { juce::TextEditor::textColourId, &Theme::textPrimary, &Theme::textPrimary },
    { juce::TextEditor::highlightColourId, &Theme::listSelection, &Theme::accent },
    { juce::TextEditor::highlightedTextColourId, &Theme::textPrimary, &Theme::textOnAccent, &Theme::accent, nullptr, textContrast },
    { juce::TextEditor::outlineColourId, &Theme::border, &Theme::border },
    { juce::TextEditor::focusedOutlineColourId, &Theme::borderFocus, &Theme::borderFocus },
    { juce::TextEditor::shadowColourId, &Theme::shadow, nullptr },
    { juce::Label::textColourId, &Theme::textPrimary, &Theme::textPrimary },
    { juce::ScrollBar::backgroundColourId, &Theme::surface, nullptr },
    { juce::ScrollBar::thumbColourId, &Theme::scrollbar, &Theme::scrollbar, &Theme::listBackground, &Theme::background, indicatorContrast },
    { juce::ScrollBar::trackColourId, &Theme::surface, nullptr },
    { juce::TreeView::backgroundColourId, &Theme::listBackground, &Theme::listBackground },
    { juce::TreeView::linesColourId, &Theme::border, &Theme::border },
    { juce::TreeView::dragAndDropIndicatorColourId, &Theme::accent, &Theme::accent },
    { juce::TreeView::selectedItemBackgroundColourId, &Theme::listSelection, &Theme::listSelection },
    { juce::PopupMenu::textColourId, &Theme::textPrimary, &Theme::textPrimary },
    { juce::PopupMenu::headerTextColourId, &Theme::textSecondary, &Theme::textSecondary },
    { juce::PopupMenu::backgroundColourId, &Theme::panelBackground, &Theme::panelBackground },
    { juce::PopupMenu::highlightedTextColourId, &Theme::panelBackground, &Theme::textOnAccent, &Theme::accent, nullptr, textContrast },
    { juce::PopupMenu::highlightedBackgroundColourId, &Theme::listSelection, &Theme::accent },
    { juce::ComboBox::textColourId, &Theme::textPrimary, &Theme::textPrimary },
    { juce::ComboBox::backgroundColourId, &Theme::surface, &Theme::surface },
    { juce::ComboBox::outlineColourId, &Theme::border, &Theme::border },
    { juce::ComboBox::buttonColourId, &Theme::surface, nullptr },
    { juce::ComboBox::arrowColourId, &Theme::textSecondary, &Theme::textSecondary },
    { juce::Slider::backgroundColourId, &Theme::surface, &Theme::surface },
    { juce::Slider::thumbColourId, &Theme::sliderThumb, &Theme::sliderThumb },
    { juce::Slider::trackColourId, &Theme::sliderTrack, &Theme::sliderTrack },
    { juce::Slider::rotarySliderFillColourId, &Theme::sliderFill, nullptr },
    { juce::Slider::rotarySliderOutlineColourId, &Theme::sliderTrack, nullptr },
    { juce::Slider::textBoxTextColourId, &Theme::textPrimary, &Theme::textPrimary },
    { juce::Slider::textBoxBackgroundColourId, &Theme::surface, &Theme::surface },
    { juce::Slider::textBoxHighlightColourId, &Theme::listSelection, nullptr },
    { juce::Slider::textBoxOutlineColourId, &Theme::border, &Theme::border },
    { juce::AlertWindow::backgroundColourId, &Theme::surfaceElevated, &Theme::surfaceElevated },
    { juce::AlertWindow::textColourId, &Theme::textPrimary, &Theme::textPrimary },
    { juce::AlertWindow::outlineColourId, &Theme::border, nullptr },
    { juce::ProgressBar::backgroundColourId, &Theme::surface, nullptr },
    { juce::ProgressBar::foregroundColourId, &Theme::accent, nullptr },
    { juce::TooltipWindow::backgroundColourId, &Theme::tooltip, &Theme::tooltip },
    { juce::TooltipWindow::textColourId, &Theme::textPrimary, &Theme::textPrimary },
    { juce::TooltipWindow::outlineColourId, &Theme::border, nullptr },
    { juce::ListBox::backgroundColourId, &Theme::listBackground, &Theme::listBackground },
    { juce::ListBox::outlineColourId, &Theme::border, &Theme::border },
    { juce::ListBox::textColourId, &Theme::textPrimary, &Theme::textPrimary },
    { juce::TableHeaderComponent::textColourId, &Theme::textSecondary, &Theme::textSecondary },
    { juce::TableHeaderComponent::backgroundColourId, &Theme::surface, &Theme::surface },
    { juce::TableHeaderComponent::outlineColourId, &Theme::border, &Theme::border },
    { juce::GroupComponent::outlineColourId, &Theme::border, nullptr },
    { juce::GroupComponent::textColourId, &Theme::textSecondary, &Theme::textSecondary },
    { juce::ResizableWindow::backgroundColourId, &Theme::panelBackground, &Theme::panelBackground },
    { juce::TabbedComponent::backgroundColourId, &Theme::panelBackground, &Theme::panelBackground },
    { juce::TabbedComponent::outlineColourId, &Theme::border, nullptr },
    { juce::TabbedButtonBar::tabOutlineColourId, &Theme::border, nullptr },
    { juce::TabbedButtonBar::tabTextColourId, &Theme::textSecondary, &Theme::textSecondary },
    { juce::TabbedButtonBar::frontTextColourId, &Theme::textPrimary, &Theme::textPrimary },
    { juce::ToggleButton::textColourId, &Theme::textPrimary, &Theme::textPrimary },
    { juce::ToggleButton::tickColourId, &Theme::accent, nullptr },
    { juce::ToggleButton::tickDisabledColourId, &Theme::textTertiary, &Theme::textTertiary },
    { juce::ColourSelector::backgroundColourId, &Theme::panelBackground, &Theme::panelBackground },
    { juce::ColourSelector::labelTextColourId, &Theme::textPrimary, &Theme::textPrimary },
    { ModernLookAndFeel::panelBackgroundColourId, &Theme::panelBackground, &Theme::panelBackground },
};

// Insets every side by amount and clamps the size at zero, so a 10 by 6 rectangle shrunk by 4
// becomes 2 by 0 at offset 4, 4.
juce::Rectangle<float> shrunk (juce::Rectangle<float> r, float amount)
{
    return { r.getX() + amount, r.getY() + amount, juce::jmax (0.0f, r.getWidth() - 2 * amount), juce::jmax (0.0f, r.getHeight() - 2 * amount) };
}
} // namespace

//==============================================================================
juce::Font ModernLookAndFeel::Typography::heading1() { return FontFactory::withStyle ({}, "Bold", 24.0f); }
// Headings ask the default sans-serif face (the empty name) for a named weight, and the body sizes
// use plain flags. The heights run 24, 20, 16, 14, 12 and 11.
juce::Font ModernLookAndFeel::Typography::heading2() { return FontFactory::withStyle ({}, "SemiBold", 20.0f); }
juce::Font ModernLookAndFeel::Typography::heading3() { return FontFactory::withStyle ({}, "SemiBold", 16.0f); }
juce::Font ModernLookAndFeel::Typography::body() { return FontFactory::make (14.0f); }
juce::Font ModernLookAndFeel::Typography::bodySmall() { return FontFactory::make (12.0f); }
juce::Font ModernLookAndFeel::Typography::caption() { return FontFactory::make (11.0f); }
// Monospaced text at 13, requested by the style name "Regular" on the default monospaced face.
juce::Font ModernLookAndFeel::Typography::mono() { return FontFactory::withStyle (juce::Font::getDefaultMonospacedFontName(), "Regular", 13.0f); }

//==============================================================================
ModernLookAndFeel::ModernLookAndFeel()
{
    // Only built-in colours are set here. With no theme manager, theme updates do nothing until
    // setThemeManager is called.
    setupDefaultColors();
}

ModernLookAndFeel::ModernLookAndFeel (ThemeManager* manager)
{
    // Defaults go in first, so rows that never follow a theme still hold their built-in colour
    // after the theme is applied.
    setupDefaultColors();
    setThemeManager (manager);
}

// Unregisters, so the manager never calls back into a destroyed object.
ModernLookAndFeel::~ModernLookAndFeel()
{
    if (themeManager != nullptr)
        themeManager->removeChangeListener (this);
}

// Moves the listener from the old manager to the new one and applies the new theme straight away.
// Passing null only detaches: the colours already set stay as they are and do not return to the
// built-in ones.
void ModernLookAndFeel::setThemeManager (ThemeManager* newManager)
{
    if (themeManager != nullptr)
        themeManager->removeChangeListener (this);

    themeManager = newManager;

    if (themeManager != nullptr)
    {
        themeManager->addChangeListener (this);
        updateColorsFromTheme();
    }
}

// Changes from any other broadcaster are ignored.
void ModernLookAndFeel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (themeManager != nullptr && source == themeManager)
        updateColorsFromTheme();
}

void ModernLookAndFeel::setupDefaultColors()
{
    const auto& builtIn = builtInTheme();
    for (const auto& entry : colourTable)
        setColour (entry.colourId, entry.valueIn (builtIn, entry.builtIn));
}

// Rows with no fromTheme member keep the value set at construction.
void ModernLookAndFeel::updateColorsFromTheme()
{
    if (themeManager == nullptr)
        return;

    const auto& theme = themeManager->getCurrentTheme();
    for (const auto& entry : colourTable)
        if (entry.fromTheme != nullptr)
            setColour (entry.colourId, entry.valueIn (theme, entry.fromTheme));

    // Later, and only while this look-and-feel still exists.
    juce::MessageManager::callAsync ([weak = juce::WeakReference<juce::LookAndFeel> (this)]
    {
        // The weak reference is cleared when this look-and-feel is destroyed; the cast then yields
        // null and the refresh does nothing.
        auto* self = dynamic_cast<ModernLookAndFeel*> (weak.get());
        if (self == nullptr)
            return;

        // Visits every top-level window, whatever look-and-feel it uses, and reads the window
        // count again on each pass.
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        {
            if (auto* window = juce::TopLevelWindow::getTopLevelWindow (i))
            {
                self->refreshColourSelectorsInComponent (window);
                // Triggers lookAndFeelChanged on the window and its children, which is how
                // ModernLabel and similar components pick up the new roles.
                window->sendLookAndFeelChange();
                window->repaint();
            }
        }
    });
}

// The selector runs only when a manager is set. Otherwise the caller's fallback is returned
// unchanged, not a built-in theme value.
juce::Colour ModernLookAndFeel::getThemeColour (const std::function<juce::Colour (const Theme&)>& selector, juce::Colour fallback) const
{
    return themeManager != nullptr ? selector (themeManager->getCurrentTheme()) : fallback;
}

// Static, so a component can ask for a role without holding the look-and-feel. A component drawn
// by any other look-and-feel gets the built-in theme's value.
juce::Colour ModernLookAndFeel::roleOf (const juce::Component& component, juce::Colour Theme::*member)
{
    if (auto* modern = dynamic_cast<ModernLookAndFeel*> (&component.getLookAndFeel()))
        return modern->role (member);

    return builtInTheme().*member;
}

// Uses the current theme when a manager is set, else the built-in theme. Nothing is
// contrast-adjusted here.
juce::Colour ModernLookAndFeel::role (juce::Colour Theme::*member) const
{
    return themeManager != nullptr ? themeManager->getCurrentTheme().*member : builtInTheme().*member;
}

// The caller owns the returned selector. It is themed only when panel uses a ModernLookAndFeel;
// otherwise it keeps the framework's colours.
std::unique_ptr<juce::ColourSelector> ModernLookAndFeel::createColourSelector (juce::Component& panel, bool withAlpha, const juce::String& title)
{
    auto flags = juce::ColourSelector::showColourAtTop | juce::ColourSelector::showSliders | juce::ColourSelector::showColourspace;
    if (withAlpha)
        flags |= juce::ColourSelector::showAlphaChannel;

    // 4 and 7 are the framework's edge gap and the gap around the colour space.
    auto selector = std::make_unique<juce::ColourSelector> (flags, 4, 7);
    selector->setTitle (title);

    if (auto* modern = dynamic_cast<ModernLookAndFeel*> (&panel.getLookAndFeel()))
        modern->applyToColourSelector (*selector);

    return selector;
}

// Sets colours on the selector component itself from the live roles, so a later theme change needs
// another call; refreshColourSelectorsInComponent makes that call.
void ModernLookAndFeel::applyToColourSelector (juce::ColourSelector& selector)
{
    selector.setColour (juce::ColourSelector::backgroundColourId, role (&Theme::panelBackground));
    selector.setColour (juce::ColourSelector::labelTextColourId, role (&Theme::textPrimary));
    selector.setColour (juce::Slider::backgroundColourId, role (&Theme::surface));
    selector.setColour (juce::Slider::thumbColourId, role (&Theme::accent));
    selector.setColour (juce::Slider::trackColourId, role (&Theme::border));
    selector.setColour (juce::Slider::textBoxTextColourId, role (&Theme::textPrimary));
    selector.setColour (juce::Slider::textBoxBackgroundColourId, role (&Theme::surface));
    selector.setColour (juce::Slider::textBoxOutlineColourId, role (&Theme::border));
    selector.setColour (juce::TextEditor::backgroundColourId, role (&Theme::surface));
    selector.setColour (juce::TextEditor::textColourId, role (&Theme::textPrimary));
    selector.setColour (juce::TextEditor::outlineColourId, role (&Theme::border));
    selector.setColour (juce::TextEditor::focusedOutlineColourId, role (&Theme::borderFocus));
}

// Walks the component tree depth first, and a null component ends the walk.
void ModernLookAndFeel::refreshColourSelectorsInComponent (juce::Component* component)
{
    if (component == nullptr)
        return;

    // Every ColourSelector found is recoloured from this look-and-feel's roles, even inside a
    // window drawn by another look-and-feel.
    if (auto* selector = dynamic_cast<juce::ColourSelector*> (component))
    {
        applyToColourSelector (*selector);
        selector->repaint();
    }

    // A text editor keeps the colour its text was typed in: recolour what it holds.
    if (auto* editor = dynamic_cast<juce::TextEditor*> (component); editor != nullptr && &editor->getLookAndFeel() == this)
        editor->applyColourToAllText (editor->findColour (juce::TextEditor::textColourId), true);

    // Children are visited after the component itself, so nested selectors and editors are reached
    // too.
    for (auto* child : component->getChildren())
        refreshColourSelectorsInComponent (child);
}

//==============================================================================
void ModernLookAndFeel::drawCard (juce::Graphics& g, juce::Rectangle<int> bounds, bool elevated, float cornerRadius)
{
    // The shadow is the same shape moved 2 pixels down and drawn first, so the card covers it
    // except for a strip along the bottom edge.
    const auto area = bounds.toFloat();

    if (elevated)
    {
        g.setColour (role (&Theme::shadow));
        g.fillRoundedRectangle (area.translated (0.0f, 2.0f), cornerRadius);
    }

    g.setColour (elevated ? role (&Theme::surfaceElevated) : role (&Theme::surface));
    g.fillRoundedRectangle (area, cornerRadius);
    g.setColour (role (&Theme::border));
    g.drawRoundedRectangle (area, cornerRadius, 1.0f);
}

void ModernLookAndFeel::drawSeparator (juce::Graphics& g, juce::Rectangle<int> bounds, bool vertical)
{
    // The line runs through the middle using integer halving, so a vertical band at x 10 with
    // width 5 draws at x 12.
    g.setColour (role (&Theme::border));

    if (vertical)
    {
        const auto x = static_cast<float> (bounds.getX() + bounds.getWidth() / 2);
        g.drawLine (x, static_cast<float> (bounds.getY()), x, static_cast<float> (bounds.getBottom()));
    }
    else
    {
        const auto y = static_cast<float> (bounds.getY() + bounds.getHeight() / 2);
        g.drawLine (static_cast<float> (bounds.getX()), y, static_cast<float> (bounds.getRight()), y);
    }
}

juce::Font ModernLookAndFeel::getTextButtonFont (juce::TextButton&, int) { return Typography::body(); }
juce::Font ModernLookAndFeel::getComboBoxFont (juce::ComboBox&) { return Typography::body(); }
juce::Font ModernLookAndFeel::getLabelFont (juce::Label& label)
{
    // A label that was given a font keeps it; one still on the framework's default gets the body font.
    static const juce::Font frameworkDefault (15.0f);
    return label.getFont() == frameworkDefault ? Typography::body() : label.getFont();
}

void ModernLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
bool highlighted, bool down)
{
    // The fill is darker by 0.1 when pressed, else brighter by 0.1 under the mouse, and a 1px
    // border in the border role is always drawn over it.
    auto fill = backgroundColour;
    if (down)
        fill = fill.darker (0.1f);
    else if (highlighted)
        fill = fill.brighter (0.1f);

    const auto area = button.getLocalBounds().toFloat();
    g.setColour (fill);
    g.fillRoundedRectangle (area, 8.0f);
    g.setColour (role (&Theme::border));
    g.drawRoundedRectangle (area, 8.0f, 1.0f);
}

void ModernLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Focus on any child of the editor also counts, and focus gives a 2px outline instead of 1px.
    const auto focused = editor.hasKeyboardFocus (true);
    g.setColour (focused ? role (&Theme::borderFocus) : role (&Theme::border));
    g.drawRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height)), 4.0f,
    focused ? 2.0f : 1.0f);
}

void ModernLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int buttonX, int buttonY, int buttonW,
int buttonH, juce::ComboBox& box)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height));
    g.setColour (role (&Theme::surface));
    g.fillRoundedRectangle (area, 4.0f);

    const auto focused = box.hasKeyboardFocus (true);
    g.setColour (focused ? role (&Theme::borderFocus) : role (&Theme::border));
    g.drawRoundedRectangle (area, 4.0f, focused ? 2.0f : 1.0f);

    // The arrow is a 6 by 4 triangle centred in the button area, so buttonX 100 with width 20 puts
    // its centre at x 110.
    const auto cx = static_cast<float> (buttonX) + static_cast<float> (buttonW) / 2.0f;
    const auto cy = static_cast<float> (buttonY) + static_cast<float> (buttonH) / 2.0f;
    juce::Path arrow;
    arrow.addTriangle (cx - 3.0f, cy - 2.0f, cx + 3.0f, cy - 2.0f, cx, cy + 2.0f);
    g.setColour (role (&Theme::textSecondary));
    g.fillPath (arrow);
}

void ModernLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height));
    g.setColour (role (&Theme::shadow));
    // The shadow is offset 2 pixels right and down and painted before the menu's own fill, so only
    // its edges show.
    g.fillRoundedRectangle (area.translated (2.0f, 2.0f), 8.0f);
    g.setColour (role (&Theme::surfaceElevated));
    g.fillRoundedRectangle (area, 8.0f);
    g.setColour (role (&Theme::border));
    g.drawRoundedRectangle (area, 8.0f, 1.0f);
}

void ModernLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
bool isHighlighted, bool isTicked, bool, const juce::String& text,
const juce::String& shortcutKeyText, const juce::Drawable*, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        // A separator is a single line inset 16 pixels at each end, with its width clamped at
        // zero.
        g.setColour (role (&Theme::border));
        const auto y = static_cast<float> (area.getY() + area.getHeight() / 2);
        const auto x = static_cast<float> (area.getX() + 16);
        g.drawLine (x, y, x + static_cast<float> (juce::jmax (0, area.getWidth() - 32)), y);
        return;
    }

    const auto fill = role (&Theme::accent);

    // Inactive items get no highlight fill even when highlighted, so their ink is checked against
    // the panel background instead of the accent.
    if (isActive && isHighlighted)
    {
        g.setColour (fill);
        g.fillRoundedRectangle (shrunk (area.toFloat(), 4.0f), 4.0f);
    }

    juce::Colour ink;
    // Highlight takes priority over a caller's textColour. The text-on-accent colour, or the
    // fallback when no manager is set, is lifted to 4.5:1 against whatever lies behind it.
    if (isHighlighted)
        ink = ColourContrast::ensure (getThemeColour ([] (const Theme& t)
                                      {
            return t.textOnAccent;
        },
                                      Colors::textPrimary),
        { isActive ? fill : role (&Theme::panelBackground) }, ColourContrast::text);
    else if (textColour != nullptr)
        ink = *textColour;
    else
        ink = role (isActive ? &Theme::textPrimary : &Theme::textTertiary);

    g.setColour (ink);

    // A ticked item (the current view) shows its tick in the left margin.
    if (isTicked)
    {
        // A 10 by 10 box sits 4 pixels from the left and is centred vertically, so an item 24 high
        // places it at y 7 within the item.
        const auto box = juce::Rectangle<float> (4.0f, static_cast<float> (area.getHeight()) * 0.5f - 5.0f, 10.0f, 10.0f)
                         .translated (static_cast<float> (area.getX()), static_cast<float> (area.getY()));
        juce::Path tick;
        tick.startNewSubPath (box.getX(), box.getCentreY());
        tick.lineTo (box.getX() + 3.5f, box.getBottom());
        tick.lineTo (box.getRight(), box.getY());
        g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // The item text and the shortcut share one area inset 16 on each side; the text is aligned
    // left and the shortcut right.
    const juce::Rectangle<int> textArea (area.getX() + 16, area.getY(), juce::jmax (0, area.getWidth() - 32), area.getHeight());
    g.setFont (Typography::body());
    g.drawText (text, textArea, juce::Justification::centredLeft, true);

    if (shortcutKeyText.isNotEmpty())
    {
        // Shortcuts use secondary text, except when highlighted, when they take the same readable
        // ink as the label.
        g.setColour (isHighlighted ? ink : role (&Theme::textSecondary));
        g.setFont (Typography::bodySmall());
        g.drawText (shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }
}

juce::Font ModernLookAndFeel::getPopupMenuFont() { return Typography::body(); }

void ModernLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int width, int height, bool, juce::MenuBarComponent&)
{
    g.fillAll (role (&Theme::headerBackground));
    g.setColour (role (&Theme::border));
    // A 1-pixel line along the bottom row separates the bar from what lies below it.
    g.fillRect (0, height - 1, width, 1);
}

juce::Font ModernLookAndFeel::getMenuBarFont (juce::MenuBarComponent&, int, const juce::String&) { return Typography::body(); }

void ModernLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int, const juce::String& itemText,
bool isMouseOverItem, bool isMenuOpen, bool, juce::MenuBarComponent& menuBar)
{
    const auto background = role (&Theme::headerBackground);
    auto ink = role (&Theme::textPrimary);

    // Open or hovered items get an accent pill and text lifted to contrast with it. A disabled bar
    // lifts tertiary text against the header background, and otherwise primary text is used as it
    // is.
    if (isMenuOpen || isMouseOverItem)
    {
        const auto fill = role (&Theme::accent);
        g.setColour (fill);
        g.fillRoundedRectangle (shrunk (juce::Rectangle<int> (width, height).toFloat(), 2.0f), 4.0f);
        ink = ColourContrast::ensure (role (&Theme::textOnAccent), { fill }, ColourContrast::text);
    }
    else if (! menuBar.isEnabled())
    {
        ink = ColourContrast::ensure (role (&Theme::textTertiary), { background }, ColourContrast::text);
    }

    g.setColour (ink);
    g.setFont (getMenuBarFont (menuBar, 0, itemText));
    // The item text is kept to a single line within the item's width.
    g.drawFittedText (itemText, 0, 0, width, height, juce::Justification::centred, 1);
}

void ModernLookAndFeel::drawLinearSlider (juce::Graphics& g, int xi, int yi, int wi, int hi, float pos, float, float,
juce::Slider::SliderStyle style, juce::Slider&)
{
    const auto x = static_cast<float> (xi), y = static_cast<float> (yi), width = static_cast<float> (wi), height = static_cast<float> (hi);
    // These colours come from the theme when a manager is set, else from the given fallbacks, and
    // are read on every paint.
    const auto track = getThemeColour ([] (const Theme& t)
    {
        return t.sliderTrack;
    },
    Colors::border);
    const auto value = getThemeColour ([] (const Theme& t)
    {
        return t.accent;
    },
    Colors::accent);
    const auto thumb = getThemeColour ([] (const Theme& t)
    {
        return t.sliderThumb;
    },
    Colors::accent);
    const auto outline = getThemeColour ([] (const Theme& t)
    {
        return t.textPrimary;
    },
    Colors::textPrimary);

    juce::Rectangle<float> thumbArea;

    // Only LinearHorizontal takes this path; every other style is drawn vertically.
    if (style == juce::Slider::LinearHorizontal)
    {
        // The track is 40% of the cross size and centred. A height of 20 gives a thickness of 8
        // starting 6 down, and a thumb of diameter 16 centred on pos.
        const auto t = juce::jmax (0.0f, height - 2.0f * (0.3f * height));
        const auto top = y + 0.3f * height;
        g.setColour (track);
        g.fillRoundedRectangle ({ x, top, juce::jmax (0.0f, width), t }, t / 2.0f);
        g.setColour (value);
        // The value fill runs from the left edge to pos, clamped at zero length.
        g.fillRoundedRectangle ({ x, top, juce::jmax (0.0f, pos - x), t }, t / 2.0f);
        const auto d = 0.8f * height;
        thumbArea = juce::Rectangle<float> (d, d).withCentre ({ pos, y + height / 2.0f });
    }
    else
    {
        const auto t = juce::jmax (0.0f, width - 2.0f * (0.3f * width));
        const auto left = x + 0.3f * width;
        g.setColour (track);
        g.fillRoundedRectangle ({ left, y, t, juce::jmax (0.0f, height) }, t / 2.0f);
        g.setColour (value);
        // In the vertical case the fill runs from pos down to the bottom edge.
        g.fillRoundedRectangle ({ left, pos, t, juce::jmax (0.0f, y + height - pos) }, t / 2.0f);
        const auto d = 0.8f * width;
        thumbArea = juce::Rectangle<float> (d, d).withCentre ({ x + width / 2.0f, pos });
    }

    g.setColour (thumb);
    g.fillEllipse (thumbArea);
    g.setColour (outline);
    g.drawEllipse (thumbArea, 2.0f);
}

void ModernLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float proportion,
float startAngle, float endAngle, juce::Slider&)
{
    // Leaves 10 pixels of margin, then takes the largest circle in what is left. The angle is
    // linear in proportion, so 0.5 lands halfway between startAngle and endAngle.
    const auto bounds = shrunk (juce::Rectangle<int> (x, y, width, height).toFloat(), 10.0f);
    const auto radius = juce::jmin (bounds.getWidth(), bounds.getHeight()) / 2.0f;
    const auto centre = bounds.getCentre();
    const auto angle = startAngle + proportion * (endAngle - startAngle);

    g.setColour (role (&Theme::border));
    g.drawEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre), 2.0f);

    juce::Path arc;
    // The value arc follows the circle's outline from startAngle to the current angle.
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, startAngle, angle, true);
    g.setColour (role (&Theme::accent));
    g.strokePath (arc, juce::PathStrokeType (3.0f));

    juce::Path pointer;
    // Before rotation the pointer is a bar 4 wide, running from 0.8 to 0.56 of the radius above
    // the origin. Rotating it about the origin and then moving it to the centre puts it near the
    // rim at the current angle, in the accent colour that is still set.
    pointer.addRectangle (-2.0f, -0.8f * radius, 4.0f, 0.24f * radius);
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (centre));
    g.fillPath (pointer);
}

void ModernLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto bounds = button.getLocalBounds().toFloat();
    const auto height = bounds.getHeight();
    // The box side is 0.8 of the height, capped at 20, so a button 30 high gets 20 and one 20 high
    // gets 16.
    const auto s = juce::jmin (0.8f * height, 20.0f);
    const juce::Rectangle<float> box (8.0f, bounds.getY() + height / 2.0f - s / 2.0f, s, s);
    const auto on = button.getToggleState();
    // A switch that cannot be used looks it: a faded box and secondary text.
    const auto boxAlpha = button.isEnabled() ? 1.0f : 0.45f;

    g.setColour ((on ? role (&Theme::accent) : role (&Theme::surface)).withMultipliedAlpha (boxAlpha));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour ((on ? role (&Theme::accent) : role (&Theme::border)).withMultipliedAlpha (boxAlpha));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    if (on)
    {
        // The tick sits inside a 20% inset on every side of the box.
        const auto p = 0.2f * s;
        const auto inner = juce::jmax (0.0f, s - 2.0f * p);
        const auto ix = 8.0f + p, iy = box.getY() + p;
        juce::Path tick;
        tick.startNewSubPath (ix, iy + inner / 2.0f);
        tick.lineTo (ix + inner / 2.0f, iy + 0.8f * inner);
        tick.lineTo (ix + inner, iy);
        g.setColour (getThemeColour ([] (const Theme& t)
        {
            return t.textOnAccent;
        },
        Colors::textPrimary));
        g.strokePath (tick, juce::PathStrokeType (2.0f));
    }

    // The text begins 8 pixels after the box, which itself starts 8 in, hence s plus 16.
    const auto textX = s + 16.0f + bounds.getX();
    g.setFont (Typography::body());
    g.setColour (role (button.isEnabled() ? &Theme::textPrimary : &Theme::textTertiary));
    g.drawText (button.getButtonText(), juce::Rectangle<float> (textX, bounds.getY(), juce::jmax (0.0f, bounds.getRight() - textX), height),
    juce::Justification::centredLeft, true);
}

void ModernLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool)
{
    const auto area = button.getActiveArea().toFloat();
    const auto front = button.isFrontTab();

    // The front tab is filled with accent and a hovered back tab with surface; other tabs get no
    // fill.
    if (front)
    {
        g.setColour (role (&Theme::accent));
        g.fillRoundedRectangle (area, 4.0f);
    }
    else if (isMouseOver)
    {
        g.setColour (role (&Theme::surface));
        g.fillRoundedRectangle (area, 4.0f);
    }

    g.setColour (front ? role (&Theme::textPrimary) : role (&Theme::textSecondary));
    g.setFont (Typography::body());
    g.drawText (button.getButtonText(), area, juce::Justification::centred, true);
}

void ModernLookAndFeel::drawGroupComponentOutline (juce::Graphics& g, int width, int height, const juce::String& text,
const juce::Justification& position, juce::GroupComponent&)
{
    const auto font = Typography::heading3();
    const auto h = font.getHeight();
    // The title box is the width of the heading3 text plus 8 pixels, and one line high.
    const auto w = font.getStringWidthFloat (text) + 8.0f;
    const auto fw = static_cast<float> (width), fh = static_cast<float> (height);

    auto titleY = 0.0f;
    // Vertical centring is checked before bottom, and anything else puts the title at the top.
    // Only the right flag moves it across; every other case starts at the left edge.
    if (position.testFlags (juce::Justification::verticallyCentred))
        titleY = (fh - h) / 2.0f;
    else if (position.testFlags (juce::Justification::bottom))
        titleY = fh - h;

    const auto titleX = position.testFlags (juce::Justification::right) ? fw - w : 0.0f;

    // The group box starts 3 pixels down, so a title at the top overlaps its outline.
    const juce::Rectangle<float> box (0.0f, 3.0f, fw, fh - 3.0f);
    g.setColour (role (&Theme::surface));
    g.fillRoundedRectangle (box, 8.0f);
    g.setColour (role (&Theme::border));
    g.drawRoundedRectangle (box, 8.0f, 1.0f);

    const juce::Rectangle<float> title (titleX, titleY, w, h);
    // The title rectangle is filled with the background role to hide the outline beneath the text.
    g.setColour (role (&Theme::background));
    g.fillRect (title);
    g.setColour (role (&Theme::textSecondary));
    g.setFont (font);
    g.drawText (text, title, juce::Justification::centred, true);
}
} // namespace Corvane
