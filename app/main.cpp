// The tq7 program.
#include "shell/Tq7App.h"

#include <QApplication>

#include <clocale>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // Qt takes the C library's locale from the environment; number texts are made by the
    // program's own helpers, which expect '.' from the C library.
    std::setlocale(LC_NUMERIC, "C");

    CTq7App app;
    if (!app.InitInstance(QApplication::arguments()))
        return app.ExitInstance(1);
    return app.ExitInstance(QApplication::exec());
}
