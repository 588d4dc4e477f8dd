/*
 * Builds and runs the routing panel: a grid with a column per display window and a row per MIDI
 * input. updateGrid rebuilds every widget from the window manager's current window names and
 * device list, resized places them and paint draws the lines between them. Clicks arrive in
 * buttonClicked, which turns cell toggles into route and unroute calls, remove buttons into close
 * or reopen calls, and Apply buttons into stored background colours. The main window always sits
 * in column zero and gets a label, sliders and a colour button, but no routing cells and no remove
 * button. A colour selector opens in a call-out box and reports through changeListenerCallback,
 * the same callback that rebuilds the grid when the device list changes.
 */
#include "windows/MidiRoutingToDisplayComponent.h"

#include "devices/MidiDeviceList.h"
#include "theme/FontFactory.h"
#include "theme/ModernLookAndFeel.h"

namespace Corvane
{
namespace
{
// Colour of every grid line that paint draws.
const juce::Colour gridLineColor { 0xff808080 };
} // namespace

//==============================================================================
MidiRoutingToDisplayComponent::MidiRoutingToDisplayComponent (DisplayWindowManager& manager)
    : windowManager (manager)
{
    setSize (600, 400);

    // The panel listens to its own buttons; buttonClicked tells them apart by comparing pointers.
    newWindowButton.addListener (this);
    applyButton.addListener (this);
    applyButton.setName ("Apply Override");
    // The toggle starts from the manager's current override state, and dontSendNotification keeps
    // this from reaching buttonClicked.
    backgroundOverrideToggle.setToggleState (windowManager.isBackgroundColorOverrideEnabled(), juce::dontSendNotification);

    addAndMakeVisible (newWindowButton);
    addAndMakeVisible (backgroundOverrideToggle);
    addAndMakeVisible (applyButton);

    // Inputs that appear or go away get their row without reopening the panel.
    if (auto* devices = windowManager.getDeviceList())
        devices->getChangeBroadcaster().addChangeListener (this);

    // The first grid is built after setSize, so the resized call inside updateGrid has a real size
    // to lay out against.
    updateGrid();
}

MidiRoutingToDisplayComponent::~MidiRoutingToDisplayComponent()
{
    // Set first, so buttonClicked and changeListenerCallback ignore any callback that arrives
    // while the panel is being torn down.
    beingDestroyed = true;

    if (auto* devices = windowManager.getDeviceList())
        devices->getChangeBroadcaster().removeChangeListener (this);

    // Closes any selector still open, which also unregisters this panel as its change listener
    // before the selector is destroyed.
    closeColorSelector();
    newWindowButton.removeListener (this);
    applyButton.removeListener (this);
}

// Prefers the application's device list, so the grid shows the same inputs whose changes that list
// broadcasts; without one, it falls back to every input the system reports.
juce::Array<juce::MidiDeviceInfo> MidiRoutingToDisplayComponent::availableDevices() const
{
    if (auto* devices = windowManager.getDeviceList())
        return devices->getAvailableDevices();

    return juce::MidiInput::getAvailableDevices();
}

juce::Colour MidiRoutingToDisplayComponent::backgroundColorFor (const juce::String& name) const
{
    // Uses the manager's current view mode, so one window can show different colours in Cascade
    // and Log.
    return windowManager.getBackgroundColor (name, windowManager.getViewMode());
}

//==============================================================================
void MidiRoutingToDisplayComponent::updateGrid()
{
    // The whole grid is rebuilt from scratch; clearing an OwnedArray deletes its widgets, so
    // pointers obtained earlier from the finders refer to deleted objects after this.
    deviceLabels.clear();
    windowLabels.clear();
    routingCells.clear();
    colorButtons.clear();
    rgbSliders.clear();
    removeButtons.clear();

    auto names = windowManager.getWindowNames();
    // The main window must be column zero, because resized and the routing loop treat that column
    // specially. For example, names {A, main, B} become {main, A, B}. With an empty list, the main
    // name is still inserted, so the grid always has at least one column.
    if (names[0] != DisplayWindowManager::mainWindowName)
    {
        names.removeString (DisplayWindowManager::mainWindowName);
        names.insert (0, DisplayWindowManager::mainWindowName);
    }

    // Fetched once, so device labels and routing cells come from the same set of devices.
    const auto devices = availableDevices();

    for (const auto& name : names)
    {
        // The label text doubles as a key: resized finds each widget's column by comparing against
        // these texts, so the order of this list fixes the column order.
        auto* label = windowLabels.add (new juce::Label (name, name));
        label->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (label);

        if (name == DisplayWindowManager::mainWindowName)
            continue;

        // Each remove button starts in the open or closed state the manager reports, and
        // buttonClicked reads that state to choose between closing and reopening.
        auto* remove = removeButtons.add (new WindowRemoveButton (name, windowManager.isWindowOpen (name)));
        remove->addListener (this);
        addAndMakeVisible (remove);
    }

    for (const auto& device : devices)
    {
        auto* label = deviceLabels.add (new juce::Label (device.name, device.name));
        label->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (label);
    }

    // Cells are made device by device, but their order in routingCells doesn't matter, because
    // resized places each one by its device name and window name.
    for (const auto& device : devices)
    {
        for (const auto& name : names)
        {
            if (name == DisplayWindowManager::mainWindowName)
                continue; // routing to the main window is not offered

            auto* cell = routingCells.add (new RoutingCell (device.name, name));
            // The initial tick mirrors the manager's routing without notifying, so building the
            // grid doesn't route anything again.
            cell->setToggleState (windowManager.isDeviceRoutedToWindow (device.name, name), juce::dontSendNotification);
            cell->addListener (this);
            addAndMakeVisible (cell);
        }
    }

    for (const auto& name : names)
    {
        // Every window, the main one included, gets sliders seeded with its colour for the current
        // view mode.
        auto* sliders = rgbSliders.add (new RGBSliders (name, backgroundColorFor (name)));
        sliders->redSlider.addListener (this);
        sliders->greenSlider.addListener (this);
        sliders->blueSlider.addListener (this);
        sliders->applyButton.addListener (this);
        addAndMakeVisible (sliders);
    }

    for (const auto& name : names)
    {
        // Colour buttons start from the Cascade colour whatever the view mode is;
        // showBackgroundColors later replaces it with the current mode's colour.
        const auto cascadeColor = windowManager.getBackgroundColor (name, ViewMode::Cascade);
        auto* colorButton = colorButtons.add (new ColorButton (name, cascadeColor));
        // The name is captured by value, because the local names array is gone once updateGrid
        // returns while the button keeps this lambda.
        colorButton->onClick = [this, name]
        {
            showColorSelectorForWindow (name);
        };
        addAndMakeVisible (colorButton);
    }

    // Called directly, because the component's size hasn't changed and the framework wouldn't lay
    // out the new widgets on its own.
    resized();
    repaint();
}

void MidiRoutingToDisplayComponent::resized()
{
    // The grid fills the component inside a 10 px margin, and jmax keeps both sizes at zero or
    // above for tiny components.
    const auto W = juce::jmax (0, getWidth() - 20);
    const auto H = juce::jmax (0, getHeight() - 20);
    const auto top = juce::jmin (H, 30);

    newWindowButton.setBounds (10, 10, W, top);

    // With no inputs or no windows there is nothing to place, and paint draws the hint text
    // instead.
    const auto showGrid = ! deviceLabels.isEmpty() && ! windowLabels.isEmpty();
    backgroundOverrideToggle.setVisible (showGrid);
    applyButton.setVisible (showGrid);

    if (! showGrid)
        return;

    // Each band takes what it wants, capped by the height that is left. For example, a height of
    // 400 gives H 380, headers at y 50 (35 high), the colour band at y 85 (110 high), and device
    // rows from y 195; with 3 devices, each row is (305 − 110) / 3 = 65 px.
    const auto gap = juce::jmin (H - top, 10);
    const auto headerY = 10 + top + gap;
    const auto R1 = H - top - gap;
    const auto headerHeight = juce::jmin (R1, 35);
    const auto colorRowY = headerY + headerHeight;
    const auto R2 = R1 - headerHeight;
    const auto colorRowHeight = juce::jmin (R2, 110);
    const auto rowsY = colorRowY + colorRowHeight;
    // showGrid guarantees that both counts are at least one here, so neither division divides by
    // zero.
    const auto rowHeight = (R2 - colorRowHeight) / deviceLabels.size();
    // This is integer division: a width of 580 with 3 windows gives 193 px columns, and the last
    // pixel of width goes unused.
    const auto colW = W / windowLabels.size();

    // Looks a widget up by label text; -1 means its window or device no longer has a label.
    const auto columnOf = [this] (const juce::String& windowName)
    {
        for (int j = 0; j < windowLabels.size(); ++j)
            if (windowLabels[j]->getText() == windowName)
                return j;
        return -1;
    };

    const auto rowOf = [this] (const juce::String& deviceName)
    {
        for (int k = 0; k < deviceLabels.size(); ++k)
            if (deviceLabels[k]->getText() == deviceName)
                return k;
        return -1;
    };

    for (int j = 0; j < windowLabels.size(); ++j)
    {
        if (j == 0)
        {
            // The main column's header shares its row with the override toggle and the Apply
            // button, which take the last 160 px of that column.
            windowLabels[j]->setBounds (10, headerY, colW - 160, 30);
            backgroundOverrideToggle.setBounds (10 + colW - 160, headerY + 1, 80, 28);
            applyButton.setBounds (10 + colW - 80, headerY + 1, 70, 28);
        }
        else
        {
            // Other headers stop 90 px short of the column's right edge, leaving room for the 80
            // px remove button.
            windowLabels[j]->setBounds (10 + j * colW, headerY, colW - 90, 30);
        }
    }

    for (auto* remove : removeButtons)
        if (const auto j = columnOf (remove->windowName); j > 0)
            remove->setBounds ((j + 1) * colW - 80, headerY + 1, 80, 28);

    for (auto* sliders : rgbSliders)
        if (const auto j = columnOf (sliders->windowName); j >= 0)
            sliders->setBounds (20 + j * colW, colorRowY, colW - 20, 100);

    for (int k = 0; k < deviceLabels.size(); ++k)
        deviceLabels[k]->setBounds (10, rowsY + k * rowHeight, colW, rowHeight);

    for (auto* cell : routingCells)
    {
        const auto j = columnOf (cell->windowName);
        const auto k = rowOf (cell->deviceName);
        // Requiring j > 0 keeps cells out of column zero, and a cell whose window or device has no
        // label keeps its old bounds.
        if (j > 0 && k >= 0)
            cell->setBounds (10 + j * colW, rowsY + k * rowHeight, colW, rowHeight);
    }

    // The sliders are the visible colour control; the colour buttons stay out of sight.
    for (auto* colorButton : colorButtons)
        colorButton->setBounds (colorButtonOffscreen, colorButtonOffscreen, 1, 1);
}

void MidiRoutingToDisplayComponent::paint (juce::Graphics& g)
{
    auto& lf = getLookAndFeel();
    g.fillAll (lf.findColour (juce::ResizableWindow::backgroundColourId));

    const auto W = juce::jmax (0, getWidth() - 20);
    const auto H = juce::jmax (0, getHeight() - 20);

    if (deviceLabels.isEmpty() || windowLabels.isEmpty())
    {
        // An empty grid says what it waits for and where to act.
        g.setColour (lf.findColour (juce::Label::textColourId));
        // FontFactory::make(15.0f) supplies the font for the hint text.
        g.setFont (FontFactory::make (15.0f));
        g.drawFittedText ("No MIDI inputs to route yet.\nConnect a device and enable it in File > Settings...;\n"
                          "each input then gets a row here, and each window made with \"New Window\" a column.",
        juce::Rectangle<int> (10, 60, W, juce::jmax (0, H - 50)), juce::Justification::centredTop, 4);
        return;
    }

    // Line positions come from capping each band to the height that remains, as resized does for
    // the widgets.
    const auto colW = W / windowLabels.size();
    const auto top = juce::jmin (H, 40);
    const auto header = juce::jmin (H - top, 35);
    const auto R = H - top - header;
    const auto color = juce::jmin (R, 110);
    const auto row = (R - color) / deviceLabels.size();

    g.setColour (gridLineColor);

    // Using <= draws one more line than there are columns, which closes the right edge of the last
    // column.
    for (int i = 0; i <= windowLabels.size(); ++i)
    {
        const auto x = static_cast<float> (10 + i * colW);
        g.drawLine (x, 50.0f, x, static_cast<float> (10 + H), 1.0f);
    }

    const auto firstLine = 10 + top + header;
    const auto horizontal = [&] (int y)
    {
        g.drawLine (10.0f, static_cast<float> (y), static_cast<float> (10 + W), static_cast<float> (y), 1.0f);
    };

    horizontal (firstLine);
    horizontal (firstLine + color);

    // Draws one line under each device row, counting down from the bottom of the colour band.
    for (int k = 1; k <= deviceLabels.size(); ++k)
        horizontal (firstLine + color + k * row);
}

//==============================================================================
void MidiRoutingToDisplayComponent::buttonClicked (juce::Button* button)
{
    if (beingDestroyed)
        return;

    if (button == &newWindowButton)
    {
        createNewWindow();
        return;
    }

    if (button == &applyButton)
    {
        windowManager.setBackgroundColorOverride (backgroundOverrideToggle.getToggleState());
        showBackgroundColors();
        return;
    }

    // The cell's toggle state after the click says whether the device should now be routed to its
    // window or unrouted from it.
    if (auto* cell = dynamic_cast<RoutingCell*> (button))
    {
        if (cell->getToggleState())
            windowManager.routeDeviceToWindow (cell->deviceName, cell->windowName);
        else
            windowManager.unrouteDeviceFromWindow (cell->deviceName, cell->windowName);
        return;
    }

    if (auto* remove = dynamic_cast<WindowRemoveButton*> (button))
    {
        // Copied: the button is only looked up again below.
        const auto name = remove->windowName;

        // The button's own open state picks the action, so one button serves as both Remove and
        // Recreate.
        if (remove->isWindowOpen())
            windowManager.closeWindow (name);
        else
            windowManager.reopenWindow (name);

        // Flips the state the button shows to match the window, so the next click does the
        // opposite.
        if (auto* first = findRemoveButton (name))
            first->toggleStateWithAnimation();
        return;
    }

    // Any other button is checked against each window's slider Apply button; a button that matches
    // none does nothing.
    for (auto* sliders : rgbSliders)
    {
        if (button == &sliders->applyButton)
        {
            applyRGBSlidersToWindow (sliders->windowName);
            return;
        }
    }
}

void MidiRoutingToDisplayComponent::sliderValueChanged (juce::Slider*)
{
    // Slider moves take effect only through the "Apply" buttons.
}

void MidiRoutingToDisplayComponent::removeWindow (const juce::String& name)
{
    // The main window can't be closed or reopened from this panel.
    if (name == DisplayWindowManager::mainWindowName)
        return;

    windowManager.closeWindow (name);
    if (auto* remove = findRemoveButton (name))
        remove->toggleStateWithAnimation();
}

void MidiRoutingToDisplayComponent::recreateWindow (const juce::String& name)
{
    if (name == DisplayWindowManager::mainWindowName)
        return;

    windowManager.reopenWindow (name);
    if (auto* remove = findRemoveButton (name))
        remove->toggleStateWithAnimation();
}

void MidiRoutingToDisplayComponent::createNewWindow()
{
    // With every letter taken, "New Window" brings the last one, "Z", to the front.
    auto name = windowManager.getNextFreeWindowName();
    if (name.isEmpty())
        name = "Z";

    // Both are read before createWindow, because everything that follows depends on them.
    const auto override = windowManager.isBackgroundColorOverrideEnabled();
    const auto logMode = windowManager.getViewMode() == ViewMode::Log;

    // A new window's settings record can change what "ALL" rules give the others; their own
    // colours are saved first and put back after.
    const auto saved = override ? DisplayWindowManager::BackgroundColors() : windowManager.saveBackgroundColors();

    // The updateGrid call right after this gives the new window its column, sliders and colour
    // button, which the colour steps below look up by name.
    windowManager.createWindow (name);
    updateGrid();

    if (override)
    {
        // In override mode, the manager recolours every window; in Log mode, the new window's Log
        // display then also gets the main window's Log colour.
        applyBackgroundColorOverride();

        if (logMode)
        {
            if (auto* list = windowManager.getAuxiliaryLogModeDisplay (name))
                list->setBackgroundColor (windowManager.getBackgroundColor (DisplayWindowManager::mainWindowName, ViewMode::Log));
        }
    }
    else
    {
        windowManager.restoreBackgroundColors (saved);

        for (const auto& [windowName, colours] : saved)
        {
            // Each saved pair holds the Cascade colour first and the Log colour second, so Log
            // mode shows the second.
            const auto shown = logMode ? colours.second : colours.first;
            if (auto* sliders = findSliders (windowName))
                sliders->setColor (shown);
            if (auto* colorButton = findColorButton (windowName))
                colorButton->setColor (shown);
        }

        // The new window's sliders were seeded by updateGrid, and applying them stores that colour
        // for the new window in the manager.
        applyRGBSlidersToWindow (name);
    }

    resized();
}

void MidiRoutingToDisplayComponent::applyBackgroundColorOverride()
{
    windowManager.applyBackgroundColorOverride();
    showBackgroundColors();
}

void MidiRoutingToDisplayComponent::applyRGBSlidersToWindow (const juce::String& name)
{
    auto* sliders = findSliders (name);
    // A window without sliders is left untouched.
    if (sliders == nullptr)
        return;

    const auto newColor = sliders->getSliderColor();
    // The sliders, the hidden colour button and the manager all end up holding the same colour.
    sliders->color = newColor;

    if (auto* colorButton = findColorButton (name))
        colorButton->setColor (newColor);

    windowManager.storeBackgroundColor (name, newColor);
}

void MidiRoutingToDisplayComponent::showColorSelectorForWindow (const juce::String& name)
{
    auto* colorButton = findColorButton (name);
    if (colorButton == nullptr)
        return;

    // Only one selector exists at a time: any earlier one is closed before colorSelector is
    // replaced.
    closeColorSelector();

    colorSelector = ModernLookAndFeel::createColourSelector (*this, false, name + " Background");

    colorSelector->setCurrentColour (colorButton->color, juce::sendNotification);
    colorSelector->setSize (300, 400);
    colorSelector->addChangeListener (this);
    // This name is what changeListenerCallback uses to know which window the selector's colour
    // belongs to.
    colorSelectorWindowName = name;

    // The colour buttons are kept out of sight, so the box points at the window's sliders.
    auto target = colorButton->getBounds();
    if (auto* sliders = findSliders (name))
        target = sliders->getBounds();

    // The box shows the selector without owning it; the two unique_ptrs own the box and the
    // selector, and closeColorSelector releases both.
    callOutBox = std::make_unique<juce::CallOutBox> (*colorSelector, target, this);
    // Clicks that dismiss the box are consumed rather than passed to the grid underneath.
    callOutBox->setDismissalMouseClicksAreAlwaysConsumed (true);
    callOutBox->enterModalState (true);
}

void MidiRoutingToDisplayComponent::closeColorSelector()
{
    // The box shows the selector, so it goes first.
    if (callOutBox != nullptr)
    {
        callOutBox->exitModalState (0);
        callOutBox.reset();
    }

    if (colorSelector != nullptr)
    {
        colorSelector->removeChangeListener (this);
        colorSelector.reset();
    }

    // Clearing the name makes changeListenerCallback ignore anything that still arrives from a
    // selector.
    colorSelectorWindowName.clear();
}

void MidiRoutingToDisplayComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (beingDestroyed)
        return;

    // Any change to the device list rebuilds the whole grid.
    if (auto* devices = windowManager.getDeviceList(); devices != nullptr && source == &devices->getChangeBroadcaster())
    {
        updateGrid();
        return;
    }

    // Apart from device changes, only messages from the open selector count.
    if (source != colorSelector.get() || colorSelector == nullptr || colorSelectorWindowName.isEmpty())
        return;

    const auto newColor = colorSelector->getCurrentColour();
    // The name is copied before the widgets and the manager are updated.
    const auto name = colorSelectorWindowName;

    if (auto* colorButton = findColorButton (name))
        colorButton->setColor (newColor);
    if (auto* sliders = findSliders (name))
        sliders->setColor (newColor);

    // The selector's colour is stored at once; it doesn't wait for an Apply click.
    windowManager.storeBackgroundColor (name, newColor);
}

void MidiRoutingToDisplayComponent::updateForViewModeChange()
{
    // Switching modes only changes which stored colour each window shows.
    showBackgroundColors();
}

void MidiRoutingToDisplayComponent::showBackgroundColors()
{
    for (auto* sliders : rgbSliders)
        sliders->setColor (backgroundColorFor (sliders->windowName));

    for (auto* colorButton : colorButtons)
        colorButton->setColor (backgroundColorFor (colorButton->windowName));

    repaint();
}

//==============================================================================
MidiRoutingToDisplayComponent::RoutingCell* MidiRoutingToDisplayComponent::findCell (const juce::String& device, const juce::String& window) const
{
    // Linear search by device name and window name; returns nullptr when there is no match.
    for (auto* cell : routingCells)
        if (cell->deviceName == device && cell->windowName == window)
            return cell;
    return nullptr;
}

namespace
{
/** The first element of a panel list that belongs to the named window. */
template <typename Element>
Element* findForWindow (const juce::OwnedArray<Element>& elements, const juce::String& name)
{
    // Returns the first match in list order, or nullptr; every caller checks for nullptr.
    for (auto* element : elements)
        if (element->windowName == name)
            return element;
    return nullptr;
}
} // namespace

MidiRoutingToDisplayComponent::RGBSliders* MidiRoutingToDisplayComponent::findSliders (const juce::String& name) const
{
    return findForWindow (rgbSliders, name);
}

MidiRoutingToDisplayComponent::ColorButton* MidiRoutingToDisplayComponent::findColorButton (const juce::String& name) const
{
    return findForWindow (colorButtons, name);
}

MidiRoutingToDisplayComponent::WindowRemoveButton* MidiRoutingToDisplayComponent::findRemoveButton (const juce::String& name) const
{
    return findForWindow (removeButtons, name);
}
} // namespace Corvane
