#pragma once
// The disc scan window: reads the table of contents of an audio CD, looks the disc up on a CDDB
// server and stores band, album, titles and tracks for the disc the disc editor shows.
#include <QDialog>

namespace disc {

class TfrmScan : public QDialog {
    Q_OBJECT
public:
    explicit TfrmScan(QWidget *owner = nullptr);
    ~TfrmScan() override;

    int exec() override;
};

} // namespace disc
