#pragma once
// The ex-libris picture that the settings dialog keeps and the book reports print.
#include <QString>

namespace kit {

// The picture file for the stored type (its extension with the dot, ".png"): "exlib" + type in
// the writable data folder (the program folder may be read-only). Empty for an empty type.
QString ExlibPicturePath(const QString &imageType);

// Whether a picture of this file extension ("wmf", ".WMF") can be used; metafiles cannot be
// drawn here.
bool ExlibTypeSupported(const QString &extension);

} // namespace kit
