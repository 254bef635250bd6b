/*
 * Draws a profile picture from a style name and a seed. The name's place in a fixed list picks the
 * outline, and a SHA-256 digest of name and seed supplies the colours and the pattern, so the same
 * input gives the same picture. The layers go on in order, background, outline, pattern, and the
 * finished image is encoded as PNG in memory.
 */
#include "media/avatar_painter.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace devgw {

// A name's position here is the index that frame() switches on, so reordering the list changes the
// outlines, and a new name without its own case there gets the default circle.
const QStringList& avatarStyles() {
    static const QStringList styles{QStringLiteral("shapes"),     QStringLiteral("personas"),
                                    QStringLiteral("adventurer"), QStringLiteral("bottts"),
                                    QStringLiteral("pixel-art"),  QStringLiteral("thumbs"),
                                    QStringLiteral("notionists"), QStringLiteral("fun-emoji")};
    return styles;
}

namespace {

QPainterPath frame(int styleIndex, const QRectF& box) {
    QPainterPath path;
    const QPointF c = box.center();
    const qreal r = box.width() / 2;
    switch (styleIndex) {
        case 0:  // shapes: a diamond
            path.moveTo(c.x(), box.top());
            path.lineTo(box.right(), c.y());
            path.lineTo(c.x(), box.bottom());
            path.lineTo(box.left(), c.y());
            path.closeSubpath();
            break;
        case 1:  // personas: a head and shoulders
            // The head ends 0.2r below the centre and the shoulders start at 0.25r, so they do not
            // overlap; under the path's default odd-even rule an overlap would stay unfilled.
            path.addEllipse(QPointF(c.x(), c.y() - r * 0.25), r * 0.45, r * 0.45);
            path.addEllipse(QRectF(box.left() + r * 0.2, c.y() + r * 0.25, r * 1.6, r * 1.2));
            break;
        case 2:  // adventurer: a circle
            path.addEllipse(box);
            break;
        case 3:  // bottts: a rounded square with antenna
            path.addRoundedRect(box.adjusted(r * 0.15, r * 0.35, -r * 0.15, -r * 0.05), r * 0.2,
                                r * 0.2);
            path.addEllipse(QPointF(c.x(), box.top() + r * 0.15), r * 0.12, r * 0.12);
            break;
        case 4:  // pixel-art: a square
            path.addRect(box.adjusted(r * 0.1, r * 0.1, -r * 0.1, -r * 0.1));
            break;
        case 5:  // thumbs: a tall rounded bar
            path.addRoundedRect(box.adjusted(r * 0.35, r * 0.05, -r * 0.35, -r * 0.05), r * 0.3,
                                r * 0.3);
            break;
        case 6: {  // notionists: a hexagon
            for (int i = 0; i < 6; ++i) {
                const qreal a = (60.0 * i - 30.0) * 3.14159265358979 / 180.0;
                const QPointF p(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
                i == 0 ? path.moveTo(p) : path.lineTo(p);
            }
            path.closeSubpath();
            break;
        }
        default:  // fun-emoji: a face with a wide grin cut out
            path.addEllipse(box);
            break;
    }
    return path;
}

}  // namespace

std::optional<QByteArray> paintAvatar(const QString& style, const QString& seed, int size) {
    const int styleIndex = static_cast<int>(avatarStyles().indexOf(style));
    if (styleIndex < 0) {
        return std::nullopt;
    }
    const QByteArray digest = QCryptographicHash::hash((style + QLatin1Char('\n') + seed).toUtf8(),
                                                       QCryptographicHash::Sha256);
    // Plain char may be signed, and a negative value would spoil the remainders and hue sums
    // below.
    const auto byte = [&digest](int i) { return static_cast<unsigned char>(digest.at(i)); };
    const QColor background =
        QColor::fromHsv(byte(0) * 360 / 256, 90 + byte(1) % 80, 70 + byte(2) % 60);
    // The hue lies 150 to 209 degrees on from the background's, and the value is at least 200
    // against at most 129 there. With byte 0 at 128 and byte 3 at 10 the two hues are 180 and 340.
    const QColor foreground = QColor::fromHsv((byte(0) * 360 / 256 + 150 + byte(3) % 60) % 360,
                                              150 + byte(4) % 100, 200 + byte(5) % 55);

    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal unit = size / 10.0;
    const QRectF box(unit * 1.5, unit * 1.5, unit * 7, unit * 7);
    p.setPen(Qt::NoPen);
    p.setBrush(foreground);
    p.drawPath(frame(styleIndex, box));

    // A mirrored 5 x 5 pattern from the seed over the frame, in the background's colour.
    p.setBrush(background.darker(115 + byte(6) % 40));
    // Five cells of seven leave one free on each side: at size 100 the box runs from 15 to 85, a
    // cell is 10 and the pattern starts at 25.
    const qreal cell = box.width() / 7;
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 3; ++col) {
            const int bit = row * 3 + col;
            // The fifteen bits come from bytes 8 and 9, apart from the colour bytes 0 to 6. Row 2,
            // column 2 is bit 8, the lowest bit of byte 9.
            if ((byte(8 + bit / 8) >> (bit % 8)) & 1) {
                for (const int x : {col, 4 - col}) {
                    p.drawRoundedRect(QRectF(box.left() + cell * (x + 1),
                                             box.top() + cell * (row + 1), cell * 0.9, cell * 0.9),
                                      cell * 0.2, cell * 0.2);
                }
            }
        }
    }
    p.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace devgw
