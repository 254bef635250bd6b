/*
 * Turns the controller's load state into the phase, texts, pills and cards the page shows. The
 * setters only store inputs; start() connects the controller, hands it the token and person id
 * once and rebuilds, so both must be set before it. From then on the controller's signals run
 * rebuild(), which refreshes the shown fields together and announces them with one changed().
 * Going back, going home and opening a credit act through the navigator.
 */
#include "view/person/person_detail_view_state.h"

#include "view/person/person_detail_rules.h"
#include "view/title_detail/catalog_detail_launcher.h"

namespace corvane {

namespace {

// Session and item are taken by value so they live in the coroutine itself, not in the caller's
// references, which may be gone once it suspends.
QCoro::Task<void> openTitleAbove(QPointer<Navigator> navigator, AuthSessionModel session,
                                 CatalogItemModel item) {
    if (!navigator) {
        co_return;
    }
    // The title page's result is of no use here.
    (void)co_await openCatalogDetail(*navigator, std::move(session), std::move(item));
}

}  // namespace

PersonDetailViewState::PersonDetailViewState(QObject* parent)
    : QObject(parent),
      m_controller(new PersonDetailController(this)),
      m_itemOpener(
          [](Navigator& navigator, const AuthSessionModel& session, const CatalogItemModel& item) {
              (void)openTitleAbove(&navigator, session, item);
          }) {}

PersonDetailViewState::~PersonDetailViewState() {
    // The controller is a child and is deleted only in ~QObject, after this class's members are
    // gone; cutting its signals here keeps rebuild() from reaching them.
    disconnect(m_controller, nullptr, this, nullptr);
}

void PersonDetailViewState::setSession(const QVariant& session) {
    // A variant of another type leaves the old session in place and signals nothing.
    if (session.canConvert<AuthSessionModel>()) {
        m_session = session.value<AuthSessionModel>();
        Q_EMIT inputsChanged();
    }
}

void PersonDetailViewState::setTmdbPersonId(qint64 id) {
    m_tmdbPersonId = id;
    Q_EMIT inputsChanged();
}

void PersonDetailViewState::setName(const QString& name) {
    m_name = name;
    Q_EMIT inputsChanged();
}

void PersonDetailViewState::setProfileUrl(const QString& url) {
    m_profileUrl = url;
    Q_EMIT inputsChanged();
}

void PersonDetailViewState::setNavigator(Navigator* navigator) {
    m_navigator = navigator;
    Q_EMIT inputsChanged();
}

void PersonDetailViewState::setView(QQuickItem* view) {
    m_view = view;
    Q_EMIT inputsChanged();
}

void PersonDetailViewState::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    // Connected before the load begins, so that a signal sent from within loadInitial() is not
    // missed.
    connect(m_controller, &PersonDetailController::changed, this, &PersonDetailViewState::rebuild);
    connect(m_controller, &PersonDetailController::detailFutureFinished, this,
            &PersonDetailViewState::rebuild);
    m_controller->loadInitial(m_session.accessToken, m_tmdbPersonId);
    // Gives the first phase even when the load has not signalled yet.
    rebuild();
}

void PersonDetailViewState::retry() {
    if (m_started) {
        m_controller->retry();
    }
}

// Without a navigator a living view is enough. With one, the view may sit at any depth, so a page
// covered by another still updates.
bool PersonDetailViewState::inStack() const {
    if (!m_navigator || !m_view) {
        return m_view != nullptr;
    }
    for (int i = 0; i < m_navigator->depth(); ++i) {
        if (m_navigator->itemAt(i) == m_view) {
            return true;
        }
    }
    return false;
}

void PersonDetailViewState::rebuild() {
    // A page that has left the navigator's stack shows nothing new.
    if (!inStack()) {
        return;
    }
    const auto& future = m_controller->detailFuture();
    std::optional<PersonDetailModel> record;
    // A delivered result wins. In other states the controller's own detail is used, so a record it
    // holds stays on screen even while a load runs or has failed.
    if (future && future->state == PersonDetailFuture::State::Delivered) {
        record = future->result;
    } else {
        record = m_controller->detail();
    }
    m_errorMessage.clear();
    // Stored before the branch below, so openCredit() finds no record outside the content phase.
    m_record = record;
    if (!record) {
        if (future && future->running()) {
            m_phase = QStringLiteral("loading");
        } else if (future && future->failed()) {
            m_phase = QStringLiteral("failed");
            m_errorMessage = future->errorText;
        } else {
            m_phase = QStringLiteral("error");
        }
        // The content fields keep their earlier values here; only the phase, message and record
        // are new.
        Q_EMIT changed();
        return;
    }

    const std::optional<PersonModel>& person = record->person;
    m_phase = QStringLiteral("content");
    m_queued = record->queued;
    m_displayName = person_detail::chosenName(*record, m_name);
    // An empty URL means no picture, and has to become nullopt to count as absent in the chain.
    const std::optional<QString> caller =
        m_profileUrl.isEmpty() ? std::nullopt : std::optional<QString>(m_profileUrl);
    m_pictureUrl = person_detail::chosenPicture(*record, caller).value_or(QString());
    m_departmentLabel =
        person_detail::departmentLabel(person ? person->knownForDepartment : std::nullopt);
    m_alternativeNames =
        person ? person_detail::alternativeNamesLine(person->alsoKnownAs) : QString();
    m_pills.clear();
    for (const person_detail::MetaPill& pill : person_detail::metaPills(person, m_queued)) {
        m_pills.append(QVariantMap{{QStringLiteral("icon"), pill.icon},
                                   {QStringLiteral("value"), pill.value},
                                   {QStringLiteral("label"), pill.label}});
    }
    m_biography = person_detail::biographyText(person, m_queued);
    m_localCredits.clear();
    // Cards keep the order of the record's credits, since openCredit() uses the card's index on
    // that list.
    for (const PersonCatalogCreditModel& credit : record->credits) {
        m_localCredits.append(person_detail::localCreditCard(credit));
    }
    m_tmdbCredits.clear();
    for (const PersonTmdbCreditModel& credit : record->tmdbCredits) {
        m_tmdbCredits.append(person_detail::tmdbCreditCard(credit));
    }
    m_tmdbEmptyText =
        QString::fromLatin1(m_queued ? person_detail::kTmdbEmptyQueued : person_detail::kTmdbEmpty);
    Q_EMIT changed();
}

void PersonDetailViewState::back() {
    // With another route on top, this does nothing rather than pop that route.
    if (m_navigator && m_navigator->currentItem() == m_view) {
        m_navigator->pop();
    }
}

void PersonDetailViewState::goHome() {
    if (m_navigator) {
        m_navigator->popToFirst();
    }
}

void PersonDetailViewState::openCredit(int index) {
    // The top-route check also stops a second tap from opening another title once one lies above
    // this page.
    if (!m_record || index < 0 || index >= m_record->credits.size() || !m_navigator ||
        m_navigator->currentItem() != m_view) {
        return;
    }
    m_itemOpener(*m_navigator, m_session, m_record->credits.at(index).item);
}

}  // namespace corvane
