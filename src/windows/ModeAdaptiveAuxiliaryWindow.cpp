/*
 * Hosts one auxiliary display window that can switch between a Cascade display and a Log display
 * for the same window name. The inner content component builds both displays at once, stacks them
 * over the same bounds and makes only the current mode's display visible, passing each incoming
 * MIDI event to that one alone. The outer window owns the content through a unique_ptr, keeps the
 * sorted set of devices routed to it and the current mode, and forwards mode changes, messages and
 * routing changes to the content. Routing changes also update the Log display's own device list
 * and the hint both displays show while empty.
 */
#include "windows/ModeAdaptiveAuxiliaryWindow.h"

namespace Corvane
{
//==============================================================================
ModeAdaptiveAuxiliaryWindow::ContentComponent::ContentComponent (SavedAppearanceSettingsManager& sm, MidiLogger& l,
const juce::String& name, ViewMode mode)
    : settingsManager (sm)
    , logger (l)
    , windowName (name)
    , viewMode (mode)
{
    // Both displays live as long as the content, so a mode switch only changes which one is
    // visible; they share the settings manager and the logger.
    cascadeDisplay = std::make_unique<CascadeModeVisualDisplay> (settingsManager, logger);
    logDisplay = std::make_unique<LogModeVisualDisplay> (settingsManager, logger);

    cascadeDisplay->setWindowName (windowName);
    logDisplay->setWindowName (windowName);
    // Only the Log display is told it sits in an auxiliary window.
    logDisplay->setIsAuxiliaryWindow (true);

    // Starts with the no-routes hint, because no device is routed yet.
    showRoutedDevices ({});

    addAndMakeVisible (*cascadeDisplay);
    addAndMakeVisible (*logDisplay);
    updateVisibleDisplay();
}

ModeAdaptiveAuxiliaryWindow::ContentComponent::~ContentComponent()
{
    logDisplay.reset();
    cascadeDisplay.reset();
}

void ModeAdaptiveAuxiliaryWindow::ContentComponent::showRoutedDevices (const std::set<juce::String>& devices)
{
    // An empty window says what it waits for: the devices routed to it, or a route.
    juce::StringArray names;
    // A std::set iterates in sorted order, so routed devices {B, A} show as "Waiting for MIDI from
    // A, B".
    for (const auto& name : devices)
        names.add (name);

    const auto waiting = names.isEmpty() ? "Window " + windowName + " shows the MIDI of the devices routed to it.\n"
                                                                    "Route devices in File > Midi Routing To Display Menu..."
                                         : "Waiting for MIDI from " + names.joinIntoString (", ");
    cascadeDisplay->setEmptyText (waiting);
    logDisplay->setEmptyText (waiting);
}

void ModeAdaptiveAuxiliaryWindow::ContentComponent::resized()
{
    // Both fill the content; only one is visible.
    cascadeDisplay->setBounds (getLocalBounds());
    logDisplay->setBounds (getLocalBounds());
}

void ModeAdaptiveAuxiliaryWindow::ContentComponent::setViewMode (ViewMode mode)
{
    // Returns early when the mode is unchanged, so the displays are left alone.
    if (mode == viewMode)
        return;

    viewMode = mode;
    updateVisibleDisplay();
}

void ModeAdaptiveAuxiliaryWindow::ContentComponent::updateVisibleDisplay()
{
    cascadeDisplay->setVisible (viewMode == ViewMode::Cascade);
    logDisplay->setVisible (viewMode == ViewMode::Log);
}

void ModeAdaptiveAuxiliaryWindow::ContentComponent::addMessage (const MidiEvent& event)
{
    // Each event goes only to the visible display; the hidden one receives nothing.
    if (viewMode == ViewMode::Log)
        logDisplay->addMessage (event);
    else
        cascadeDisplay->addMessage (event);
}

void ModeAdaptiveAuxiliaryWindow::ContentComponent::addMessageWithoutLogProcessing (const MidiEvent& event)
{
    if (viewMode == ViewMode::Log)
        logDisplay->addMessageWithoutLogProcessing (event);
    else
        cascadeDisplay->addMessageWithoutLogProcessing (event);
}

//==============================================================================
ModeAdaptiveAuxiliaryWindow::ModeAdaptiveAuxiliaryWindow (SavedAppearanceSettingsManager& sm, MidiLogger& l, const juce::String& name,
ViewMode mode)
    : juce::DocumentWindow (name, juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
    juce::DocumentWindow::allButtons, true)
    , settingsManager (sm)
    , logger (l)
    , windowName (name)
    , viewMode (mode)
{
    lookAndFeel = std::make_unique<ModernLookAndFeel>();
    setLookAndFeel (lookAndFeel.get());

    setUsingNativeTitleBar (true);
    setResizable (true, true);

    const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    setResizeLimits (400, 300, primary != nullptr ? primary->userArea.getWidth() : 1920, primary != nullptr ? primary->userArea.getHeight() : 1080);
    centreWithSize (800, 600);

    createContentComponent();
    setVisible (true);
}

ModeAdaptiveAuxiliaryWindow::~ModeAdaptiveAuxiliaryWindow()
{
    if (content != nullptr)
    {
        // Stops the displays' work before the window and its content are torn down.
        content->getCascadeDisplay()->setActive (false);
        content->getLogDisplay()->stopLoadingLog();
    }

    setLookAndFeel (nullptr);

    // The window owns its content: the framework window lets go of it without deleting it.
    clearContentComponent();
    content.reset();
    lookAndFeel.reset();
}

void ModeAdaptiveAuxiliaryWindow::createContentComponent()
{
    auto fresh = std::make_unique<ContentComponent> (settingsManager, logger, windowName, viewMode);
    // The false argument keeps the window from resizing itself to follow the content; the content
    // unique_ptr keeps ownership.
    setContentNonOwned (fresh.get(), false);
    content = std::move (fresh);
}

void ModeAdaptiveAuxiliaryWindow::closeButtonPressed()
{
    // Only hides the window; the object, its content and its routed devices stay as they were.
    setVisible (false);
}

void ModeAdaptiveAuxiliaryWindow::setViewMode (ViewMode mode)
{
    if (mode == viewMode)
        return;

    viewMode = mode;

    if (content != nullptr && content->getViewMode() != mode)
        content->setViewMode (mode);

    // On entering Log mode, the first routed device in sorted order becomes the Log display's
    // current device.
    if (mode == ViewMode::Log && ! routedDevices.empty() && content != nullptr)
        content->getLogDisplay()->setCurrentDevice (*routedDevices.begin());
}

void ModeAdaptiveAuxiliaryWindow::addMessage (const MidiEvent& event)
{
    if (content != nullptr)
        content->addMessage (event);
}

void ModeAdaptiveAuxiliaryWindow::addMessageWithoutLogProcessing (const MidiEvent& event)
{
    if (content != nullptr)
        content->addMessageWithoutLogProcessing (event);
}

void ModeAdaptiveAuxiliaryWindow::addRoutedDevice (const juce::String& deviceName)
{
    if (content == nullptr)
        return;

    auto* list = content->getLogDisplay();
    list->addRoutedDevice (deviceName);

    // The first device routed to the window becomes current, while later ones are only added.
    if (routedDevices.empty())
        list->setCurrentDevice (deviceName);

    // Inserting a device that is already in the set leaves the set unchanged.
    routedDevices.insert (deviceName);
    content->showRoutedDevices (routedDevices);
}

void ModeAdaptiveAuxiliaryWindow::removeRoutedDevice (const juce::String& deviceName)
{
    if (content == nullptr)
        return;

    auto* list = content->getLogDisplay();
    const auto current = list->getCurrentDevice();
    list->removeRoutedDevice (deviceName);

    // If the current device is removed, the first other routed device in sorted order takes its
    // place; with none left, the current device isn't set here.
    if (current == deviceName)
    {
        for (const auto& other : routedDevices)
        {
            if (other != deviceName)
            {
                list->setCurrentDevice (other);
                break;
            }
        }
    }

    routedDevices.erase (deviceName);
    content->showRoutedDevices (routedDevices);
}

bool ModeAdaptiveAuxiliaryWindow::isDeviceRouted (const juce::String& deviceName) const
{
    // In Log mode, the Log display's own record gives the answer; in Cascade mode, the window's
    // set does.
    if (viewMode == ViewMode::Log && content != nullptr)
        return content->getLogDisplay()->isDeviceRouted (deviceName);

    return routedDevices.count (deviceName) > 0;
}

void ModeAdaptiveAuxiliaryWindow::updateVisibleDisplay()
{
    if (content != nullptr && content->getViewMode() != viewMode)
        content->setViewMode (viewMode);
}

LogModeVisualDisplay* ModeAdaptiveAuxiliaryWindow::getLogModeDisplay() const
{
    return content != nullptr ? content->getLogDisplay() : nullptr;
}

CascadeModeVisualDisplay* ModeAdaptiveAuxiliaryWindow::getCascadeDisplay() const
{
    return content != nullptr ? content->getCascadeDisplay() : nullptr;
}

void ModeAdaptiveAuxiliaryWindow::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Changes to the appearance settings only repaint the content.
    if (source == &settingsManager && content != nullptr)
        content->repaint();
}
} // namespace Corvane
