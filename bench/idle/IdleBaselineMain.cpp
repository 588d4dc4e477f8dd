// corvane_idle_baseline: one empty JUCE window and nothing else. What it costs when idle is the
// framework's own floor on this display, the baseline for Corvane's idle figure (idle-cpu.sh).

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class BaselineWindow final : public juce::DocumentWindow
{
public:
    BaselineWindow()
        : juce::DocumentWindow ("Idle Baseline", juce::Colours::black, juce::DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar (true);
        setResizable (true, false);
        centreWithSize (1280, 800);
        setVisible (true);
    }

    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
};

class IdleBaselineApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "corvane_idle_baseline"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override { window = std::make_unique<BaselineWindow>(); }
    void shutdown() override { window.reset(); }

private:
    std::unique_ptr<BaselineWindow> window;
};
} // namespace

START_JUCE_APPLICATION (IdleBaselineApplication)
