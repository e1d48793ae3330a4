#pragma once

// The one QApplication of a test executable, made before the first test and shared by all of them.
// Tests that need the offscreen platform, the Berlin time zone or the shipped fonts get them here
// as well, so the executable also works when started directly rather than through ctest.
// The home folder and the XDG folders point at a fresh folder of the executable's own: a test that
// makes no folders of its own neither reads nor writes the user's settings, documents or data, and
// the user's home folder (its path, its length, what it holds) decides nothing.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

class CQtTestEnvironment : public ::testing::Environment
{
public:
    explicit CQtTestEnvironment(const char* pszName) { std::strncpy(m_acName, pszName, sizeof m_acName - 1); }

    void SetUp() override
    {
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
#ifdef TQ7_TEST_FONTCONFIG_FILE
        // Text is measured in the fonts the tests ship, whatever the machine has installed.
        setenv("FONTCONFIG_FILE", TQ7_TEST_FONTCONFIG_FILE, 1);
#endif
        if (!m_pHome)
            m_pHome = std::make_unique<QTemporaryDir>();
        if (m_pHome->isValid())
        {
            const QByteArray below = QFile::encodeName(m_pHome->path());
            for (const char* pszFolder : {"home", "config", "data", "cache"})
                QDir(m_pHome->path()).mkpath(QLatin1String(pszFolder));
            setenv("HOME", (below + "/home").constData(), 1);
            setenv("XDG_CONFIG_HOME", (below + "/config").constData(), 1);
            setenv("XDG_DATA_HOME", (below + "/data").constData(), 1);
            setenv("XDG_CACHE_HOME", (below + "/cache").constData(), 1);
            setenv("XDG_RUNTIME_DIR", below.constData(), 1);
        }
        if (QCoreApplication::instance())
            return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_pApp = std::make_unique<QApplication>(m_iArgc, m_apArgv);
    }

    void TearDown() override { m_pApp.reset(); }

private:
    int m_iArgc = 1;
    char m_acName[32] = {};
    char* m_apArgv[2] = {m_acName, nullptr};
    std::unique_ptr<QApplication> m_pApp;
    std::unique_ptr<QTemporaryDir> m_pHome;
};
