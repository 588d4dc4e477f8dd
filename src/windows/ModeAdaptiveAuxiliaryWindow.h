#pragma once

#include "cascade/CascadeModeVisualDisplay.h"
#include "settings/ViewMode.h"
#include "theme/ModernLookAndFeel.h"
#include "windows/LogModeVisualDisplay.h"

#include <set>

namespace Corvane
{
/** A display window "A" to "Z": shows the messages of the devices routed to it, as a cascade
    or as a list, following the view mode the window manager pushes to it. The window manager
    creates, owns and destroys it; its close button only hides it. Message thread only. */
class ModeAdaptiveAuxiliaryWindow final : public juce::DocumentWindow
    , public juce::ChangeListener
{
public:
    /** Owns one display of each kind and shows exactly one of them. */
    class ContentComponent final : public juce::Component
    {
    public:
        ContentComponent (SavedAppearanceSettingsManager& settingsManager, MidiLogger& logger, const juce::String& windowName, ViewMode viewMode);
        ~ContentComponent() override;

        void resized() override;
        void setViewMode (ViewMode mode);
        ViewMode getViewMode() const noexcept { return viewMode; }
        void updateVisibleDisplay();
        /** The text the empty displays show: the devices they wait for, or how to route one. */
        void showRoutedDevices (const std::set<juce::String>& devices);

        void addMessage (const MidiEvent& event);
        void addMessageWithoutLogProcessing (const MidiEvent& event);

        CascadeModeVisualDisplay* getCascadeDisplay() const noexcept { return cascadeDisplay.get(); }
        LogModeVisualDisplay* getLogDisplay() const noexcept { return logDisplay.get(); }

    private:
        SavedAppearanceSettingsManager& settingsManager;
        MidiLogger& logger; // only read while the displays are built
        juce::String windowName;
        ViewMode viewMode;
        std::unique_ptr<CascadeModeVisualDisplay> cascadeDisplay;
        std::unique_ptr<LogModeVisualDisplay> logDisplay;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentComponent)
    };

    ModeAdaptiveAuxiliaryWindow (SavedAppearanceSettingsManager& settingsManager, MidiLogger& logger, const juce::String& name, ViewMode viewMode);
    ~ModeAdaptiveAuxiliaryWindow() override;

    void createContentComponent();
    void closeButtonPressed() override;
    void setViewMode (ViewMode mode);
    ViewMode getViewMode() const noexcept { return viewMode; }

    void addMessage (const MidiEvent& event);
    void addMessageWithoutLogProcessing (const MidiEvent& event);

    void addRoutedDevice (const juce::String& deviceName);
    void removeRoutedDevice (const juce::String& deviceName);
    bool isDeviceRouted (const juce::String& deviceName) const;
    const std::set<juce::String>& getRoutedDevices() const noexcept { return routedDevices; }

    void updateVisibleDisplay();
    LogModeVisualDisplay* getLogModeDisplay() const;
    CascadeModeVisualDisplay* getCascadeDisplay() const;
    ContentComponent* getContent() const noexcept { return content.get(); }
    const juce::String& getWindowName() const noexcept { return windowName; }

    /** Does nothing: the displays take their background colours from the settings store. */
    void applyBackgroundColor() {}

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    SavedAppearanceSettingsManager& settingsManager;
    MidiLogger& logger;
    juce::String windowName;
    ViewMode viewMode;
    std::unique_ptr<ContentComponent> content;
    std::set<juce::String> routedDevices;
    std::unique_ptr<ModernLookAndFeel> lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeAdaptiveAuxiliaryWindow)
};
} // namespace Corvane
