/*
 * Paints a poster in layers and returns it as encoded bytes. An opaque gradient in the requested
 * hue comes first, then a translucent glow and a shade over the lower half, and last the title and
 * subtitle if fonts can be used. Text sizes and margins follow from the picture's size, so one
 * routine serves small and large pictures.
 */
#include "media/poster_painter.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace devgw {

QByteArray paintPoster(const PosterRequest& picture) {
    // A default QSize is -1 by -1 and so not valid, which makes the fallback apply when no size
    // was set.
    const QSize size = picture.size.isValid() ? picture.size : QSize(342, 513);
    // A new QImage holds undefined pixels; the opaque base gradient must cover them before the
    // translucent layers blend.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The remainder keeps the sign in C++, so -30 stays -30 until 360 is added, giving 330;
    // fromHsv needs 0 to 359.
    const int hue = ((picture.hue % 360) + 360) % 360;
    QLinearGradient base(0, 0, size.width(), size.height());
    base.setColorAt(0.0, QColor::fromHsv(hue, 170, 150));
    base.setColorAt(1.0, QColor::fromHsv((hue + 60) % 360, 200, 40));
    p.fillRect(image.rect(), base);

    // A soft light so the pictures do not all look flat.
    const int r = qMax(size.width(), size.height()) / 2;
    QRadialGradient glow(QPointF(size.width() * 0.7, size.height() * 0.3), r);
    glow.setColorAt(0.0, QColor::fromHsv((hue + 30) % 360, 90, 255, 120));
    glow.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.fillRect(image.rect(), glow);

    QLinearGradient shade(0, size.height() * 0.5, 0, size.height());
    shade.setColorAt(0.0, QColor(0, 0, 0, 0));
    shade.setColorAt(1.0, QColor(0, 0, 0, 170));
    p.fillRect(image.rect(), shade);

    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Text keeps clear of the top and bottom sixth, which a card's cover crop may cut,
        // and of the side margins.
        const int margin = size.width() / 14;
        const int safeTop = size.height() / 6;
        const int safeBottom = size.height() - size.height() / 6;
        // At 342 x 513 the margin is 24 and the title gets 294 x 172 pixels from y = 256 down to
        // 428. The subtitle's area ends at 256, so the two do not overlap.
        const QRect textArea(margin, size.height() / 2, size.width() - 2 * margin,
                             safeBottom - size.height() / 2);
        QFont titleFont;
        titleFont.setBold(true);
        int flags = Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap;
        // The largest size at which the whole title fits its box; a word too long for a
        // line is broken anywhere.
        for (int pixel = qMax(10, qMin(size.width(), size.height()) / 9);; --pixel) {
            titleFont.setPixelSize(pixel);
            const QFontMetrics metrics(titleFont);
            QRect needed = metrics.boundingRect(textArea, flags, picture.title);
            if (needed.width() > textArea.width()) {
                // Once set, the flag stays for the smaller sizes tried next and for the final
                // drawText, so measuring and drawing break lines alike.
                flags |= Qt::TextWrapAnywhere;
                needed = metrics.boundingRect(textArea, flags, picture.title);
            }
            // The start is at least 10, so the search stops at 8 at the latest; a title still too
            // big there is cut by the clip below.
            if (pixel <= 8 ||
                (needed.width() <= textArea.width() && needed.height() <= textArea.height())) {
                break;
            }
        }
        p.save();
        p.setClipRect(textArea);
        p.setFont(titleFont);
        p.setPen(Qt::white);
        p.drawText(textArea, flags, picture.title);
        p.restore();
        if (!picture.subtitle.isEmpty()) {
            QFont small;
            small.setPixelSize(qMax(8, qMin(size.width(), size.height()) / 18));
            p.setFont(small);
            p.setPen(QColor(230, 230, 235));
            const QRect subtitleArea(margin, safeTop, size.width() - 2 * margin,
                                     size.height() / 2 - safeTop);
            p.save();
            p.setClipRect(subtitleArea);
            p.drawText(subtitleArea, Qt::AlignLeft | Qt::AlignTop, picture.subtitle);
            p.restore();
        }
    }
    p.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, picture.png ? "PNG" : "JPG", 85);
    return bytes;
}

}  // namespace devgw
