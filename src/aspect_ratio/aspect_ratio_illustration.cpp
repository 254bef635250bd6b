/*
 * Draws a rounded dark screen frame with a gradient picture inside it, placed according to the
 * aspect-ratio mode, and wraps that drawing in a Qt Quick item. The item's paint hands its mode
 * and current size to the free function, which fills the frame, clips to it, lets the scene code
 * draw, then strokes the border on top. Insets and radii are fixed pixel values, so a larger area
 * gets a larger scene but the same margins, and the Original picture doesn't grow at all.
 */
#include "aspect_ratio/aspect_ratio_illustration.h"

#include <QDebug>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace corvane {

namespace {

constexpr QRgb kFrameFill = 0xFF070A10;
constexpr qreal kFrameRadius = 7;
constexpr qreal kPictureRadius = 4;

QColor white(qreal alpha) {
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

QColor black(qreal alpha) {
    return QColor::fromRgbF(0, 0, 0, float(alpha));
}

// Takes edges instead of a width and height: corners(21, 12, 71, 46) is 50 wide and 34 high.
QRectF corners(qreal left, qreal top, qreal right, qreal bottom) {
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QPainterPath rounded(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The picture: a diagonal gradient with a light stroke along the same diagonal, stopping
// 8 px short of both corners.
void paintPicture(QPainter& painter, const QRectF& r) {
    QLinearGradient gradient(r.topLeft(), r.bottomRight());
    gradient.setColorAt(0.0, QColor::fromRgba(0xFF48D7FF));
    gradient.setColorAt(0.5, QColor::fromRgba(0xFFFF3F68));
    gradient.setColorAt(1.0, QColor::fromRgba(0xFFFFC24B));
    painter.fillPath(rounded(r, kPictureRadius), gradient);

    QPen stroke(white(0.24), 2);
    // The translucent line is drawn as two halves that meet at the centre. Flat caps end exactly
    // there; longer caps would overlap and leave a brighter spot.
    stroke.setCapStyle(Qt::FlatCap);
    painter.setPen(stroke);
    painter.drawLine(r.topLeft() + QPointF(8, 8), r.center());
    painter.drawLine(r.center(), r.bottomRight() - QPointF(8, 8));
}

void strokeOutline(QPainter& painter, const QRectF& r, qreal alpha) {
    painter.setPen(QPen(white(alpha), 1));
    // drawPath also fills with the current brush, so a brush left on the painter would cover the
    // picture.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(rounded(r, kPictureRadius));
}

void paintScene(QPainter& painter, PlayerAspectRatioMode mode, qreal w, qreal h) {
    switch (mode) {
        case PlayerAspectRatioMode::Original: {
            // The picture keeps its own size whatever the area.
            const QRectF picture = corners(21, 12, 71, 46);
            paintPicture(painter, picture);
            strokeOutline(painter, picture, 0.44);
            return;
        }
        case PlayerAspectRatioMode::Contain: {
            // At 92x58 the bars span x 2 to 17 and 75 to 90, and the picture fills the 58 px
            // between them.
            painter.fillRect(corners(2, 3, 17, h - 3), black(0.58));
            painter.fillRect(corners(w - 17, 3, w - 2, h - 3), black(0.58));
            const QRectF picture = corners(17, 8, w - 17, h - 8);
            paintPicture(painter, picture);
            strokeOutline(painter, picture, 0.52);
            return;
        }
        case PlayerAspectRatioMode::Cover:
            // Wider than the frame: the clip cuts its sides, and the strips mark the cut.
            paintPicture(painter, corners(-8, 3, w + 8, h - 3));
            // The picture runs from -8 to w + 8 and the clip starts at x = 2, so 10 px are lost on
            // each side; of this strip, x 2 to 9 shows.
            painter.fillRect(corners(0, 3, 9, h - 3), black(0.20));
            painter.fillRect(corners(w - 9, 3, w, h - 3), black(0.20));
            return;
    }
}

}  // namespace

void paintAspectRatioIllustration(QPainter& painter, PlayerAspectRatioMode mode,
                                  const QSizeF& size) {
    const qreal w = size.width();
    const qreal h = size.height();
    const QPainterPath frame = rounded(corners(2, 3, w - 2, h - 3), kFrameRadius);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(frame, QColor::fromRgba(kFrameFill));

    painter.save();
    // Intersecting keeps a clip the caller has already set.
    painter.setClipPath(frame, Qt::IntersectClip);
    paintScene(painter, mode, w, h);
    painter.restore();

    // Stroked after the inner restore, because the frame clip would cut off the outer half of this
    // line.
    painter.setPen(QPen(white(0.22), 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(frame);
    painter.restore();
}

AspectRatioIllustration::AspectRatioIllustration(QQuickItem* parent) : QQuickPaintedItem(parent) {
    // At this size the fixed Original picture sits centred, with 21 px at each side and 12 px
    // above and below.
    setImplicitSize(92, 58);
    setAntialiasing(true);
}

void AspectRatioIllustration::setMode(int mode) {
    const auto known = aspectRatioModeFromInt(mode);
    if (!known) {
        qWarning().noquote() << "AspectRatioIllustration: no aspect-ratio mode" << mode
                             << "- keeping" << static_cast<int>(m_mode);
        return;
    }
    if (*known == m_mode) {
        return;
    }
    // Stored before the signal, so handlers that read mode get the new value.
    m_mode = *known;
    update();
    Q_EMIT modeChanged();
}

void AspectRatioIllustration::paint(QPainter* painter) {
    paintAspectRatioIllustration(*painter, m_mode, size());
}

}  // namespace corvane
