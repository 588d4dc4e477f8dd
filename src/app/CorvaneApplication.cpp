#include "app/CorvaneApplication.h"

#include "app/MainComponent.h"

namespace Corvane
{
CorvaneApplication::MainWindow::MainWindow (const juce::String& name, std::unique_ptr<MidiDeviceList> devices)
    : juce::DocumentWindow (name,
    juce::Desktop::getInstance().getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
    juce::DocumentWindow::allButtons,
    true)
{
    setUsingNativeTitleBar (true);

    auto* content = new MainComponent (std::move (devices));
    setContentOwned (content, true);

#if ! JUCE_MAC
    // No global menu bar on this platform: the window carries the menus itself.
    setMenuBar (content);
#endif

    setResizable (true, true);

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto area = display != nullptr ? display->userArea : juce::Rectangle<int> (0, 0, 1280, 800);

    setResizeLimits (600, 400, juce::jmax (600, area.getWidth()), juce::jmax (400, area.getHeight()));
    centreWithSize (area.getWidth(), area.getHeight());
    setVisible (true);
}

CorvaneApplication::MainWindow::~MainWindow()
{
    // The menu bar listens to the model, which is the content: detach it first.
    setMenuBar (nullptr);
    clearContentComponent();
}

void CorvaneApplication::MainWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}

MainComponent& CorvaneApplication::MainWindow::getMainComponent() const
{
    auto* content = dynamic_cast<MainComponent*> (getContentComponent());
    jassert (content != nullptr);
    return *content;
}

void CorvaneApplication::initialise (const juce::String&)
{
    mainWindow = std::make_unique<MainWindow> (getApplicationName());
}

void CorvaneApplication::shutdown()
{
    mainWindow.reset();
}

void CorvaneApplication::systemRequestedQuit()
{
    quit();
}

void CorvaneApplication::anotherInstanceStarted (const juce::String&)
{
}
} // namespace Corvane
