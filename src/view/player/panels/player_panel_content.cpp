/*
 * Feeds the player's panels: diagnostic lines, cast tiles, quality choices and the aspect ratio.
 * Data flows one way, from the player state's signals into recompute(), which builds fresh lists
 * from the session controller and publishes them only when they differ from the stored ones.
 * Choices made in a panel go back through the player state, as a controller update, an on-screen
 * message or both. The object follows one player state at a time and keeps a panel hook on its
 * input while attached.
 */
#include "view/player/panels/player_panel_content.h"

#include <QVariantMap>
#include <algorithm>
#include <cmath>

#include "aspect_ratio/aspect_ratio_mode.h"
#include "service/cast/cast_device_model.h"
#include "utils/log.h"
#include "view/player/cast/cast_device_presentation.h"
#include "view/player/player_input_actions.h"
#include "view/player/player_view_state.h"

namespace corvane {

namespace {

// The limit for the text alone; the three dots come on top, so a cut summary has 31 characters.
constexpr qsizetype kErrorSummaryLength = 28;

// Shared by the option list and selectQuality(), so the label offered and the label compared
// cannot drift apart.
const QString kAutoQuality = QStringLiteral("Auto");

QString textOr(const QString& text, const QString& fallback) {
    return text.isEmpty() ? fallback : text;
}

}  // namespace

PlayerPanelContent::PlayerPanelContent(QObject* parent) : QObject(parent) {}

PlayerPanelContent::~PlayerPanelContent() {
    removePanelHook();
}

// Moves this object from one player state to another. Null is accepted: it detaches, and the
// recompute() at the end then empties the lines and tiles.
void PlayerPanelContent::setPlayerState(PlayerViewState* state) {
    if (m_state == state) {
        return;
    }
    // Has to run while m_state still points at the old state, or the old input would keep its
    // hook.
    removePanelHook();
    // Only the connections made here are cut, through their stored handles; others to the same
    // state stay.
    for (const auto& connection : std::as_const(m_connections)) {
        disconnect(connection);
    }
    m_connections.clear();
    m_state = state;
    if (state) {
        m_connections << connect(state, &PlayerViewState::uiChanged, this,
                                 &PlayerPanelContent::recompute);
        m_connections << connect(state, &PlayerViewState::rendererNameChanged, this,
                                 &PlayerPanelContent::recompute);
        installPanelHook();
    }
    // Sent once the new state is fully wired, so a listener that reads it back finds the hook and
    // connections in place.
    Q_EMIT playerStateChanged();
    recompute();
}

// The panel keys and buttons act only once a panel can be drawn; this object lives with
// the panels, so its presence is what installs the hook and its end what removes it.
void PlayerPanelContent::installPanelHook() {
    if (m_state && m_state->input()) {
        m_state->input()->setPanelHook([](PlayerPanel) {});
    }
}

void PlayerPanelContent::removePanelHook() {
    if (m_state && m_state->input()) {
        m_state->input()->setPanelHook({});
    }
}

// Builds everything anew on each signal and compares afterwards. Without a player state the lists
// stay empty and scanning false, which clears what was shown.
void PlayerPanelContent::recompute() {
    QList<DiagnosticLine> lines;
    QList<CastTile> tiles;
    bool scanning = false;
    if (m_state) {
        const PlayerSessionController& ui = *m_state->controller();
        lines = diagnosticLines(ui, m_state->isLive(), m_state->rendererName());
        tiles = castTiles(ui);
        scanning = ui.castScanning();
    }
    // Positions arrive several times a second; the panels rebuild only on a real change.
    if (lines != m_lines) {
        m_lines = std::move(lines);
        Q_EMIT diagnosticsChanged();
    }
    // Tiles and the scanning flag share one signal, so a scan that starts or ends without changing
    // a device still has to count as a change.
    if (tiles != m_tiles || scanning != m_scanning) {
        m_tiles = std::move(tiles);
        m_scanning = scanning;
        Q_EMIT castChanged();
    }
}

// ---- the lines ----

QList<PlayerPanelContent::DiagnosticLine> PlayerPanelContent::diagnosticLines(
    const PlayerSessionController& ui, bool live, const QString& rendererName) {
    // The device and its diagnostic are separate optionals: a device may be active before a
    // reading exists, so each line below falls back on its own.
    const std::optional<CastDeviceModel>& device = ui.activeCastDevice();
    const std::optional<CastPlaybackDiagnostic>& diagnostic = ui.castDiagnostic();
    // No device gives "desconectado", while a device with an empty name gives "-".
    const QString deviceName =
        device ? textOr(device->name, QStringLiteral("-")) : QStringLiteral("desconectado");

    // The diagnostic's own label comes first, then one derived from the device's capability; with
    // neither, the line shows "-".
    QString protocol = diagnostic ? diagnostic->protocolLabel : QString();
    if (protocol.isEmpty() && device) {
        protocol = castProtocolLabel(device->capability);
    }

    // Three answers: "aguardando" before there is a diagnostic, then "sim" or "nao" by whether it
    // carries a timeline.
    QString timeline = QStringLiteral("aguardando");
    if (diagnostic) {
        timeline = diagnostic->hasTimeline ? QStringLiteral("sim") : QStringLiteral("nao");
    }

    // The list order is the order the lines are published in. A live stream shows "Live" for its
    // duration, and a player that is not ready counts as buffering even when its buffering flag is
    // off.
    QList<DiagnosticLine> lines{
        {QStringLiteral("Posicao"), PlayerViewState::format(ui.position())},
        {QStringLiteral("Duracao"),
         live ? QStringLiteral("Live") : PlayerViewState::format(ui.duration())},
        {QStringLiteral("Volume"), volumeText(ui)},
        {QStringLiteral("Velocidade"), speedText(ui.speed())},
        {QStringLiteral("Estado"),
         ui.playing() ? QStringLiteral("reproduzindo") : QStringLiteral("pausado")},
        {QStringLiteral("Buffering atual"),
         ui.buffering() || !ui.ready() ? QStringLiteral("sim") : QStringLiteral("nao")},
        // The engine's cache length, as the screen configures it.
        {QStringLiteral("Cache configurado"), QStringLiteral("30s")},
        {QStringLiteral("Cast"), deviceName},
        {QStringLiteral("Codec/render"),
         QStringLiteral("Qt Quick + ") + textOr(rendererName, QStringLiteral("libmpv"))},
        {QStringLiteral("Dispositivo"), deviceName},
        {QStringLiteral("Protocolo"), textOr(protocol, QStringLiteral("-"))},
        {QStringLiteral("Estado remoto"),
         diagnostic ? textOr(diagnostic->state, QStringLiteral("sem leitura"))
                    : QStringLiteral("sem leitura")},
        {QStringLiteral("Posicao remota"),
         formatNullableDuration(diagnostic ? diagnostic->position : std::nullopt)},
        {QStringLiteral("Duracao remota"),
         formatNullableDuration(diagnostic ? diagnostic->duration : std::nullopt)},
        {QStringLiteral("Leitura de progresso"), timeline},
        {QStringLiteral("Origem"),
         diagnostic ? textOr(diagnostic->source, QStringLiteral("-")) : QStringLiteral("-")},
        {QStringLiteral("Ultima leitura"),
         formatDiagnosticTime(diagnostic ? diagnostic->checkedAt : QDateTime())},
    };
    // This line exists only when there is something to say: an error made of spaces alone folds to
    // an empty summary and adds nothing.
    if (diagnostic && diagnostic->error) {
        const QString summary = diagnosticErrorSummary(*diagnostic->error);
        if (!summary.isEmpty()) {
            lines.append({QStringLiteral("Falha"), summary});
        }
    }
    return lines;
}

QString PlayerPanelContent::diagnosticErrorSummary(const QString& text) {
    // Line breaks and runs of spaces become single spaces before counting, so the summary fits one
    // line. A text of 28 characters passes whole; one of 29 gives its first 28 and "...".
    const QString folded = text.simplified();
    // Counted in characters, so a cut never splits a surrogate pair.
    const QList<uint> codePoints = folded.toUcs4();
    if (codePoints.size() <= kErrorSummaryLength) {
        return folded;
    }
    // uint and char32_t have the same width, which the cast relies on. The length must be passed,
    // as the list has no terminating zero.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()),
                             kErrorSummaryLength) +
           QStringLiteral("...");
}

QString PlayerPanelContent::formatDiagnosticTime(const QDateTime& time) {
    // The default QDateTime that diagnosticLines() passes when there is no diagnostic is invalid
    // and ends here.
    if (!time.isValid()) {
        return QStringLiteral("-");
    }
    return time.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

// Zero is a real value and is formatted; only a missing duration gives "-".
QString PlayerPanelContent::formatNullableDuration(std::optional<Ms> duration) {
    return duration ? PlayerViewState::format(*duration) : QStringLiteral("-");
}

QString PlayerPanelContent::volumeText(const PlayerSessionController& ui) {
    // Muting sets the engine to 0; the screen keeps showing the volume that comes back.
    double volume = ui.muted() ? ui.volumeBeforeMute() : ui.volume();
    // This has to precede the clamp: NaN passes through std::clamp unchanged, and lround() has no
    // defined result for it. Infinities also become 0 here, not 100.
    if (!std::isfinite(volume)) {
        volume = 0;
    }
    // Clamped, then rounded: 49.6 gives "50%" and 130 gives "100%".
    return QString::number(std::lround(std::clamp(volume, 0.0, 100.0))) + QStringLiteral("%");
}

QString PlayerPanelContent::speedText(double speed) {
    // Uses the fewest digits that still give the same number, with a point in every locale: 1.25
    // gives "1.25x", while 1 comes out as "1" and becomes "1.0x" below.
    QString text = QString::number(speed, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.'))) {
        text += QStringLiteral(".0");
    }
    return text + QStringLiteral("x");
}

// The structs are kept for the comparison in recompute(); they become maps with named keys only
// when the list is read.
QVariantList PlayerPanelContent::diagnosticLinesValue() const {
    QVariantList list;
    for (const DiagnosticLine& line : m_lines) {
        list.append(QVariantMap{{QStringLiteral("label"), line.label},
                                {QStringLiteral("value"), line.value}});
    }
    return list;
}

// ---- the cast tiles ----

QList<PlayerPanelContent::CastTile> PlayerPanelContent::castTiles(
    const PlayerSessionController& ui) {
    // True for every tile as soon as one device is connecting or disconnecting, so a tile can tell
    // that another one is occupied.
    const bool busy = ui.connectingCastDeviceId() || ui.disconnectingCastDeviceId();
    QList<CastTile> tiles;
    for (const CastDeviceModel& device : ui.castDevices()) {
        CastTile tile;
        tile.id = device.id;
        tile.name = device.name;
        tile.brand = casttile::brand(device);
        tile.icon = casttile::icon(device);
        tile.address = device.address;
        tile.limited = device.hasLimitedChromecastCompatibility();
        tile.active = ui.isActiveCastDevice(device.id);
        // An empty optional never equals an id, so with nothing in progress both flags are false.
        tile.connecting = ui.connectingCastDeviceId() == device.id;
        tile.disconnecting = ui.disconnectingCastDeviceId() == device.id;
        tile.busy = busy;
        tiles.append(tile);
    }
    return tiles;
}

QVariantList PlayerPanelContent::castTilesValue() const {
    QVariantList list;
    for (const CastTile& tile : m_tiles) {
        list.append(QVariantMap{
            {QStringLiteral("id"), tile.id},
            {QStringLiteral("name"), tile.name},
            {QStringLiteral("brand"), tile.brand},
            {QStringLiteral("icon"), tile.icon},
            {QStringLiteral("address"), tile.address},
            {QStringLiteral("limited"), tile.limited},
            {QStringLiteral("active"), tile.active},
            {QStringLiteral("connecting"), tile.connecting},
            {QStringLiteral("disconnecting"), tile.disconnecting},
            {QStringLiteral("busy"), tile.busy},
        });
    }
    return list;
}

// ---- quality ----

QList<PlayerPanelContent::QualityOption> PlayerPanelContent::qualityOptions() {
    // Only the automatic choice exists today; the others say so when tapped.
    return {{kAutoQuality, true},
            {QStringLiteral("360p"), false},
            {QStringLiteral("720p"), false},
            {QStringLiteral("1080p"), false},
            {QStringLiteral("4K"), false}};
}

QVariantList PlayerPanelContent::qualityOptionsValue() const {
    QVariantList list;
    for (const QualityOption& option : qualityOptions()) {
        list.append(QVariantMap{{QStringLiteral("label"), option.label},
                                {QStringLiteral("selected"), option.selected}});
    }
    return list;
}

// Only shows a message: no choice here changes the player's quality. An unknown label is logged
// and shows nothing.
void PlayerPanelContent::selectQuality(const QString& label) {
    if (!m_state) {
        return;
    }
    const QList<QualityOption> options = qualityOptions();
    const bool known = std::any_of(options.begin(), options.end(),
                                   [&](const QualityOption& o) { return o.label == label; });
    if (!known) {
        qCWarning(lcPlayer).noquote() << "[CORVANE Player] quality.unknown " + label;
        return;
    }
    // "Auto" is confirmed as chosen; "720p" gives "720p pendente".
    if (label == kAutoQuality) {
        m_state->showOsd(QStringLiteral("Qualidade automatica"), QStringLiteral("hd"));
    } else {
        // The icon font has no outlined HD: the other quality badge stands for "not yet".
        m_state->showOsd(label + QStringLiteral(" pendente"), QStringLiteral("high_quality"));
    }
}

// ---- closing, aspect ratio ----

void PlayerPanelContent::closePanel() {
    if (!m_state) {
        return;
    }
    // The panel is cleared through updatePlayerUi(), not on the controller directly, and the
    // hiding of the controls is requested after that.
    m_state->updatePlayerUi([](PlayerSessionController& c) { c.setPanel(PlayerPanel::None); });
    m_state->scheduleControlsHide();
}

void PlayerPanelContent::selectAspectRatioMode(int mode) {
    if (!m_state) {
        return;
    }
    // The mode arrives as a plain int, so it is checked before use; an unknown number is logged
    // and leaves the current ratio alone.
    const std::optional<PlayerAspectRatioMode> known = aspectRatioModeFromInt(mode);
    if (!known) {
        qCWarning(lcPlayer) << "[CORVANE Player] aspect.unknown" << mode;
        return;
    }
    // A plain copy for the lambda to capture by value, so it does not depend on this function's
    // locals.
    const PlayerAspectRatioMode chosen = *known;
    m_state->updatePlayerUi([chosen](PlayerSessionController& c) { c.setAspectRatioMode(chosen); });
    m_state->showOsd(aspectRatioModeLabel(chosen), aspectRatioModeIcon(chosen));
}

}  // namespace corvane
