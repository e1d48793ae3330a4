#pragma once

#include <QString>

class QWidget;

// The one visible text of a widget, whatever its kind: the contents of an edit, the caption of a
// label, button or group box, else the window title. The string loaders and the seconds-unit
// helper set texts through these without knowing the control's class.
QString GetWidgetText(const QWidget* pWidget);
void SetWidgetText(QWidget* pWidget, const QString& strText);
