#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelbrin"));
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Zelbrin"));
    w.resize(640, 120);
    w.show();
    return app.exec();
}
