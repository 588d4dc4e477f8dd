#include "theme/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane
{
Theme::Theme()
    : name ("Default Dark")
{
#define CORVANE_THEME_DEFAULT(role, defaultDark, light, dark, forest) role = juce::Colour (static_cast<juce::uint32> (defaultDark));
    CORVANE_THEME_ROLES (CORVANE_THEME_DEFAULT)
#undef CORVANE_THEME_DEFAULT
}

Theme Theme::createLight()
{
    Theme t;
    t.name = "Light";
#define CORVANE_THEME_LIGHT(role, defaultDark, light, dark, forest) t.role = juce::Colour (static_cast<juce::uint32> (light));
    CORVANE_THEME_ROLES (CORVANE_THEME_LIGHT)
#undef CORVANE_THEME_LIGHT
    return t;
}

Theme Theme::createDark()
{
    Theme t;
    t.name = "Dark";
#define CORVANE_THEME_DARK(role, defaultDark, light, dark, forest) t.role = juce::Colour (static_cast<juce::uint32> (dark));
    CORVANE_THEME_ROLES (CORVANE_THEME_DARK)
#undef CORVANE_THEME_DARK
    return t;
}

Theme Theme::createForest()
{
    Theme t;
    t.name = "Forest";
#define CORVANE_THEME_FOREST(role, defaultDark, light, dark, forest) t.role = juce::Colour (static_cast<juce::uint32> (forest));
    CORVANE_THEME_ROLES (CORVANE_THEME_FOREST)
#undef CORVANE_THEME_FOREST
    return t;
}

Theme Theme::createSystem()
{
    auto t = juce::Desktop::getInstance().isDarkModeActive() ? createDark() : createLight();
    t.name = "System";
    return t;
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
