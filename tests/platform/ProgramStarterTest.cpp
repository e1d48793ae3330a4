/*
 * Checks that a program is started directly with its arguments as given, and that a failed start
 * is reported.
 */
#include "platform/ProgramStarter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace
{

TEST(ProgramStarter, ArgumentsReachTheProgramUntouchedByAShell)
{
    QTemporaryDir dir;
    // A shell would expand, split or run parts of this name.
    const QString strName = "result $(id) a b;touch injected 'q'.csv";
    ASSERT_TRUE(CProgramStarter::Start("/usr/bin/touch", {strName}, dir.path()));
    QElapsedTimer clock;
    clock.start();
    // Start does not wait for the program to finish, so the file is polled for up to ten seconds.
    while (!QFile::exists(dir.filePath(strName)) && clock.elapsed() < 10000)
        QThread::msleep(10);
    EXPECT_TRUE(QFile::exists(dir.filePath(strName)));
    // More than one file would mean the name was split.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(ProgramStarter, MissingProgramIsReported)
{
    EXPECT_FALSE(CProgramStarter::Start("/nonexistent/program"));
    EXPECT_FALSE(CProgramStarter::Start(""));
}

} // namespace
