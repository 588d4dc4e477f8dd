#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane
{
/** Closes or reopens one auxiliary window; its colour glides between the two states. */
class WindowRemoveButton final : public juce::TextButton
    , private juce::Timer
{
public:
    class ButtonLookAndFeel final : public juce::LookAndFeel_V4
    {
    public:
        ButtonLookAndFeel();
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
        void setButtonFont (const juce::Font& newFont) { font = newFont; }

    private:
        juce::Font font;
    };

    WindowRemoveButton (const juce::String& windowName, bool windowOpen);
    ~WindowRemoveButton() override;

    void toggleStateWithAnimation();
    bool isWindowOpen() const noexcept { return windowOpen; }
    bool isAnimating() const noexcept { return isTimerRunning(); }

    const juce::String windowName;

private:
    void updateButtonColors();
    void timerCallback() override;

    ButtonLookAndFeel buttonLookAndFeel;
    bool windowOpen;

    // The colour animation: ten ticks at 60 Hz from the colour the button had.
    juce::Colour startColor, targetColor;
    float progress = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowRemoveButton)
};
} // namespace Corvane
