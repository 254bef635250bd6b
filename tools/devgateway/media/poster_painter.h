#pragma once
// Pictures the demo catalogue draws for itself: a gradient with the title on it.

#include <QByteArray>
#include <QSize>
#include <QString>

namespace devgw {

struct PosterRequest {
    QSize size;
    QString title;
    QString subtitle;  // year, episode label ...
    int hue = 200;     // 0..359, the picture's main colour
    bool png = false;  // JPEG otherwise
};

// Encoded image bytes. Text is drawn only when a GUI application exists (fonts need one).
QByteArray paintPoster(const PosterRequest& picture);

}  // namespace devgw
