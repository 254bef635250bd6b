#pragma once
// Checks a pasted M3U link from the client, against the list's own server, before the
// gateway is asked to import it. With a user name and password in the link, the panel's
// account interface (player_api.php) is asked first; otherwise, or when that gives
// nothing, the link itself is fetched and its first 256 K characters looked at. The probe
// never fails: every outcome is a result with texts for the user. The password is used
// only in the requests and is never kept.

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

#include <QCoroTask>

#include "onboarding/probe_http_request.h"
#include "utils/json_read.h"

class QNetworkAccessManager;

namespace corvane {

enum class OnboardingM3uProbeKind { Invalid, M3u, Xtream };

struct OnboardingM3uProbeResult {
    OnboardingM3uProbeKind kind = OnboardingM3uProbeKind::Invalid;
    bool ok = false;
    QString title;
    QString message;
    std::optional<QString> host;
    std::optional<QString> username;
    std::optional<QString> status;
    std::optional<QDateTime> expiresAt;
    std::optional<qint64> maxConnections;
    std::optional<qint64> activeConnections;
    std::optional<qint64> liveCategoryCount;
    std::optional<qint64> vodCategoryCount;
    std::optional<qint64> seriesCategoryCount;

    bool operator==(const OnboardingM3uProbeResult&) const = default;
};

struct OnboardingM3uProbeTimings {
    std::chrono::milliseconds open{8000};
    std::chrono::milliseconds head{12000};
    std::chrono::milliseconds chunk{12000};     // longest pause between two chunks of a list
    std::chrono::milliseconds listBody{60000};  // the whole of a list's body read
    std::chrono::milliseconds jsonBody{30000};  // the whole of an account answer's body
    qint64 jsonMaxBytes = 4 * 1024 * 1024;
    qsizetype textLimit = 262144;
    int maxRedirects = 5;
};

class OnboardingM3uProbeService {
public:
    explicit OnboardingM3uProbeService(OnboardingM3uProbeTimings timings = {});

    // The app's one probe (stateless).
    static const OnboardingM3uProbeService& instance();

    QCoro::Task<OnboardingM3uProbeResult> probe(QString link) const;

    // The account interface's path beside the link's file: /get.php and "" give
    // /player_api.php, /a/ gives /a/player_api.php.
    static QString replaceFileName(const QString& path);
    // A JSON number or text read as a decimal integer; a real (2.0), "1.5", "" or any
    // other value gives none.
    static std::optional<qint64> intValue(const Json* value);
    // Seconds after 1970 UTC as local time, for a value greater than 0; throws
    // std::range_error for one too large to be a date.
    static std::optional<QDateTime> unixDate(const Json* value);
    // A query value as a panel reads it: '+' is a blank, then %XX decoded; none when the
    // query has no such key.
    static std::optional<QString> queryValue(const QUrl& url, const QString& key);
    // The account check's URL: the link's scheme, user, host, port and fragment, the path
    // through replaceFileName, and a query of username, password and (when not empty)
    // action alone, each value percent-encoded on its own.
    static QUrl accountUrl(const QUrl& link, const QString& username, const QString& password,
                           const QString& action = QString());

private:
    QCoro::Task<std::optional<OnboardingM3uProbeResult>> probeXtream(QNetworkAccessManager* network,
                                                                     QUrl url, QString username,
                                                                     QString password) const;
    QCoro::Task<void> readXtreamCategoryCounts(QNetworkAccessManager* network, QUrl url,
                                               QString username, QString password,
                                               OnboardingM3uProbeResult* result) const;
    // The JSON of a GET; none on any failure.
    QCoro::Task<std::optional<Json>> readJson(QNetworkAccessManager* network, QUrl url) const;
    QCoro::Task<OnboardingM3uProbeResult> probeM3u(QNetworkAccessManager* network, QUrl url) const;
    QCoro::Task<void> run(ProbeHttpRequest* request) const;

    OnboardingM3uProbeTimings m_timings;
};

}  // namespace corvane
