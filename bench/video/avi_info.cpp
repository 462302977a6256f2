// avi_info FILE: reads an AVI file's header as the film editor does and prints the three texts
// its boxes would get (size, picture size, codec), one per line; otherwise the error message
// on stderr and exit status 1.
#include "video/AviInfo.h"

#include <QCoreApplication>
#include <QTextStream>

#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout), err(stderr);
    if (args.size() != 2) {
        err << "usage: avi_info FILE\n";
        return 2;
    }
    try {
        reel::TAviInfo info;
        if (reel::ReadAviHeader(args[1], info) != reel::TAviRead::Ok) {
            err << reel::AviNotVideoText(args[1]) << '\n';
            return 1;
        }
        out << info.FileSize << '\n' << info.ScrSize << '\n' << info.Codec << '\n';
    } catch (const std::exception &e) {
        err << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
    return 0;
}
