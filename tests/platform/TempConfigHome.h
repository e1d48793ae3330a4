#pragma once

#include "tests/platform/ScopedVariable.h"

#include <QTemporaryDir>

// Points XDG_CONFIG_HOME (and XDG_RUNTIME_DIR) at a fresh folder for one test and restores
// the previous values afterwards, so no test touches the user's real settings.
class CTempConfigHome
{
public:
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    CScopedVariable m_config{"XDG_CONFIG_HOME", (m_dir.path().toUtf8() + "/config").constData()};
    CScopedVariable m_runtime{"XDG_RUNTIME_DIR", m_dir.path().toUtf8().constData()};
};
