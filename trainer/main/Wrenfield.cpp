// Wrenfield: the steno theory course trainer.
#include "RavelinApp.h"
#include "ui/qtui.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wrenfield"));
    QApplication::setDesktopFileName(QStringLiteral("Wrenfield"));
    CQtUserInterface ui;
    CUIScope uiScope(&ui);

    CRavelinApp theApp;
    theApp.SetCommandLineArgs(argc, argv);
    // A failed start never reaches Run, so ExitInstance is called here by hand and the process
    // ends with status 1.
    if (!theApp.InitInstance()) {
        theApp.ExitInstance();
        return 1;
    }
    return theApp.Run();
}
