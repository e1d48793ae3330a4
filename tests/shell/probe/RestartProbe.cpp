// A second program for the restart test: it starts as tq7 does (waiting for the restart lock
// when given "--Restart"), says "started" and ends.
#include "frame/Tq7App.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (CTq7App::HasRestartSwitch(QCoreApplication::arguments()))
        CTq7App::WaitForPreviousInstance();
    std::puts("started");
    std::fflush(stdout);
    return 0;
}
