#pragma once
// The small drawing on each aspect-ratio card: a screen frame with what the mode does to a
// picture inside it (the whole picture at its own size, the whole picture between side
// bars, or a picture wider than the frame with its cut edges darkened).

#include <QQuickPaintedItem>
#include <QSizeF>

#include <QtQml/qqmlregistration.h>

#include "aspect_ratio/aspect_ratio_mode.h"

class QPainter;

namespace corvane {

// Paints the drawing of mode into an area of the given size whose top-left corner is the
// painter's origin. Pixels outside the rounded frame stay untouched.
void paintAspectRatioIllustration(QPainter& painter, PlayerAspectRatioMode mode,
                                  const QSizeF& size);

class AspectRatioIllustration : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // A PlayerAspectRatioMode value; any other number is refused with a warning.
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY modeChanged)

public:
    explicit AspectRatioIllustration(QQuickItem* parent = nullptr);

    int mode() const { return static_cast<int>(m_mode); }
    // Repaints only when the mode changes: a card rebuilt with its own mode keeps its pixels.
    void setMode(int mode);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void modeChanged();

private:
    PlayerAspectRatioMode m_mode = PlayerAspectRatioMode::Original;
};

}  // namespace corvane
