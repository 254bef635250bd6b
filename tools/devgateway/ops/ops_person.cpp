// The person operation over the demo people, and the pictures it draws for them under
// /person_media/: the people's photos and the posters of their films outside the
// catalogue.

#include <QHash>
#include <QRegularExpression>

#include "media/poster_painter.h"
#include "ops/demo_catalog_request.h"
#include "ops/modules.h"
#include "server/dev_gateway.h"
#include "store/demo_catalog.h"
#include "store/demo_people.h"

namespace devgw {

namespace {

// Answers with a person's details and paints the pictures that go with the demo people. The
// picture route takes its numbers from the path, checks the person against the catalogue's list
// and paints only what its cache does not hold. That cache lives in the gateway state, so it is
// shared by all picture requests.
const QString kPerson = QStringLiteral("person_service_v1");

// Painted JPEGs keyed by the full request path, which keeps photo 3-1 and film 3-1 apart.
struct PersonImageCache {
    QHash<QString, QByteArray> bytes;
};

HttpResponse personMediaRoute(DevGateway& gateway, const HttpRequest& request) {
    // /person_media/<photo|film>/<person>-<n>.jpg
    static const QRegularExpression pattern(
        QStringLiteral("^/person_media/(photo|film)/(\\d{1,6})-(\\d{1,3})\\.jpg$"));
    const auto match = pattern.match(request.path);
    const DemoCatalog& catalog = gateway.state<DemoCatalog>();
    // The pattern allows at most six and three digits, so toInt cannot overflow. A path that does
    // not match becomes -1 and shares the 404 with an index past the list.
    const int person = match.hasMatch() ? match.captured(2).toInt() : -1;
    if (person < 0 || person >= catalog.people().size()) {
        return HttpResponse::text(404, "not found");
    }
    PersonImageCache& cache = gateway.state<PersonImageCache>();
    QByteArray bytes = cache.bytes.value(request.path);
    // value returns an empty array for an unknown path, so empty means not painted yet.
    if (bytes.isEmpty()) {
        const int n = match.captured(3).toInt();
        PosterRequest picture;
        picture.size = QSize(342, 513);
        if (match.captured(1) == QLatin1String("photo")) {
            picture.title = catalog.people().value(person);
            picture.subtitle = QStringLiteral("Foto %1").arg(n);
            // Spreads the hues in degrees: person 2, photo 3 gives 74 + 210 = 284.
            picture.hue = (person * 37 + n * 70) % 360;
        } else {
            picture.title = DemoPeople::filmTitle(person, n);
            picture.subtitle = QStringLiteral("TMDb");
            picture.hue = (person * 53 + n * 29) % 360;
        }
        bytes = paintPoster(picture);
        // Emptied whole rather than trimmed by age; with the insert below, it holds at most 1001
        // pictures.
        if (cache.bytes.size() > 1000) {
            cache.bytes.clear();
        }
        cache.bytes.insert(request.path, bytes);
    }
    HttpResponse response = HttpResponse::text(200, bytes, "image/jpeg");
    // HEAD takes the same path as GET, painting and caching included.
    response.headOnly = request.method == "HEAD";
    response.addHeader("cache-control", "max-age=86400");
    return response;
}

}  // namespace

void installPersonModule(DevGateway& gateway) {
    DevGateway* gw = &gateway;
    gateway.addOperation(
        kPerson, QStringLiteral("player_person_detalhe"), [gw](const OpRequest& request) {
            const auto principal = gw->authenticate(request);
            if (!principal) {
                return unauthorized();
            }
            DemoCatalog& catalog = gw->state<DemoCatalog>();
            const auto person =
                DemoPeople::indexOf(catalog, demo::requiredInt(request.body, "tmdb_person_id"));
            // Tests whether an index was found, not its value, so index 0 counts as found.
            if (!person) {
                return failure(QStringLiteral("Pessoa nao encontrada."));
            }
            return success(DemoPeople::detailJson(
                catalog, catalog.profile(principal->accountId, principal->profileId), *person,
                gw->publicOrigin()));
        });
    gateway.addGetRoute(QStringLiteral("/person_media/"), [gw](const HttpRequest& request) {
        return personMediaRoute(*gw, request);
    });
}

}  // namespace devgw
