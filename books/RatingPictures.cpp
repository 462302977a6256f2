/*
 * Draws the six rating pixmaps. For rating r (0 to 5), five stars sit 16 pixels apart in an 80 x
 * 16 strip, and the first r of them are filled gold.
 */
#include "books/RatingPictures.h"

#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace leaf {

QList<QPixmap> RatingPictures()
{
    QList<QPixmap> out;
    for (int r = 0; r <= 5; ++r) {
        QPixmap pm(80, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 5; ++i) {
            QPolygonF star;
            const QPointF c(8 + i * 16, 8);
            // The ten vertices alternate between outer radius 7 and inner radius 3, stepping 36
            // degrees from straight up. The tip therefore points up and the star fits its 16 x 16
            // cell around centre x = 8 + 16i.
            for (int k = 0; k < 10; ++k) {
                const double a = -M_PI / 2 + k * M_PI / 5;
                const double rad = k % 2 ? 3.0 : 7.0;
                star << c + QPointF(rad * std::cos(a), rad * std::sin(a));
            }
            // Empty stars are outlines only: a filled pale star shows white on the selection colour.
            p.setPen(QPen(QColor(120, 120, 120), 1));
            // For rating 3, stars 0 to 2 are filled and stars 3 and 4 get only the grey outline.
            p.setBrush(i < r ? QBrush(QColor(230, 170, 20)) : QBrush(Qt::NoBrush));
            p.drawPolygon(star);
        }
        out << pm;
    }
    return out;
}

} // namespace leaf
