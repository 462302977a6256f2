// One start of the program's single-instance step, answering its message through a scripted UI.
// Prints "first" or the messages of a second instance; a first instance waits for an activation
// request (printing "activate") or `argv[1]` milliseconds, whichever comes first. Its main
// window ("window") comes after `argv[2]` milliseconds, or with "stdin" when the test writes a
// line to the standard input.
#include "host/shell/InstanceGuard.h"
#include "platform/core/UiService.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    platform::ScriptedUiService ui;
    platform::setUi(&ui);
    const int wait = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    const QString windowWhen = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    if (!host::StartSingleInstance()) {
        host::ShowAlreadyRunning();
        for (const QString &m : ui.messages())
            std::printf("message %s\n", m.toUtf8().constData());
        std::fflush(stdout);
        return 3;
    }
    std::printf("first\n");
    std::fflush(stdout);
    // The main window comes later than the guard: requests in between must wait for it.
    auto showWindow = [] {
        std::printf("window\n");
        std::fflush(stdout);
        host::setActivationHandler([] {
            std::printf("activate\n");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    };
    if (windowWhen == QLatin1String("stdin")) {
        auto *input = new QSocketNotifier(0, QSocketNotifier::Read, &app);
        QObject::connect(input, &QSocketNotifier::activated, &app, [input, showWindow] {
            input->setEnabled(false);
            char line[64];
            if (std::fgets(line, sizeof line, stdin))
                showWindow();
        });
    } else {
        QTimer::singleShot(windowWhen.toInt(), showWindow);
    }
    QTimer::singleShot(wait, [] { QCoreApplication::exit(1); });
    const int rc = app.exec();
    host::FinishSingleInstance();
    return rc;
}
