// search_tree BLOB TEXT: loads a stored tree and lists the names holding TEXT (case ignored).
#include "disks/TreeSearch.h"
#include "disks/UMyType.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: search_tree BLOB TEXT\n");
        return 2;
    }
    QFile in(QFile::decodeName(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "search_tree: cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray blob = in.readAll();
    QElapsedTimer t;
    t.start();
    drive::TFileUnit root;
    try {
        drive::UnpackTree(blob, root);
    } catch (const drive::ETreeFormat &e) {
        std::fprintf(stderr, "search_tree: %s\n", e.what());
        return 1;
    }
    std::string lines;
    const qint64 hits = drive::SearchTree(root, QString::fromLocal8Bit(argv[2]), drive::sfInName,
                                          [&](const drive::TFileUnit &n) {
                                              lines += n.Path().toLocal8Bit().toStdString();
                                              lines += '\n';
                                          });
    const double took = t.nsecsElapsed() / 1e9;
    std::printf("%lld\n%s", static_cast<long long>(hits), lines.c_str());
    std::fprintf(stderr, "entries %lld, bytes %lld, blob %lld bytes, time %.3f s\n",
                 static_cast<long long>(drive::CountNodes(root) - 1), static_cast<long long>(root.Size),
                 static_cast<long long>(blob.size()), took);
    return 0;
}
