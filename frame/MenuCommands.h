#pragma once

// Command ids of the main window's menu, navigation tree and keys. Each is also the German-range
// id of the command's prompt in the status bar (the language offset is added to it).
enum EMenuCommand : int
{
    ID_SAVE_MEASVALUE = 10001,
    ID_SAVE_DIAGRAM = 10002,
    ID_PRINT = 10003,
    ID_APP_EXIT_CMD = 10004,
    ID_MODE_SENSOR_CONNECTION = 10005,
    ID_MODE_SENSOR_INFORMATION = 10006,
    ID_MODE_MEASURE_CONFIGURATION = 10007,
    ID_MODE_DOCUMENTATION = 10008,
    ID_MODE_SENSOR_CALIBRATION = 10009,
    ID_MODE_MEASURE_AND_DIAGRAM = 10010,
    ID_MODE_DIAGNOSTIC = 10011,
    ID_VIEW_NAVIGATIONBAR = 10016,
    ID_VIEW_STATUSBAR = 10017,
    ID_VIEW_RESET = 10018,
    ID_LANGUAGE_GERMAN = 10019,
    ID_LANGUAGE_ENGLISH = 10020,
    ID_LANGUAGE_FRENCH = 10021,
    ID_LANGUAGE_SPANISH = 10022,
    ID_HELP_INFO = 10023,
    ID_HELP_NOTE = 10024,
    ID_VIEW_DIAGRAM = 10025,
    ID_VIEW_CHANNEL_A = 10031,
    ID_VIEW_CHANNEL_B = 10032,
    ID_VIEW_CHANNEL_C = 10033,
    ID_VIEW_CHANNEL_D = 10034,
    ID_VIEW_IO_NIO = 10040,
    ID_VIEW_AROUND_TRIGGER = 10045,
};

// The navigation tree's control id; its hover prompts arrive under this id.
constexpr int IDC_NAVIGATION_TREE = 10000;
// Ids the menu template gives two items before the menu is localised, which renumbers them.
constexpr int ID_TEMPLATE_SAVE_MEASVALUE = 11001;
constexpr int ID_TEMPLATE_IO_NIO = 32790;

// The mode a mode command switches to; 0 for any other command.
int ModeOfCommand(int iCommand);
