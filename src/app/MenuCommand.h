#pragma once

namespace Corvane
{
/** The commands of the menu bar. The numbers are the menu items' ids, which the replay tool's
    "menu <id>" and its users' scripts rely on: keep them. */
enum class MenuCommand
{
    settings = 1,
    logDisplaySettings = 2,
    routing = 3,
    saveFileLocation = 4,
    positionControl = 5,
    performanceSettings = 6,
    exportMidiFile = 7,
    saveCaptureScript = 8,
    saveSysEx = 9,
    saveShownRows = 10,
    quit = 11,
    cascadeMode = 100,
    logMode = 101,
    pauseDisplay = 102,
    clearDisplay = 103,
    keepWindowsOnTop = 104,
    middleCIsC3 = 110,
    middleCIsC4 = 111,
    middleCIsC5 = 112,
    hexNumbers = 120,
    flatNoteNames = 121,
    keyboardShortcuts = 200,
    openDataFolder = 201,
    about = 202,
    findInLog = 300,
    copyRows = 301,
    selectAllRows = 302
};

/** Every command, for those who take an id from outside (a script) and must check it. */
inline constexpr MenuCommand allMenuCommands[] = { MenuCommand::settings, MenuCommand::logDisplaySettings, MenuCommand::routing,
    MenuCommand::saveFileLocation, MenuCommand::positionControl, MenuCommand::performanceSettings, MenuCommand::exportMidiFile,
    MenuCommand::saveCaptureScript, MenuCommand::saveSysEx, MenuCommand::saveShownRows, MenuCommand::quit, MenuCommand::cascadeMode, MenuCommand::logMode,
    MenuCommand::pauseDisplay, MenuCommand::clearDisplay, MenuCommand::keepWindowsOnTop, MenuCommand::middleCIsC3, MenuCommand::middleCIsC4, MenuCommand::middleCIsC5,
    MenuCommand::hexNumbers, MenuCommand::flatNoteNames, MenuCommand::keyboardShortcuts, MenuCommand::openDataFolder, MenuCommand::about,
    MenuCommand::findInLog, MenuCommand::copyRows, MenuCommand::selectAllRows };

/** True when the id is one of the commands above. */
constexpr bool isMenuCommand (int id) noexcept
{
    for (const auto command : allMenuCommands)
        if (static_cast<int> (command) == id)
            return true;

    return false;
}
} // namespace Corvane
