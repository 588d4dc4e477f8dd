#pragma once

#include "services/MidiLogger.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane
{
/** The bar along the top of a log view: one toggle per kind of message (all on at first), a
    "Fold Repeats" toggle (off), and how many rows the filters hide. It only holds the choice;
    the view acts on it. Message thread only. */
class LogFilterBar final : public juce::Component
{
public:
    using Kind = MidiLogger::LineKind;

    LogFilterBar();

    bool isShown (Kind kind) const noexcept { return shown[static_cast<size_t> (kind)]; }
    bool isFolding() const noexcept { return foldToggle.getToggleState(); }
    /** True when every kind is shown and nothing is folded: the view shows its lines as they are. */
    bool showsEverything() const noexcept;

    void setHiddenCount (int hiddenRows);
    /** What the bar says about hidden rows: "500 hidden", or nothing when none are. */
    juce::String getHiddenText() const { return hiddenLabel.getText(); }

    /** The choice as text for the settings file ("hide=Clock,Realtime;fold=1"), and back;
        unknown names are ignored. Setting it tells onChange. */
    juce::String getState() const;
    void setState (const juce::String& state);

    /** The state of a fresh bar: everything shown, nothing folded. */
    static constexpr const char* defaultState = "hide=;fold=0";

    /** Runs when a toggle changes. */
    std::function<void()> onChange;

    void resized() override;
    void paint (juce::Graphics& g) override;

    /** One row of toggles, or two when the width is too small for one. */
    int getHeightForWidth (int width);

private:
    int layOut (int width, bool apply);

    juce::OwnedArray<juce::ToggleButton> kindToggles;
    juce::ToggleButton foldToggle { "Fold Repeats" };
    juce::Label hiddenLabel;
    std::array<bool, MidiLogger::numLineKinds> shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogFilterBar)
};
} // namespace Corvane
