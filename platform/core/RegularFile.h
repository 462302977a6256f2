#pragma once
// Opening a file named by the user for reading, without ever waiting on it: a named pipe, a
// device or a socket under a file's name is refused, not opened.
#include <QFile>
#include <QString>

namespace platform {

enum class TRegularOpen { Opened, NotRegular, Failed };

// Opens path read-only into file (closed first) when it is a regular file (after links).
// Failed leaves the system's text in error.
TRegularOpen openRegularFile(QFile &file, const QString &path, QString *error = nullptr);

} // namespace platform
