// The cast road through the whole app: sign in, play a demo movie, find the three fake
// receivers, cast to the Chromecast (fetched through the local proxy), switch to the DLNA
// renderer, disconnect, cast again and close: the progress is saved at the receiver's
// position, as the gateway tells afterwards.

#include <QElapsedTimer>
#include <QHash>
#include <QQuickItem>
#include <QSizeF>
#include <QVariant>
#include <algorithm>
#include <optional>

#include "e2e_road.h"
#include "model/catalog_item_model.h"
#include "model/catalog_source_model.h"
#include "test_env.h"

using namespace corvane;
using namespace corvane::e2e;

namespace {

// Returns right after the click on Ana; the next step has to wait for the home page itself, as
// playFirstMovie does for its cards.
void signIn(Road& road) {
    road.step(QStringLiteral("sign in"));
    road.typeInto(road.waitForItem(QStringLiteral("loginField"), std::chrono::seconds(60)),
                  QStringLiteral("demo"));
    road.typeInto(road.waitForItem(QStringLiteral("passwordField")), QStringLiteral("demo1234"));
    road.shot(QStringLiteral("login"));
    road.click(road.find(QStringLiteral("loginSubmit")));
    road.step(QStringLiteral("pick Ana"));
    QQuickItem* ana = nullptr;
    road.waitFor(
        [&] {
            // The objectName is matched by its prefix only, so the name property picks the card.
            // value(0) gives a null pointer for an empty list, which keeps the wait going.
            ana = road.allMatching([](QQuickItem* item) {
                          return item->objectName().startsWith(QLatin1String("profileCard")) &&
                                 item->property("name").toString() == QLatin1String("Ana");
                      })
                      .value(0);
            return ana != nullptr;
        },
        QStringLiteral("the profile Ana"));
    road.click(ana);
}

// Ana's token at the gateway, signed in apart from the app.
QString anaToken(Road& road) {
    // Two requests in a row: the account's login gives the profile list and a first token, and
    // choosing the profile with that token gives the one returned.
    const Json session =
        road.post(QStringLiteral("auth_service_v1"), QStringLiteral("player_auth_login"),
                  {{"login", "demo"}, {"password", "demo1234"}});
    qint64 ana = 0;
    for (const Json& profile : session["profiles"]) {
        if (profile.value("name", std::string()) == "Ana") {
            ana = profile.value("id", qint64(0));
        }
    }
    road.require(ana > 0, QStringLiteral("the profile Ana at the gateway"));
    const Json chosen = road.post(
        QStringLiteral("auth_service_v1"), QStringLiteral("player_perfil_selecionar"),
        {{"profile_id", ana}}, QString::fromStdString(session["access_token"].get<std::string>()));
    return QString::fromStdString(chosen["access_token"].get<std::string>());
}

// The saved positions of a title's sources, by source id (none where nothing is saved).
QHash<qint64, qint64> savedPositions(Road& road, const QString& token, qint64 itemId) {
    const Json detail =
        road.post(QStringLiteral("catalog_service_v1"), QStringLiteral("player_catalog_detalhe"),
                  {{"item_id", itemId}}, token);
    QHash<qint64, qint64> positions;
    for (const Json& source : detail["sources"]) {
        // A source whose position is not a number is left out, while a saved 0 is kept: an empty
        // result means that no source has a saved position.
        if (source["position_seconds"].is_number()) {
            positions.insert(source.value("id", qint64(0)),
                             source["position_seconds"].get<qint64>());
        }
    }
    return positions;
}

CatalogItemModel itemOf(QQuickItem* card) {
    return card->property("item").value<CatalogItemModel>();
}

// Opens the first demo movie of the home grid and plays it from its title page.
QQuickItem* playFirstMovie(Road& road, CatalogItemModel& played) {
    road.step(QStringLiteral("open a movie"));
    const QString token = anaToken(road);
    QQuickItem* card = nullptr;
    // Leaves what it finds in card. The order of the tests matters for the cost: savedPositions
    // asks the gateway and runs the event loop while it waits, so it comes last and only for a
    // movie that lies wholly in view.
    auto movieInView = [&] {
        for (QQuickItem* c : road.all(QStringLiteral("catalogCard"))) {
            const CatalogItemModel item = itemOf(c);
            // One never started, so it plays from its start.
            if (item.contentType == QLatin1String("movie") && road.inView(c) &&
                savedPositions(road, token, item.id).isEmpty()) {
                card = c;
                return true;
            }
        }
        return false;
    };
    road.waitForItem(QStringLiteral("catalogCard"), std::chrono::seconds(60));
    // The grid lies below the banner and the row: the page is wheeled down to it.
    for (int notch = 0; notch < 40 && !movieInView(); ++notch) {
        road.wheel(-120);
        corvane::test::waitUntil(movieInView, std::chrono::milliseconds(250));
    }
    road.require(card != nullptr, QStringLiteral("a movie card in view"));
    // Copied before the click, since the card belongs to the home page and the id is still needed
    // after the player has closed.
    played = itemOf(card);
    road.shot(QStringLiteral("home"));
    road.click(card);
    road.step(QStringLiteral("play ") + played.title);
    QQuickItem* play = road.waitForItem(QStringLiteral("detailPlayButton"));
    // The button can be visible before it is enabled, and a disabled one would ignore the click.
    road.waitFor([&] { return play->isEnabled(); }, QStringLiteral("the play button enabled"));
    road.click(play);
    QQuickItem* player = road.waitForItem(QStringLiteral("playerView"));
    QObject* state = player->property("playerState").value<QObject*>();
    QObject* ui = player->property("ui").value<QObject*>();
    road.require(state && ui, QStringLiteral("the player's state"));
    road.waitFor([&] { return ui->property("playing").toBool(); },
                 QStringLiteral("the movie playing"));
    // Back to the start (key 0) wherever the title resumed, so its end is 20 s away.
    road.key(Qt::Key_0);
    road.waitFor(
        [&] {
            // The lower bound shows that playback moves on after the key, the upper one that the
            // jump took place: a title resumed at 12000 ms stays outside until it is back near 0.
            const qint64 at = ui->property("positionMs").toLongLong();
            return at >= 500 && at < 5000;
        },
        QStringLiteral("the movie playing from its start"));
    road.shot(QStringLiteral("playing"));
    // The demo movie lasts 20 s: it is paused so its end never closes the player while the
    // road looks for receivers.
    road.hover(player);
    road.click(road.waitForItem(QStringLiteral("playerPlayButton")));
    road.waitFor([&] { return !ui->property("playing").toBool(); },
                 QStringLiteral("the movie paused"));
    return player;
}

// The player's cast receivers as the cast panel lists them, top to bottom.
QList<QQuickItem*> deviceTiles(Road& road) {
    // A tile folded to height 0 can still count as a visible item, so the height is tested as
    // well.
    QList<QQuickItem*> tiles = road.allMatching([](QQuickItem* item) {
        return item->objectName().startsWith(QLatin1String("castDeviceTile_")) &&
               item->height() > 0;
    });
    // Sorted by the place on the screen, because tree order need not be the order shown.
    std::sort(tiles.begin(), tiles.end(), [](QQuickItem* a, QQuickItem* b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    return tiles;
}

QQuickItem* tileNamed(Road& road, const QString& name) {
    for (QQuickItem* tile : deviceTiles(road)) {
        if (tile->property("name").toString() == name) {
            return tile;
        }
    }
    return nullptr;
}

// The value of the diagnostics panel's line with that label, or none while it is not shown.
std::optional<QString> diagnostic(Road& road, const QString& label) {
    // An absent line gives an empty optional, which differs from a line with empty text. Compared
    // with a text, == is then false and != is true.
    for (QQuickItem* line : road.all(QStringLiteral("playerDiagnosticLine"))) {
        if (line->property("label").toString() == label) {
            return line->property("value").toString();
        }
    }
    return std::nullopt;
}

void showControls(Road& road, QQuickItem* player) {
    road.hover(player);
    QObject* ui = player->property("ui").value<QObject*>();
    road.waitFor([&] { return ui->property("controlsVisible").toBool(); },
                 QStringLiteral("the player's controls"));
}

void openCastPanel(Road& road, QQuickItem* player) {
    showControls(road, player);
    road.click(road.waitForItem(QStringLiteral("playerCastButton")));
    road.waitForItem(QStringLiteral("playerCastPanel"));
}

// Needs the cast panel open, as the tiles are looked for among visible items. It serves a first
// cast and a switch from another receiver alike.
void castTo(Road& road, QObject* ui, const QString& name) {
    road.step(QStringLiteral("cast to ") + name);
    QQuickItem* tile = nullptr;
    road.waitFor([&] { return (tile = tileNamed(road, name)) != nullptr; }, name);
    road.click(tile);
    // Connecting may be over by the time the click returns, so this picture is taken only if the
    // state is still there, and nothing waits for it.
    if (!ui->property("connectingCastDeviceId").toString().isEmpty()) {
        road.shot(QStringLiteral("connecting-") + name);
    }
    road.waitFor(
        [&] {
            // On a switch, casting can still be true from the receiver before, so it is not enough
            // alone: the name tells the new one apart, and the empty id tells that connecting is
            // over.
            return ui->property("casting").toBool() &&
                   ui->property("activeCastDeviceName").toString() == name &&
                   ui->property("connectingCastDeviceId").toString().isEmpty();
        },
        name + QStringLiteral(" cast to"), std::chrono::seconds(40));
    road.require(!ui->property("playing").toBool(),
                 QStringLiteral("local playback paused while casting"));
}

// Waits for the diagnostics panel's first reading of the receiver: its protocol, its playing
// state (a Chromecast session's own, a DLNA renderer's transport state as it says it) and the
// remote position; returns that position's text.
QString waitForReading(Road& road, const QString& protocol,
                       const QString& playing = QStringLiteral("playing")) {
    road.waitFor(
        [&] {
            // The order matters: while the panel is not shown the first comparison is already
            // false, so the != at the end, which an absent line would satisfy, is not reached.
            return diagnostic(road, QStringLiteral("Protocolo")) == protocol &&
                   diagnostic(road, QStringLiteral("Estado remoto")) == playing &&
                   diagnostic(road, QStringLiteral("Posicao remota")) != QStringLiteral("-");
        },
        QStringLiteral("a reading of the receiver by ") + protocol, std::chrono::seconds(40));
    return *diagnostic(road, QStringLiteral("Posicao remota"));
}

// A button of the control row, by its tooltip.
void clickControl(Road& road, QQuickItem* player, const QString& tooltip) {
    showControls(road, player);
    // Any visible item can match, and the first in tree order is taken. An item without a tooltip
    // property reads as an empty text, so tooltip must not be empty.
    QQuickItem* button = road.allMatching([&](QQuickItem* item) {
                                 return item->property("tooltip").toString() == tooltip;
                             })
                             .value(0);
    road.require(button != nullptr, QStringLiteral("the control ") + tooltip);
    road.click(button);
}

// The same button opens and closes the panel, so the caller has to know its state and wait for the
// change itself.
void toggleDiagnostics(Road& road, QQuickItem* player) {
    clickControl(road, player, QStringLiteral("Diagnostico"));
}

// The quality, aspect-ratio and diagnostics panels of a paused movie, no cast yet.
void lookAtPanels(Road& road, QQuickItem* player, QObject* ui) {
    road.step(QStringLiteral("quality panel"));
    road.key(Qt::Key_Q);
    road.click(road.waitForItem(QStringLiteral("qualityTile_720p")));
    road.waitFor(
        [&] { return ui->property("osdText").toString() == QLatin1String("720p pendente"); },
        QStringLiteral("\"720p pendente\" shown"));
    road.shot(QStringLiteral("quality"));
    road.key(Qt::Key_Q);
    road.waitFor([&] { return road.find(QStringLiteral("playerQualityPanel")) == nullptr; },
                 QStringLiteral("the quality panel closed"));

    road.step(QStringLiteral("aspect-ratio panel"));
    clickControl(road, player, QStringLiteral("Proporcao"));
    const QStringList names{QStringLiteral("original"), QStringLiteral("contain"),
                            QStringLiteral("cover")};
    // mode is at once the number in the card's objectName, the value of aspectRatioMode and the
    // index into names. Counting down from 2 (cover) over 1 (contain) to 0 leaves the movie in its
    // original ratio.
    for (int mode = names.size() - 1; mode >= 0; --mode) {
        road.click(road.waitForItem(QStringLiteral("aspectRatioCard") + QString::number(mode)));
        road.waitFor([&] { return ui->property("aspectRatioMode").toInt() == mode; },
                     QStringLiteral("the mode ") + names[mode]);
        road.require(road.find(QStringLiteral("aspectRatioTitle")) != nullptr,
                     QStringLiteral("the aspect-ratio panel left open"));
        road.shot(QStringLiteral("aspect-") + names[mode]);
    }
    // The loop above left mode 0 chosen, so hovering card 1 shows the hover look on a card that is
    // not the chosen one.
    QQuickItem* hovered = road.find(QStringLiteral("aspectRatioCard1"));
    road.hover(hovered);
    road.waitFor([&] { return hovered->property("hovered").toBool(); },
                 QStringLiteral("a hovered card"));
    road.shot(QStringLiteral("aspect-hovered"));

    road.step(QStringLiteral("diagnostics without a cast"));
    toggleDiagnostics(road, player);
    road.waitForItem(QStringLiteral("playerDiagnosticsPanel"));
    road.require(diagnostic(road, QStringLiteral("Estado remoto")) == QStringLiteral("sem leitura"),
                 QStringLiteral("no remote reading without a cast"));
    road.shot(QStringLiteral("diagnostics"));
    toggleDiagnostics(road, player);
    road.waitFor([&] { return road.find(QStringLiteral("playerDiagnosticsPanel")) == nullptr; },
                 QStringLiteral("the diagnostics closed"));
}

// Whole seconds of an "m:ss" or "h:mm:ss" text.
qint64 seconds(const QString& text) {
    qint64 total = 0;
    for (const QString& part : text.split(QLatin1Char(':'))) {
        // Each further part multiplies the sum by 60 first: 1:02:03 goes 1, 62, 3723. A part that
        // is no number counts as 0.
        total = total * 60 + part.toLongLong();
    }
    return total;
}

// Each step builds on the window as the one before left it, so they cannot be reordered freely.
// player, state and ui belong to the open player view; what is needed after it closes, such as
// sourceId, is copied out beforehand.
void road(Road& road) {
    signIn(road);
    CatalogItemModel played;
    QQuickItem* player = playFirstMovie(road, played);
    QObject* state = player->property("playerState").value<QObject*>();
    QObject* ui = player->property("ui").value<QObject*>();
    const qint64 sourceId = state->property("source").value<CatalogSourceModel>().id;
    lookAtPanels(road, player, ui);

    road.step(QStringLiteral("scan"));
    openCastPanel(road, player);
    // The start has to be waited for first: castScanning is false before a scan as well, and the
    // wait for its end could pass at once.
    road.waitFor([&] { return ui->property("castScanning").toBool(); },
                 QStringLiteral("the scan running"));
    road.shot(QStringLiteral("cast-scanning"));
    road.waitFor([&] { return !ui->property("castScanning").toBool(); },
                 QStringLiteral("the scan's end"), std::chrono::seconds(40));
    QStringList names;
    for (QQuickItem* tile : deviceTiles(road)) {
        names << tile->property("name").toString();
    }
    // The whole list is compared, so a missing, an extra or a doubled receiver fails as well as a
    // wrong order.
    road.require(
        names == QStringList({QStringLiteral("Chromecast Quarto"),
                              QStringLiteral("Sala Chromecast"), QStringLiteral("Sala LG")}),
        QStringLiteral("the receivers in name order, got: ") + names.join(", "));
    road.shot(QStringLiteral("cast-list"));

    castTo(road, ui, QStringLiteral("Sala Chromecast"));
    road.shot(QStringLiteral("cast-active"));
    const QByteArray proxied = "[fake-chromecast] fetched http://127.0.0.1:";
    road.waitFor(
        [&] {
            const QByteArray log = road.gateway().log();
            const qsizetype at = log.indexOf(proxied);
            // The closing slash keeps a port from matching a longer one that starts with it: 4012
            // would otherwise be found in 40123.
            const QByteArray gatewayUrl = proxied + QByteArray::number(road.gateway().port()) + "/";
            // A fetch from the gateway's own port would mean that the proxy was passed over. "HTTP
            // 20" after the first fetch covers 200 and 206 alike.
            return at >= 0 && !log.contains(gatewayUrl) && log.indexOf("HTTP 20", at) > at;
        },
        QStringLiteral("the Chromecast fetching through the local proxy"));

    road.step(QStringLiteral("diagnostics while casting"));
    toggleDiagnostics(road, player);
    road.waitForItem(QStringLiteral("playerDiagnosticsPanel"));
    road.require(diagnostic(road, QStringLiteral("Cast")) == QStringLiteral("Sala Chromecast"),
                 QStringLiteral("the Cast line names the receiver"));
    const QString first = waitForReading(road, QStringLiteral("Chromecast"));
    road.waitFor([&] { return diagnostic(road, QStringLiteral("Posicao remota")) != first; },
                 QStringLiteral("the remote position moving"), std::chrono::seconds(40));
    road.require(state->property("controller").value<QObject*>() == ui, QStringLiteral("ui"));
    road.shot(QStringLiteral("cast-diagnostics"));

    road.step(QStringLiteral("switch"));
    openCastPanel(road, player);
    castTo(road, ui, QStringLiteral("Sala LG"));
    // The other way round from the Chromecast: here the address must carry the gateway's own port,
    // so the renderer fetches the file without the local proxy.
    const QByteArray fetched =
        "[fake-dlna] fetched http://127.0.0.1:" + QByteArray::number(road.gateway().port()) +
        "/media/";
    road.waitFor(
        [&] {
            const QByteArray log = road.gateway().log();
            const qsizetype at = log.indexOf(fetched);
            return at >= 0 && log.indexOf(": HTTP 20", at) > at;
        },
        QStringLiteral("the DLNA renderer fetching the gateway's MP4"));
    toggleDiagnostics(road, player);
    road.waitForItem(QStringLiteral("playerDiagnosticsPanel"));
    road.require(diagnostic(road, QStringLiteral("Cast")) == QStringLiteral("Sala LG"),
                 QStringLiteral("the Cast line names the DLNA receiver"));
    waitForReading(road, QStringLiteral("DLNA/UPnP"), QStringLiteral("PLAYING"));
    road.shot(QStringLiteral("cast-dlna"));
    road.step(QStringLiteral("diagnostics at 800x450"));
    const QSize size = road.window()->size();
    road.window()->resize(800, 450);
    road.waitFor(
        [&] {
            QQuickItem* scroller = road.find(QStringLiteral("playerPanelScroller"));
            // The X server resizes the window after Qt has asked for it, and the scene follows.
            QQuickItem* box = road.find(QStringLiteral("playerPanelBox"));
            // The scene must have its new size before the rest counts. The box has to end within
            // the 800 px width, and the content must be taller than the scroller, so that there is
            // something to scroll.
            return road.window()->contentItem()->size() == QSizeF(800, 450) && box &&
                   box->mapToScene(QPointF(box->width(), box->height())).x() <= 800 && scroller &&
                   scroller->height() > 0 &&
                   scroller->property("contentHeight").toDouble() > scroller->height();
        },
        QStringLiteral("the diagnostics scrolling inside the panel at 800x450"));
    showControls(road, player);
    road.shot(QStringLiteral("cast-dlna-800x450"));
    road.window()->resize(size);
    road.waitFor([&] { return road.window()->contentItem()->size() == QSizeF(size); },
                 QStringLiteral("the window back to its size"));

    road.step(QStringLiteral("disconnect"));
    openCastPanel(road, player);
    QQuickItem* active = tileNamed(road, QStringLiteral("Sala LG"));
    road.require(active != nullptr, QStringLiteral("the active tile"));
    // Other tiles may hold a button of the same name, so only one inside the active tile is taken;
    // a null badge fails in click.
    QQuickItem* badge =
        road.allMatching([&](QQuickItem* item) {
                return item->objectName() == QLatin1String("castDisconnectButton") &&
                       active->isAncestorOf(item);
            })
            .value(0);
    road.click(badge);
    road.waitFor([&] { return !ui->property("casting").toBool(); },
                 QStringLiteral("the cast ended"), std::chrono::seconds(30));
    // Checked at once, not waited for: the message must already be up when casting turns false.
    road.require(ui->property("osdText").toString() == QStringLiteral("Cast desconectado"),
                 QStringLiteral("\"Cast desconectado\" shown"));

    // No openCastPanel here: the panel is still open from the disconnect, and castTo waits for the
    // tile in it.
    castTo(road, ui, QStringLiteral("Sala Chromecast"));
    // The progress to be saved is framed from both sides: the position read from the receiver
    // below is the least it may be, castFrom plus the time passed, with some slack, the most.
    const qint64 castFrom = ui->property("positionMs").toLongLong();
    QElapsedTimer castFor;
    castFor.start();
    toggleDiagnostics(road, player);
    road.waitForItem(QStringLiteral("playerDiagnosticsPanel"));
    const qint64 read = seconds(waitForReading(road, QStringLiteral("Chromecast")));
    road.step(QStringLiteral("close while casting"));
    road.key(Qt::Key_Escape);
    road.waitFor([&] { return road.find(QStringLiteral("playerView")) == nullptr; },
                 QStringLiteral("the player closed"));
    // Taken after the player has closed, so it covers the closing too.
    const qint64 elapsed = castFor.elapsed();
    road.step(QStringLiteral("read the saved progress back"));
    qint64 saved = -1;
    road.waitFor(
        [&] {
            // Signs in and asks anew on each try, since the save may reach the gateway after the
            // player has closed. -1 stands for nothing saved and stays below read, which is 0 or
            // more.
            saved = savedPositions(road, anaToken(road), played.id).value(sourceId, -1);
            return saved >= read;
        },
        QStringLiteral("the progress saved at the receiver's position"));
    // With castFrom 1500 and elapsed 6000 the limit is 10500 ms: a saved 10 s passes and 11 s
    // fails.
    road.require(saved * 1000 <= castFrom + elapsed + 3000,
                 QStringLiteral("saved %1 s, cast from %2 ms for %3 ms")
                     .arg(saved)
                     .arg(castFrom)
                     .arg(elapsed));
    road.shot(QStringLiteral("closed"));
}

}  // namespace

int main(int argc, char** argv) {
    return runRoad(argc, argv, road);
}
