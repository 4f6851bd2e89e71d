/*
 * Paints the icon in code, a rounded tile with a bold white K, once for each size from 16 to 256
 * pixels, and collects the pixmaps in one QIcon.
 */
#include "app/app_icon.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace kovrin {

QIcon makeAppIcon() {
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x0F, 0x6E, 0x56));
    const qreal radius = size * 0.22;
    painter.drawRoundedRect(QRectF(0, 0, size, size), radius, radius);
    QFont font;
    font.setBold(true);
    // Cut to whole pixels: 16 * 0.62 = 9.92 gives 9.
    font.setPixelSize(static_cast<int>(size * 0.62));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("K"));
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace kovrin
