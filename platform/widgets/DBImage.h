#pragma once
// Data-aware picture control: shows the JPEG (or any picture Qt reads) held in a blob field of
// the current record, and writes a new picture back into it.
#include <QByteArray>
#include <QLabel>
#include <QPixmap>

#include <memory>

namespace platform::db {
class TDataSource;
class TField;
}

namespace platform::widgets {

class TDBJPEGImage : public QLabel {
    Q_OBJECT
public:
    explicit TDBJPEGImage(QWidget *parent = nullptr);
    ~TDBJPEGImage() override;

    platform::db::TDataSource *DataSource() const;
    void SetDataSource(platform::db::TDataSource *source);
    QString DataField() const { return m_dataField; }
    void SetDataField(const QString &name);

    bool Center = true;  // the picture centred in the control
    bool Stretch = false; // scaled to the control, keeping its proportions

    bool HasPicture() const { return !m_picture.isNull(); }
    QPixmap Picture() const { return m_picture; }
    // The field's bytes as stored (empty without a picture).
    QByteArray PictureBytes() const { return m_bytes; }
    // Writes the bytes into the field; the dataset must be editing. Throws on a closed dataset or
    // a missing field; bytes that are no picture are refused with std::invalid_argument.
    void SetPictureBytes(const QByteArray &bytes);
    void ClearPicture();

    // Reads the field of the current record again.
    void LoadPicture();

signals:
    void PictureChanged(); // a record with another picture (or none) is shown
    void DblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Link;
    platform::db::TField *field() const;
    void showPicture();
    std::unique_ptr<Link> m_link;
    QString m_dataField = QStringLiteral("Image");
    QByteArray m_bytes;
    QPixmap m_picture;
};

} // namespace platform::widgets
