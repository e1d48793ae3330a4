#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <cstdlib>

// Points XDG_CONFIG_HOME (and XDG_RUNTIME_DIR) at a fresh folder for one test and restores
// the previous values afterwards, so no test touches the user's real settings.
class CTempConfigHome
{
public:
    CTempConfigHome() : m_oldConfig(qgetenv("XDG_CONFIG_HOME")), m_oldRuntime(qgetenv("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8() + "/config");
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toUtf8());
    }
    ~CTempConfigHome()
    {
        Restore("XDG_CONFIG_HOME", m_oldConfig);
        Restore("XDG_RUNTIME_DIR", m_oldRuntime);
    }
    QString Path() const { return m_dir.path(); }

private:
    static void Restore(const char* name, const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QTemporaryDir m_dir;
    QByteArray m_oldConfig;
    QByteArray m_oldRuntime;
};
