#include "app/CorvaneApplication.h"

#include "app/MainComponent.h"

#include <iostream>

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

    // The frame and its menu bar draw in the content's theme.
    setLookAndFeel (&content->getLookAndFeel());

#if ! JUCE_MAC
    // No global menu bar on this platform: the window carries the menus itself.
    setMenuBar (&content->getMenuModel());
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
    // The menu bar listens to the model, which the content owns: detach it first.
    setMenuBar (nullptr);
    setLookAndFeel (nullptr); // owned by the content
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

juce::String CorvaneApplication::checkDisplay()
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        const auto name = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
        return name.isEmpty() ? "no display: DISPLAY is not set"
                              : "cannot open the display " + name.quoted();
    }

    return {};
}

void CorvaneApplication::failAtStart (const juce::String& message, int exitCode)
{
    std::cerr << message << std::endl;
    setApplicationReturnValue (exitCode);
    quit();
}

void CorvaneApplication::initialise (const juce::String&)
{
    // First: a quit signal from here on (or one that came while the program was starting)
    // shuts down the normal way, says so and ends with 128 + the signal's number.
    signalWatcher = std::make_unique<QuitSignalWatcher> ([this] (int signalNumber)
    {
        std::cerr << "Corvane: interrupted by signal " << signalNumber << "; closing every file and quitting" << std::endl;
        setApplicationReturnValue (128 + signalNumber);
        quit();
    });
    if (QuitSignalWatcher::pendingSignal() != 0)
        return;

    if (const auto problem = checkDisplay(); problem.isNotEmpty())
        return failAtStart ("Corvane: " + problem + ". Corvane needs a graphical display.", 1);

    const auto folder = AppDataFolder::get();
    folderLock = std::make_unique<AppDataFolder::Lock> (folder);
    if (! folderLock->isHeld())
        return failAtStart ("Corvane: " + folderLock->getProblem() + ". Only one Corvane program (the app or corvane-replay) may use "
                            + folder.getFullPathName() + " at a time; close the other one, or make the lock file a regular file Corvane can open.",
        1);

    mainWindow = std::make_unique<MainWindow> (getApplicationName());
}

void CorvaneApplication::shutdown()
{
    mainWindow.reset();
    folderLock.reset();
    // Last: a signal during the shutdown above must not cut it short.
    signalWatcher.reset();
}

void CorvaneApplication::systemRequestedQuit()
{
    quit();
}

void CorvaneApplication::anotherInstanceStarted (const juce::String&)
{
    if (mainWindow != nullptr)
    {
        mainWindow->setVisible (true);
        mainWindow->toFront (true);
    }
}
} // namespace Corvane
