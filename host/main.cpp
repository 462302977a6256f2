/*
 * Starts the program with a single running instance. It shows the splash window while the main
 * form is created, runs the event loop, and then tears down the form, the splash pointer and the
 * instance guard in that order.
 */
#include "host/shell/InstanceGuard.h"
#include "host/artwork/Splash.h"
#include "host/shell/UMain.h"
#include "platform/core/WindowPlacement.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelbrin"));
    platform::keepWindowsOnScreen();

    if (!host::StartSingleInstance()) {
        host::ShowAlreadyRunning();
        return 0;
    }

    auto splash = std::make_unique<host::TSplashForm>();
    host::SplashForm = splash.get();
    splash->show();
    splash->repaint();
    // Lets the splash window appear before FormCreate's start-up work begins.
    QApplication::processEvents();

    auto mainForm = std::make_unique<host::TMainForm>();
    if (!mainForm->FormCreate()) {
        host::SplashForm = nullptr;
        return 1;
    }
    host::TMainForm *form = mainForm.get();
    host::setActivationHandler([form] { form->BringToFront(); });

    splash->hide();
    mainForm->show();
    const int rc = app.exec();
    // The handler captures the form, so it is cleared before the form is destroyed.
    host::setActivationHandler({});
    mainForm.reset();
    host::SplashForm = nullptr;
    host::FinishSingleInstance();
    return rc;
}
