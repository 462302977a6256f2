/*
 * Shows the picture held in a field of the linked dataset's current record and writes new picture
 * bytes back into that field. The private Link is a data link owned by the control, and each
 * dataset notification it receives ends in LoadPicture. LoadPicture reads the field's bytes,
 * decodes them into m_picture, shows the result and emits PictureChanged when the shown content
 * changed. SetPictureBytes and ClearPicture change the field and then call LoadPicture, so the
 * display always comes from the field and never from the bytes that were passed in.
 */
#include "platform/widgets/DBImage.h"

#include "platform/db/DataSet.h"

#include <QMouseEvent>
#include <stdexcept>

namespace platform::widgets {

class TDBJPEGImage::Link : public platform::db::TDataLink {
public:
    explicit Link(TDBJPEGImage *owner) : m_owner(owner) {}

protected:
    void ActiveChanged() override { m_owner->LoadPicture(); }
    void DataSetChanged() override { m_owner->LoadPicture(); }
    void DataSetScrolled(int) override { m_owner->LoadPicture(); }
    // A null field means the whole record changed. A change to some other field of the record
    // leaves the picture alone.
    void RecordChanged(platform::db::TField *f) override
    {
        if (!f || f == m_owner->field())
            m_owner->LoadPicture();
    }
    void LayoutChanged() override { m_owner->LoadPicture(); }

private:
    TDBJPEGImage *m_owner;
};

// The link gets this control as its owner, so every notification it receives reloads the picture.
TDBJPEGImage::TDBJPEGImage(QWidget *parent) : QLabel(parent), m_link(std::make_unique<Link>(this))
{
    setAlignment(Qt::AlignCenter);
}

TDBJPEGImage::~TDBJPEGImage()
{
    blockSignals(true); // the window listening may be half gone
    m_link->SetDataSource(nullptr);
}

platform::db::TDataSource *TDBJPEGImage::DataSource() const { return m_link->DataSource(); }

void TDBJPEGImage::SetDataSource(platform::db::TDataSource *source)
{
    m_link->SetDataSource(source);
    LoadPicture();
}

void TDBJPEGImage::SetDataField(const QString &name)
{
    m_dataField = name;
    LoadPicture();
}

platform::db::TField *TDBJPEGImage::field() const
{
    platform::db::TDataSet *ds = m_link->DataSet();
    if (!ds || !ds->Active())
        return nullptr;
    return ds->FindField(m_dataField);
}

void TDBJPEGImage::LoadPicture()
{
    QByteArray bytes;
    try {
        // A closed dataset, a missing field and a null field all give empty bytes, and empty bytes
        // show no picture.
        if (platform::db::TField *f = field(); f && !f->IsNull())
            bytes = f->getAsBytes();
    } catch (const std::exception &) {
        bytes.clear(); // an unreadable record shows no picture
    }
    // Moving from a record with a picture to one whose field is null gives empty bytes that differ
    // from the stored ones, so PictureChanged fires. Reloading the same record keeps the bytes
    // equal and raises no signal.
    const bool changed = bytes != m_bytes || (bytes.isEmpty() && !m_picture.isNull());
    m_bytes = bytes;
    // The pixmap is reset before decoding. Bytes that do not decode leave it null, and the control
    // then shows nothing.
    m_picture = QPixmap();
    if (!m_bytes.isEmpty())
        m_picture.loadFromData(m_bytes);
    showPicture();
    if (changed)
        emit PictureChanged();
}

void TDBJPEGImage::SetPictureBytes(const QByteArray &bytes)
{
    platform::db::TField *f = field();
    if (!f)
        throw std::runtime_error("No picture field \"" + m_dataField.toStdString() + "\" in an open dataset");
    // The bytes are decoded into a throwaway pixmap before the field is written, so a refusal
    // leaves the field untouched. Empty bytes skip this test and are stored as they are.
    QPixmap test;
    if (!bytes.isEmpty() && !test.loadFromData(bytes))
        throw std::invalid_argument("The file is not a picture");
    f->setAsBytes(bytes);
    LoadPicture();
}

void TDBJPEGImage::ClearPicture()
{
    if (platform::db::TField *f = field())
        f->Clear();
    LoadPicture();
}

void TDBJPEGImage::showPicture()
{
    if (m_picture.isNull()) {
        clear();
        return;
    }
    setAlignment(Center ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop));
    // Scaling is skipped while the control has no size yet, so the unscaled pixmap is set until
    // the first resize.
    if (Stretch && !size().isEmpty())
        setPixmap(m_picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        setPixmap(m_picture);
}

void TDBJPEGImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLabel::mouseDoubleClickEvent(event);
    emit DblClick();
}

void TDBJPEGImage::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Only a stretched picture depends on the control's size, so only then is it drawn again.
    if (Stretch)
        showPicture();
}

} // namespace platform::widgets
