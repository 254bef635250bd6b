#pragma once
// What the player's side panels show and do, bound to the screen's state: the diagnostic
// lines, the cast panel's tiles, the quality choices, the panel close and the aspect-ratio
// choice. It follows the state's rebuilds; the panels' QML only lays these out.

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <chrono>
#include <optional>

#include "controller/player_session_controller.h"
#include "view/player/player_view_state.h"

namespace corvane {

class PlayerPanelContent : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(corvane::PlayerViewState* playerState READ playerState WRITE setPlayerState NOTIFY
                   playerStateChanged)
    // [{label, value}]: the screen's lines, then (from castGroupStart) the receiver's.
    Q_PROPERTY(QVariantList diagnosticLines READ diagnosticLinesValue NOTIFY diagnosticsChanged)
    Q_PROPERTY(int castGroupStart READ castGroupStart CONSTANT)
    // [{id, name, brand, icon, address, limited, active, connecting, disconnecting, busy}]
    Q_PROPERTY(QVariantList castTiles READ castTilesValue NOTIFY castChanged)
    Q_PROPERTY(bool castScanning READ castScanning NOTIFY castChanged)
    // No receiver found and no scan running.
    Q_PROPERTY(bool castEmptyShown READ castEmptyShown NOTIFY castChanged)
    // [{label, selected}]
    Q_PROPERTY(QVariantList qualityOptions READ qualityOptionsValue CONSTANT)

public:
    using Ms = std::chrono::milliseconds;

    struct DiagnosticLine {
        QString label;
        QString value;
        bool operator==(const DiagnosticLine&) const = default;
    };

    struct CastTile {
        QString id;
        QString name;
        QString brand;
        QString icon;
        QString address;
        bool limited = false;
        bool active = false;
        bool connecting = false;
        bool disconnecting = false;
        bool busy = false;
        bool operator==(const CastTile&) const = default;
    };

    struct QualityOption {
        QString label;
        bool selected = false;
    };

    // The first line of the receiver's group ("Dispositivo").
    static constexpr int kCastGroupStart = 9;

    explicit PlayerPanelContent(QObject* parent = nullptr);
    ~PlayerPanelContent() override;

    PlayerViewState* playerState() const { return m_state; }
    void setPlayerState(PlayerViewState* state);

    // The panels' contents for a state; pure.
    static QList<DiagnosticLine> diagnosticLines(const PlayerSessionController& ui, bool live,
                                                 const QString& rendererName);
    static QList<CastTile> castTiles(const PlayerSessionController& ui);
    static QList<QualityOption> qualityOptions();

    // White space folded to single blanks; past 28 characters, cut with "...".
    static QString diagnosticErrorSummary(const QString& text);
    // Local HH:mm:ss; "-" for none.
    static QString formatDiagnosticTime(const QDateTime& time);
    // The player's clock; "-" for none.
    static QString formatNullableDuration(std::optional<Ms> duration);
    // Whole percent, halves away from zero; while muted, the volume the mute put aside.
    static QString volumeText(const PlayerSessionController& ui);
    // The shortest decimal form with at least one decimal, then "x": 1.0x, 1.25x.
    static QString speedText(double speed);

    const QList<DiagnosticLine>& currentDiagnosticLines() const { return m_lines; }
    const QList<CastTile>& currentCastTiles() const { return m_tiles; }

    QVariantList diagnosticLinesValue() const;
    int castGroupStart() const { return kCastGroupStart; }
    QVariantList castTilesValue() const;
    bool castScanning() const { return m_scanning; }
    bool castEmptyShown() const { return m_tiles.isEmpty() && !m_scanning; }
    QVariantList qualityOptionsValue() const;

    // A quality tile's tap: only a message, the stream and the marks stay as they are.
    Q_INVOKABLE void selectQuality(const QString& label);
    // The close buttons: no panel, and the controls' timer starts again.
    Q_INVOKABLE void closePanel();
    // The aspect-ratio panel's choice (a PlayerSessionController::AspectRatioMode); the
    // panel stays open.
    Q_INVOKABLE void selectAspectRatioMode(int mode);

Q_SIGNALS:
    void playerStateChanged();
    void diagnosticsChanged();
    void castChanged();

private:
    void recompute();
    void installPanelHook();
    void removePanelHook();

    QPointer<PlayerViewState> m_state;
    QList<QMetaObject::Connection> m_connections;
    QList<DiagnosticLine> m_lines;
    QList<CastTile> m_tiles;
    bool m_scanning = false;
};

}  // namespace corvane
