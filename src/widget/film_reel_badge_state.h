#pragma once
// The film-reel badge's life: invisible at first, shown a moment after the first frame,
// compacted after a while, then settled; once compact, the pointer over it makes it large
// again. FilmReelFloatingBadge.qml draws it from these flags.

#include <QObject>
#include <QTimer>
#include <chrono>

#include <QtQml/qqmlregistration.h>

namespace corvane {

struct FilmReelBadgeTimings {
    std::chrono::milliseconds showDelay{180};
    std::chrono::milliseconds compactDelay{8000};
    std::chrono::milliseconds settleDelay{620};

    // What badges built from QML take; tests shorten it before they build one.
    static FilmReelBadgeTimings& standard() {
        static FilmReelBadgeTimings timings;
        return timings;
    }
};

class FilmReelBadgeState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool compact READ compact NOTIFY changed)
    Q_PROPERTY(bool settled READ settled NOTIFY changed)
    Q_PROPERTY(bool hovered READ hovered WRITE setHovered NOTIFY changed)
    Q_PROPERTY(bool large READ large NOTIFY changed)
    Q_PROPERTY(bool started READ started NOTIFY changed)

public:
    explicit FilmReelBadgeState(QObject* parent = nullptr);
    explicit FilmReelBadgeState(FilmReelBadgeTimings timings, QObject* parent = nullptr);
    ~FilmReelBadgeState() override;

    bool shown() const { return m_visible; }
    bool compact() const { return m_compact; }
    bool settled() const { return m_settled; }
    bool hovered() const { return m_hovered; }
    // Large until compacted, and again while hovered.
    bool large() const { return !m_compact || m_hovered; }
    bool started() const { return m_started; }
    // Whether any of the three timers runs.
    bool pending() const;

    // The end of the first frame with the badge (once).
    Q_INVOKABLE void firstFrameShown();
    // Entering sets the flag only once compact; leaving always clears it.
    void setHovered(bool hovered);
    // The badge goes: the timers stop.
    Q_INVOKABLE void dispose();

Q_SIGNALS:
    void changed();

private:
    FilmReelBadgeTimings m_timings;
    QTimer m_showTimer;
    QTimer m_compactTimer;
    QTimer m_settleTimer;
    bool m_visible = false;
    bool m_compact = false;
    bool m_settled = true;
    bool m_hovered = false;
    bool m_started = false;
};

}  // namespace corvane
