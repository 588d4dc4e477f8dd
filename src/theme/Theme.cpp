/*
 * Builds themes from the role table in ThemeRoles.h, so the default constructor, the palette
 * columns, the role names and the XML reading and writing all follow one role list in one order.
 * Each expansion of CORVANE_THEME_ROLES turns every row into a statement for one role. The named
 * constructors each pick one column of the table, and createBuiltIn maps a name to one of them.
 * fromXml starts from the Default Dark theme and overwrites only the roles whose attributes are
 * present.
 */
#include "theme/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane
{
namespace
{
// The enumerators are used as column indices into each role's four values, so their order must
// match X (role, Default Dark, Light, Dark, Forest).
enum Palette
{
    defaultDarkPalette,
    lightPalette,
    darkPalette,
    forestPalette
};

/** Every role of one column of the palette table. */
Theme paletteTheme (Palette palette, const char* name)
{
    Theme t;
    t.name = name;
// Each role gets a four-entry array indexed by palette: background under lightPalette, index 1,
// takes 0xffffffff.
#define CORVANE_THEME_COLUMN(role, defaultDark, light, dark, forest)        \
    {                                                                       \
        const juce::uint32 column[] = { defaultDark, light, dark, forest }; \
        t.role = juce::Colour (column[palette]);                            \
    }
    CORVANE_THEME_ROLES (CORVANE_THEME_COLUMN)
#undef CORVANE_THEME_COLUMN
    return t;
}
} // namespace

Theme::Theme()
    : name ("Default Dark")
{
#define CORVANE_THEME_DEFAULT(role, defaultDark, light, dark, forest) role = juce::Colour (static_cast<juce::uint32> (defaultDark));
    CORVANE_THEME_ROLES (CORVANE_THEME_DEFAULT)
#undef CORVANE_THEME_DEFAULT
}

Theme Theme::createLight() { return paletteTheme (lightPalette, "Light"); }
Theme Theme::createDark() { return paletteTheme (darkPalette, "Dark"); }
Theme Theme::createForest() { return paletteTheme (forestPalette, "Forest"); }

Theme Theme::createSystem()
{
    // Dark mode is read once here, so the theme does not follow later desktop changes.
    auto t = juce::Desktop::getInstance().isDarkModeActive() ? createDark() : createLight();
    t.name = "System";
    return t;
}

std::optional<Theme> Theme::createBuiltIn (const juce::String& name)
{
    if (name == "Light")
        return createLight();
    if (name == "Dark")
        return createDark();
    if (name == "Forest")
        return createForest();
    if (name == "System")
        return createSystem();
    // The name is compared with the default constructor's name, so this lookup stays in step with
    // it.
    if (name == Theme().name)
        return Theme();
    return std::nullopt;
}

const juce::StringArray& Theme::getRoleNames()
{
    static const juce::StringArray names {
#define CORVANE_THEME_NAME(role, defaultDark, light, dark, forest) #role,
        CORVANE_THEME_ROLES (CORVANE_THEME_NAME)
#undef CORVANE_THEME_NAME
    };
    return names;
}

std::unique_ptr<juce::XmlElement> Theme::toXml() const
{
    auto xml = std::make_unique<juce::XmlElement> ("Theme");
    xml->setAttribute ("name", name);
#define CORVANE_THEME_WRITE(role, defaultDark, light, dark, forest) xml->setAttribute (#role, role.toString());
    CORVANE_THEME_ROLES (CORVANE_THEME_WRITE)
#undef CORVANE_THEME_WRITE
    return xml;
}

Theme Theme::fromXml (const juce::XmlElement& xml)
{
    Theme t;
    t.name = xml.getStringAttribute ("name", "Unnamed Theme");
#define CORVANE_THEME_READ(role, defaultDark, light, dark, forest) \
    if (xml.hasAttribute (#role))                                  \
        t.role = juce::Colour::fromString (xml.getStringAttribute (#role));
    CORVANE_THEME_ROLES (CORVANE_THEME_READ)
#undef CORVANE_THEME_READ
    return t;
}
} // namespace Corvane
