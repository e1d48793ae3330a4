#pragma once

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <array>

// Points the XDG config, data and runtime folders and TMPDIR of one test at a fresh folder
// and restores the previous values afterwards: no test touches the user's real files.
class CTempXdgHome
{
public:
    CTempXdgHome()
    {
        for (std::size_t i = 0; i < kNames.size(); ++i)
            m_old[i] = qgetenv(kNames[i]);
        const QByteArray root = m_dir.path().toUtf8();
        qputenv("XDG_CONFIG_HOME", root + "/config");
        qputenv("XDG_DATA_HOME", root + "/data");
        qputenv("XDG_RUNTIME_DIR", root);
        qputenv("TMPDIR", root + "/tmp");
        QDir(m_dir.path()).mkpath("data");
        QDir(m_dir.path()).mkpath("tmp");
    }
    ~CTempXdgHome()
    {
        for (std::size_t i = 0; i < kNames.size(); ++i)
        {
            if (m_old[i].isNull())
                qunsetenv(kNames[i]);
            else
                qputenv(kNames[i], m_old[i]);
        }
    }
    CTempXdgHome(const CTempXdgHome&) = delete;
    CTempXdgHome& operator=(const CTempXdgHome&) = delete;

    QString Path() const { return m_dir.path(); }
    QString DataPath() const { return m_dir.path() + "/data"; }

private:
    static constexpr std::array<const char*, 4> kNames = {"XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                                          "XDG_RUNTIME_DIR", "TMPDIR"};
    QTemporaryDir m_dir;
    std::array<QByteArray, 4> m_old;
};
