#pragma once

#include "tests/platform/ScopedVariable.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

// Points the home folder, the XDG config, data and runtime folders and TMPDIR of one test at a
// fresh folder and restores the previous values afterwards: no test touches the user's real files,
// and the documents the program writes below the home folder start empty for each test.
class CTempXdgHome
{
public:
    CTempXdgHome()
    {
        QDir(m_dir.path()).mkpath("home");
        QDir(m_dir.path()).mkpath("data");
        QDir(m_dir.path()).mkpath("tmp");
    }
    CTempXdgHome(const CTempXdgHome&) = delete;
    CTempXdgHome& operator=(const CTempXdgHome&) = delete;

    QString Path() const { return m_dir.path(); }
    QString DataPath() const { return m_dir.path() + "/data"; }

private:
    QByteArray Below(const char* pszSub) const { return m_dir.path().toUtf8() + pszSub; }

    QTemporaryDir m_dir;
    CScopedVariable m_home{"HOME", Below("/home").constData()};
    CScopedVariable m_config{"XDG_CONFIG_HOME", Below("/config").constData()};
    CScopedVariable m_data{"XDG_DATA_HOME", Below("/data").constData()};
    CScopedVariable m_runtime{"XDG_RUNTIME_DIR", Below("").constData()};
    CScopedVariable m_tmp{"TMPDIR", Below("/tmp").constData()};
};
