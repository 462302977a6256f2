/*
 * Loads a JPEG file into a TDBJPEGImage's field. The file is opened through openRegularFile and
 * read whole. Its bytes are checked to be a decodable JPEG by their content alone. The dataset is
 * then put into edit state when it is browsing. SetPictureBytes stores the bytes unchanged and
 * reloads the control.
 */
#include "platform/widgets/DBImageFile.h"

#include "platform/core/RegularFile.h"
#include "platform/db/DataSet.h"
#include "platform/widgets/DBImage.h"
#include "platform/widgets/WidgetTexts.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <stdexcept>

namespace platform::widgets {

bool isDecodableJpeg(const QByteArray &bytes)
{
    // SOI marker first: the format is known by its content, never by the file name.
    if (bytes.size() < 4 || quint8(bytes[0]) != 0xFF || quint8(bytes[1]) != 0xD8 || quint8(bytes[2]) != 0xFF)
        return false;
    // After the marker test, the bytes are decoded through an in-memory buffer with the reader
    // forced to the JPEG format.
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, "jpeg");
    return !reader.read().isNull();
}

void loadJpegFile(TDBJPEGImage &image, const QString &fileName)
{
    QFile f;
    QString error;
    const platform::TRegularOpen opened = platform::openRegularFile(f, fileName, &error);
    if (opened == platform::TRegularOpen::Failed)
        throw std::runtime_error(widgetText(QStringLiteral("ImageCannotRead"), QStringLiteral("Cannot read \"%1\": %2"))
                                     .arg(fileName, error)
                                     .toStdString());
    // Any result other than Opened or Failed yields empty bytes. Empty bytes fail the JPEG test
    // and give the "not a JPEG" message.
    const QByteArray bytes = opened == platform::TRegularOpen::Opened ? f.readAll() : QByteArray();
    if (!isDecodableJpeg(bytes))
        throw std::runtime_error(widgetText(QStringLiteral("ImageNotJpeg"), QStringLiteral("\"%1\" is not a JPEG picture."))
                                     .arg(fileName)
                                     .toStdString());
    platform::db::TDataSource *src = image.DataSource();
    platform::db::TDataSet *ds = src ? src->DataSet() : nullptr;
    if (!ds || !ds->Active())
        throw std::runtime_error("The picture has no open dataset.");
    // Only browse state is switched to edit. A record that is already being inserted or edited
    // takes the picture as it is.
    if (ds->State() == platform::db::dsBrowse)
        ds->Edit();
    image.SetPictureBytes(bytes);
}

} // namespace platform::widgets
