#pragma once
// JPEG files loaded into the data-aware picture control.
#include <QByteArray>
#include <QString>

namespace platform::widgets {

class TDBJPEGImage;

// True when the bytes are a JPEG picture that decodes.
bool isDecodableJpeg(const QByteArray &bytes);

// Loads a JPEG file into the picture control's field, putting its dataset into edit state.
// The bytes are stored as the file has them. A file that cannot be read, is not a JPEG or does
// not decode is refused with std::runtime_error (a readable message) and the field is unchanged.
void loadJpegFile(TDBJPEGImage &image, const QString &fileName);

} // namespace platform::widgets
