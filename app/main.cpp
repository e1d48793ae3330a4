// The tq7 program.
#include "frame/MainFrame.h"
#include "link/ComPort.h"
#include "frame/Tq7App.h"
#include "platform/FileSizeSignal.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QByteArray>
#include <QWidget>

#include <clocale>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // Qt takes the C library's locale from the environment; number texts are made by the
    // program's own helpers, which expect '.' from the C library.
    std::setlocale(LC_NUMERIC, "C");
    IgnoreFileSizeSignal();
    // A sensor is given 100 ms for its status answer when it is connected. Tests that run the
    // program beside a simulated sensor on a loaded machine give it longer (milliseconds, up to a
    // minute); anything else in the variable is ignored.
    if (const QByteArray wait = qgetenv("TQ7_STATUS_ANSWER_WAIT_MS"); !wait.isEmpty())
    {
        bool bNumber = false;
        const unsigned uWaitMs = wait.toUInt(&bNumber);
        if (bNumber && uWaitMs >= CComPort::STATUS_ANSWER_WAIT_MS && uWaitMs <= 60000)
            CComPort::COM_SetStatusAnswerWaitOfNewLinks(uWaitMs);
    }

    CTq7App app;
    // Log-out, shut-down or Ctrl+C close the main window the way the user would, so the program
    // ends through its own exit steps. A box still waiting for an answer is dismissed first: the
    // program cannot end while it holds its own event loop open. In place before the start-up, so
    // an end request while a start-up box is open ends the program too.
    bool bEndRequested = false;
    const CTerminationSignals termination(
        [&app, &bEndRequested](int)
        {
            bEndRequested = true;
            for (int i = 0; i < 16; ++i)
            {
                QWidget* pModal = QApplication::activeModalWidget();
                if (pModal == nullptr)
                    break;
                pModal->close();
            }
            if (CMainFrame* pFrame = app.MainFrame())
                pFrame->close();
            else
                QApplication::quit();
        });
    if (!app.InitInstance(QApplication::arguments()))
        return app.ExitInstance(1);
    if (bEndRequested)
        return app.ExitInstance(0);
    return app.ExitInstance(QApplication::exec());
}
