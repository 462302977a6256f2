// scan_tree FOLDER BLOB: scans FOLDER (every entry) into a stored tree and writes the blob.
#include "disks/SPacker.h"
#include "disks/TreeScanner.h"
#include "platform/system/DirLister.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: scan_tree FOLDER BLOB\n");
        return 2;
    }
    const QString folder = QFile::decodeName(argv[1]);
    drive::TFileMask mask;
    mask.Parse(QStringLiteral("*"));
    QElapsedTimer t;
    t.start();
    platform::PosixDirLister lister;
    drive::TTreeScanner scanner(lister);
    drive::TFileUnit root;
    scanner.ScanDrive(root, folder, mask, drive::ScanAttrMask(true, true, true));
    const double scanned = t.nsecsElapsed() / 1e9;
    drive::TStreamPacker packer;
    drive::SaveNode(packer, root);
    QFile out(QFile::decodeName(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(packer.OutStream.Bytes()) != packer.OutStream.Size()) {
        std::fprintf(stderr, "scan_tree: cannot write %s\n", argv[2]);
        return 1;
    }
    std::fprintf(stderr, "entries %lld, bytes %lld (files %lld), blob %lld bytes, scan %.3f s, total %.3f s\n",
                 static_cast<long long>(drive::CountNodes(root) - 1), static_cast<long long>(root.Size),
                 static_cast<long long>(root.Files), static_cast<long long>(packer.OutStream.Size()), scanned,
                 t.nsecsElapsed() / 1e9);
    return 0;
}
