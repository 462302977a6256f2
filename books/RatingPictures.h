#pragma once
// The six rating pictures (ratings 0 to 5) the book list, the book card and the filter show.
#include <QList>
#include <QPixmap>

namespace leaf {

// Ratings 0 to 5, 80 x 16 pixels each: as many filled stars as the rating, the rest outlined.
QList<QPixmap> RatingPictures();

} // namespace leaf
