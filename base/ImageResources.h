#pragma once

#include <QString>

// The program's compiled-in pictures and documents, by the resource numbers the windows use.

constexpr int IDB_LOGO = 140;

// Lamps of the state buttons.
constexpr int IDI_LED_OFF = 176;
constexpr int IDI_LED_YELLOW = 177;
constexpr int IDI_LED_ON = 178;
constexpr int IDI_LED_RED = 179;
constexpr int IDI_LED_BUSY = 214;
constexpr int IDI_LED_BLUE = 313;

// Resource path of a bitmap or an icon; empty for a number the program has no picture for.
QString BitmapResourcePath(int nResourceId);
QString IconResourcePath(int nResourceId);

// The licence conditions of the notes dialog: German, or English for every other language.
QString LicenceTextPath(bool bGerman);
