#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Web and mail links of the program's dialogs. They open in the user's browser or mail program
// through the desktop, never through a shell, and only as http, https or mailto: a link text
// can start no program and open no local file.

// The address as it would be opened ("www.example.com" becomes http://www.example.com); an
// invalid URL when it is empty or names any other scheme.
QUrl WebLinkUrl(const QString& strAddress);

// Opens the address; false when it was refused or the desktop could not open it.
bool OpenWebLink(const QString& strAddress);

// What hands an accepted URL to the desktop; tests install their own so that nothing leaves the
// machine. Returns the previous opener; an empty one restores the desktop's.
using WebLinkOpener = std::function<bool(const QUrl&)>;
WebLinkOpener InstallWebLinkOpener(WebLinkOpener opener);
