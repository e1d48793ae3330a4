#pragma once

#include <QIcon>

#include <vector>

// The program's 16 x 16 pictures of the navigation tree and the menu, in the image-list order the
// tree and the menu address them by (folders, flags, bar states, commands, modes). They are drawn
// as vectors at whatever size and pixel ratio a screen asks for, so they stay sharp on a
// high-resolution screen.
namespace NavTreeImages
{
constexpr int kImageCount = 36;

// Indices with a meaning of their own.
enum EImage : int
{
    IMG_FOLDER_CLOSED = 0,
    IMG_FOLDER_OPEN = 1,
    IMG_FLAG_GERMAN = 3,
    IMG_FLAG_ENGLISH = 4,
    IMG_FLAG_FRENCH = 7,
    IMG_BAR_SHOWN = 10,
    IMG_BAR_HIDDEN = 11,
    IMG_BAR_TOGGLE = 12,
    IMG_BAR_NOT_IN_USE = 13,
    IMG_BAR_UNKNOWN = 14,
    IMG_SAVE_VALUES = 16,
    IMG_SAVE_DIAGRAM = 17,
    IMG_PRINT = 18,
    IMG_EXIT = 19,
    IMG_MODE_CONNECTION = 22,
    IMG_MODE_INFORMATION = 23,
    IMG_MODE_MEASURE_CONFIG = 24,
    IMG_MODE_DOCUMENTATION = 25,
    IMG_MODE_CALIBRATION = 26,
    IMG_MODE_MEASURE_DIAGRAM = 27,
    IMG_MODE_DIAGNOSTIC = 28,
    IMG_RESET_VIEWS = 31,
    IMG_INFO = 34,
    IMG_NOTE = 35,
};

// The picture at an index; a null icon outside 0..kImageCount-1.
QIcon Icon(int iIndex);
// All pictures in their order.
std::vector<QIcon> All();
} // namespace NavTreeImages
