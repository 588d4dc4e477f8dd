#pragma once

#include "theme/ThemeRoles.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace Corvane
{
/** A colour theme: a name and 44 colour roles. A default-constructed theme is "Default Dark". */
struct Theme final
{
    Theme();

    static Theme createLight();
    static Theme createDark();
    static Theme createForest();
    /** "Dark" or "Light" colours by the desktop's dark mode at this moment, named "System". */
    static Theme createSystem();

    /** The built-in theme of that name ("Light", "Dark", "Forest", "System", "Default Dark"),
        or nothing. */
    static std::optional<Theme> createBuiltIn (const juce::String& name);

    /** A "Theme" element: the name, then one attribute per role in role order. */
    std::unique_ptr<juce::XmlElement> toXml() const;

    /** Reads any element leniently: a missing name is "Unnamed Theme", a missing colour takes its
        "Default Dark" value, and values are read as juce::Colour::fromString reads them. */
    static Theme fromXml (const juce::XmlElement& xml);

    static constexpr int numRoles = 44;

    /** Role names in file order. */
    static const juce::StringArray& getRoleNames();

    juce::String name;

#define CORVANE_THEME_MEMBER(role, defaultDark, light, dark, forest) juce::Colour role;
    CORVANE_THEME_ROLES (CORVANE_THEME_MEMBER)
#undef CORVANE_THEME_MEMBER
};
} // namespace Corvane
