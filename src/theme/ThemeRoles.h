#pragma once

// The 44 colour roles of a theme, in file order, with their values in the built-in palettes:
// X (role, Default Dark, Light, Dark, Forest)
// clang-format off
#define CORVANE_THEME_ROLES(X)                                                          \
    X (background,       0xff374a1f, 0xffffffff, 0xff1e1e1e, 0xff374a1f)               \
    X (surface,          0xff18210c, 0xfff8f8f8, 0xff2d2d2d, 0xff18210c)               \
    X (surfaceElevated,  0xff374a1f, 0xffffffff, 0xff3c3c3c, 0xff374a1f)               \
    X (panelBackground,  0xff18210c, 0xfff0f0f0, 0xff252525, 0xff18210c)               \
    X (cardBackground,   0xff374a1f, 0xffffffff, 0xff2d2d2d, 0xff374a1f)               \
    X (headerBackground, 0xff18210c, 0xffe8e8e8, 0xff1e1e1e, 0xff18210c)               \
    X (textPrimary,      0xffffffff, 0xff000000, 0xffffffff, 0xffffffff)               \
    X (textSecondary,    0xffcccccc, 0xff333333, 0xffcccccc, 0xffcccccc)               \
    X (textTertiary,     0xff999999, 0xff666666, 0xff999999, 0xff999999)               \
    X (textOnAccent,     0xff000000, 0xffffffff, 0xffffffff, 0xffffffff)               \
    X (accent,           0xfffda921, 0xff1e90ff, 0xff0078d4, 0xff8b4513)               \
    X (accentHover,      0xfffc6621, 0xff6495ed, 0xff106ebe, 0xffa0522d)               \
    X (accentPressed,    0xffa4301e, 0xff4169e1, 0xff005a9e, 0xff654321)               \
    X (secondaryButton,  0xff374a1f, 0xffe0e0e0, 0xff404040, 0xff374a1f)               \
    X (dangerButton,     0xffa4301e, 0xffdc143c, 0xffe74856, 0xff654321)               \
    X (neutralButton,    0xff18210c, 0xfff5f5f5, 0xff2d2d2d, 0xff18210c)               \
    X (success,          0xfffda921, 0xff228b22, 0xff16c60c, 0xff8b4513)               \
    X (warning,          0xfffc6621, 0xffffa500, 0xffff9500, 0xffa0522d)               \
    X (error,            0xffa4301e, 0xffdc143c, 0xffe74856, 0xff654321)               \
    X (info,             0xfffda921, 0xff1e90ff, 0xff0078d4, 0xff8b4513)               \
    X (border,           0xff374a1f, 0xffcccccc, 0xff404040, 0xff374a1f)               \
    X (borderFocus,      0xfffda921, 0xff1e90ff, 0xff0078d4, 0xff8b4513)               \
    X (borderSubtle,     0xff18210c, 0xffe0e0e0, 0xff2d2d2d, 0xff18210c)               \
    X (borderStrong,     0xfffc6621, 0xff999999, 0xff606060, 0xffa0522d)               \
    X (sliderTrack,      0xff374a1f, 0xffdddddd, 0xff404040, 0xff374a1f)               \
    X (sliderThumb,      0xfffda921, 0xff1e90ff, 0xff0078d4, 0xff8b4513)               \
    X (sliderFill,       0xfffc6621, 0xff6495ed, 0xff106ebe, 0xffa0522d)               \
    X (listBackground,   0xff18210c, 0xffffffff, 0xff1e1e1e, 0xff18210c)               \
    X (listRowEven,      0xff18210c, 0xffffffff, 0xff1e1e1e, 0xff18210c)               \
    X (listRowOdd,       0xff374a1f, 0xfff8f8f8, 0xff252525, 0xff374a1f)               \
    X (listSelection,    0xfffda921, 0xff0078d4, 0xff0078d4, 0xff8b4513)               \
    X (tabActive,        0xfffda921, 0xff1e90ff, 0xff0078d4, 0xff8b4513)               \
    X (tabInactive,      0xff374a1f, 0xffe0e0e0, 0xff404040, 0xff374a1f)               \
    X (tabHover,         0xfffc6621, 0xff6495ed, 0xff106ebe, 0xffa0522d)               \
    X (scrollbar,        0xff374a1f, 0xffcccccc, 0xff404040, 0xff374a1f)               \
    X (tooltip,          0xff18210c, 0xfffffde7, 0xff2d2d2d, 0xff18210c)               \
    X (modalOverlay,     0x80000000, 0x80000000, 0x80000000, 0x80000000)               \
    X (shadow,           0x40000000, 0x40000000, 0x40000000, 0x40000000)               \
    X (glow,             0x60fda921, 0x600078d4, 0x600078d4, 0x608b4513)               \
    X (highlight,        0x30fda921, 0x300078d4, 0x300078d4, 0x308b4513)               \
    X (midiActive,       0xfffda921, 0xff228b22, 0xff16c60c, 0xff8b4513)               \
    X (midiInactive,     0xff374a1f, 0xffcccccc, 0xff404040, 0xff374a1f)               \
    X (routingEnabled,   0xfffc6621, 0xff1e90ff, 0xff0078d4, 0xffa0522d)               \
    X (routingDisabled,  0xff18210c, 0xffe0e0e0, 0xff2d2d2d, 0xff18210c)
// clang-format on
