#pragma once

#include "theme/ThemeManager.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

namespace Corvane
{
/** Corvane's look: flat, rounded controls coloured from the current theme. Each themed window
    makes its own instance with the theme manager; without one it keeps the built-in palette. */
class ModernLookAndFeel final : public juce::LookAndFeel_V4
    , public juce::ChangeListener
{
public:
    /** The built-in palette: the "Default Dark" value of every theme role. */
    struct Colors
    {
#define CORVANE_BUILT_IN_COLOUR(role, defaultDark, light, dark, forest) \
    static inline const juce::Colour role { static_cast<juce::uint32> (defaultDark) };
        CORVANE_THEME_ROLES (CORVANE_BUILT_IN_COLOUR)
#undef CORVANE_BUILT_IN_COLOUR
    };

    struct Typography
    {
        static juce::Font heading1();
        static juce::Font heading2();
        static juce::Font heading3();
        static juce::Font body();
        static juce::Font bodySmall();
        static juce::Font caption();
        static juce::Font mono();
    };

    /** Own colour identifier: the background of Corvane's panels. */
    static constexpr int panelBackgroundColourId = 0x2002000;

    ModernLookAndFeel();
    explicit ModernLookAndFeel (ThemeManager* themeManager);
    ~ModernLookAndFeel() override;

    void setThemeManager (ThemeManager* newManager);
    ThemeManager* getThemeManager() const noexcept { return themeManager; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void setupDefaultColors();
    void updateColorsFromTheme();

    /** The selected role of the current theme, or the fallback without a theme manager. */
    juce::Colour getThemeColour (const std::function<juce::Colour (const Theme&)>& selector, juce::Colour fallback) const;

    /** A role of the theme the component is drawn in: its look-and-feel's current theme, or the
        built-in palette when it is not drawn by a ModernLookAndFeel. */
    static juce::Colour roleOf (const juce::Component& component, juce::Colour Theme::*member);

    void applyToColourSelector (juce::ColourSelector& selector);

    /** A panel's colour selector: colour at the top, sliders and colour space (and alpha when
        asked), edge gap 4, colour-space gap 7, titled for screen readers and the replay tool,
        in the panel's theme when the panel draws with a ModernLookAndFeel. */
    static std::unique_ptr<juce::ColourSelector> createColourSelector (juce::Component& panel, bool withAlpha, const juce::String& title);
    /** Gives the colour selectors under the component this theme's colours, and recolours the
        text already in the text editors drawn by this look-and-feel. */
    void refreshColourSelectorsInComponent (juce::Component* component);

    void drawCard (juce::Graphics& g, juce::Rectangle<int> bounds, bool elevated, float cornerRadius);
    void drawSeparator (juce::Graphics& g, juce::Rectangle<int> bounds, bool vertical);

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getLabelFont (juce::Label&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
    bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
    int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
    bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
    const juce::String& shortcutKeyText, const juce::Drawable* icon,
    const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar, juce::MenuBarComponent&) override;
    juce::Font getMenuBarFont (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
    bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar, juce::MenuBarComponent&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
    float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
    float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
    bool shouldDrawButtonAsDown) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawGroupComponentOutline (juce::Graphics&, int width, int height, const juce::String& text,
    const juce::Justification&, juce::GroupComponent&) override;

private:
    /** The role of the current theme, or its built-in value without a theme manager. */
    juce::Colour role (juce::Colour Theme::*member) const;

    ThemeManager* themeManager = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModernLookAndFeel)
};
} // namespace Corvane
