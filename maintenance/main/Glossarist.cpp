// Glossarist: the dictionary maintenance program.
#include "GlossaristApp.h"
#include "spell/SpellDialogs.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glossarist"));
    QApplication::setDesktopFileName(QStringLiteral("Glossarist"));
    // Locals are destroyed in reverse order: app goes before the scope, the scope before the ui it
    // points to, and QApplication last.
    CQtUserInterface ui;
    CUIScope uiScope(&ui);
    AfxInstallSpellDialogs();

    CGlossaristApp app;
    app.SetCommandLineArgs(argc, argv);
    // A failed start never reaches Run, so ExitInstance is called by hand.
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 1;
    }
    return app.Run();
}
