#pragma once

// The one QApplication of a test executable, made before the first test and shared by all of them.
// Tests that need the offscreen platform, the Berlin time zone or the shipped fonts get them here
// as well, so the executable also works when started directly rather than through ctest.

#include <QApplication>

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
};
