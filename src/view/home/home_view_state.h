#pragma once
// The home screen's logic: its HomeController, the bar's actions (type, sort, search), the
// next-page rule of the scroll view, the window buttons and the routes opened from the
// grid. HomeView.qml lays out and forwards input here.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariant>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

#include "controller/catalog_controller.h"
#include "controller/home_controller.h"
#include "model/auth_session_model.h"
#include "model/catalog_item_model.h"
#include "view/home/home_import_recovery.h"
#include "view/home/home_timings.h"
#include "view/shell/navigator.h"

namespace corvane {

class HomeViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant session READ sessionValue WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(Navigator* navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged)
    Q_PROPERTY(HomeController* home READ home CONSTANT)
    Q_PROPERTY(CatalogController* catalog READ catalog CONSTANT)
    Q_PROPERTY(QString accessToken READ accessToken NOTIFY sessionChanged)
    Q_PROPERTY(QString profileLabel READ profileLabel NOTIFY sessionChanged)
    Q_PROPERTY(QString typeLabel READ typeLabel NOTIFY catalogChanged)
    Q_PROPERTY(int sortIndex READ sortIndex NOTIFY catalogChanged)
    Q_PROPERTY(QStringList sortLabels READ sortLabels CONSTANT)
    Q_PROPERTY(bool windowMaximized READ windowMaximized NOTIFY windowMaximizedChanged)
    Q_PROPERTY(qreal loadMoreDistance READ loadMoreDistance CONSTANT)
    Q_PROPERTY(bool pinnedCategoryHeader READ pinnedCategoryHeader NOTIFY pinnedChanged)
    // The screen's own item: the end of an import recovery replaces the route that holds it.
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
    // The import overlay to show: None, Manual or Recovery (ImportOverlayKind), and the
    // recovery's job.
    Q_PROPERTY(int importOverlay READ importOverlay NOTIFY importOverlayChanged)
    Q_PROPERTY(QVariant importOverlayJob READ importOverlayJob NOTIFY importOverlayChanged)

public:
    enum ImportOverlayKind { NoImportOverlay, ManualImportOverlay, RecoveryImportOverlay };
    Q_ENUM(ImportOverlayKind)

    explicit HomeViewState(QObject* parent = nullptr);
    // Tests shorten the screen's durations.
    explicit HomeViewState(HomeTimings timings, QObject* parent = nullptr);
    ~HomeViewState() override;

    QVariant sessionValue() const { return QVariant::fromValue(m_session); }
    void setSession(const QVariant& session);
    const AuthSessionModel& session() const { return m_session; }
    Navigator* navigator() const { return m_navigator; }
    void setNavigator(Navigator* navigator);
    HomeController* home() const { return m_home; }
    CatalogController* catalog() const { return m_home->catalog(); }
    QString accessToken() const { return m_session.accessToken; }
    QString profileLabel() const;
    QString typeLabel() const { return typeLabelFor(catalog()->type()); }
    int sortIndex() const;
    QStringList sortLabels() const;
    bool windowMaximized() const { return m_windowMaximized; }
    qreal loadMoreDistance() const { return kLoadMoreDistance; }

    static constexpr qreal kLoadMoreDistance = 640;
    static constexpr qreal kAppBarHeight = 70;

    static QString typeLabelFor(const QString& type);
    // The sort keys in the order the sort field shows them.
    static QStringList sortKeys();
    // The banner's height for a body of the given height: 86 %, kept within 576..816.
    static qreal bannerHeightFor(qreal bodyHeight);
    Q_INVOKABLE qreal bannerHeight(qreal bodyHeight) const { return bannerHeightFor(bodyHeight); }

    // Starts the first load with the session's token, if the session has not started it
    // already, and the import-recovery check (once; later calls do nothing).
    Q_INVOKABLE void start();
    Q_INVOKABLE void selectType(const QString& type);
    Q_INVOKABLE void selectSortAt(int index);
    Q_INVOKABLE void selectSort(const QVariant& key);
    // Every edit of the search field.
    Q_INVOKABLE void searchChanged(const QString& text);
    // The scroll listener: asks for the next page when the end is near.
    Q_INVOKABLE void onScroll(qreal distanceToEnd);
    // The pinned copy of the category strip: shown once the page is scrolled to within the
    // app bar of the strip's place (offset in the scrolled content; NaN: unknown).
    Q_INVOKABLE void updatePinned(qreal scrollOffset, qreal headerOffset);
    bool pinnedCategoryHeader() const { return m_pinned; }
    // The strip's choices; each empties the search field first.
    Q_INVOKABLE void selectCategory(const QVariant& name);
    Q_INVOKABLE void selectFavorites();
    Q_INVOKABLE void selectNovelties();
    Q_INVOKABLE void loadMore();
    // The error view's retry: counts, categories and the first page again.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void refreshAfterPlaybackReturn();
    // A new session handed back by a later screen; nothing is reloaded.
    Q_INVOKABLE void updateSession(const QVariant& session);

    QQuickItem* view() const { return m_view; }
    void setView(QQuickItem* view);
    HomeImportRecovery* importRecovery() const { return m_recovery; }
    int importOverlay() const;
    QVariant importOverlayJob() const;

    // The import overlay's callbacks and the account menu's "Importar M3U".
    Q_INVOKABLE void showManualImportOverlay();
    Q_INVOKABLE void hideManualImportOverlay();
    Q_INVOKABLE void updateOnboardingRecoveryJob(const QVariant& job);
    Q_INVOKABLE void hideImportRecoveryOverlay();
    Q_INVOKABLE void refreshHomeAfterOnboardingRecoveryFinished(const QVariant& job = QVariant());

    // Routes opened from the screen.
    Q_INVOKABLE void openTitle(const QVariant& item);
    Q_INVOKABLE void openPlayer(const QVariant& item);
    Q_INVOKABLE void openPopular();

    // Window buttons.
    Q_INVOKABLE void minimizeWindow();
    Q_INVOKABLE void toggleMaximizeWindow();
    Q_INVOKABLE void closeWindow();

    // The favourite flag a closing title page reports: its CatalogDetailResult, or a map or
    // an object with "favorite".
    static std::optional<bool> favoriteFromResult(const QVariant& result);

Q_SIGNALS:
    void sessionChanged();
    void navigatorChanged();
    void catalogChanged();
    void windowMaximizedChanged();
    void pinnedChanged();
    void viewChanged();
    void importOverlayChanged();
    // The page goes back to its top (the end of an import recovery).
    void scrollToTopRequested();
    // A message for the page's snack bar.
    void messageRequested(const QString& text);
    // The view empties its search field (without reporting an edit).
    void clearSearchField();
    // The view scrolls so that the catalogue's filters sit just under the app bar.
    void scrollToFiltersRequested();
    // A load of the listing has ended (a page landed or failed): the view reports its
    // distance to the end again, since a view already at the end makes no scroll event.
    void listingSettled();

private:
    QCoro::Task<void> runSelectType(QString type);
    QCoro::Task<void> runDetached(QCoro::Task<void> task);
    QCoro::Task<void> openTitleRoute(CatalogItemModel item);
    QCoro::Task<void> openPlayerRoute(CatalogItemModel item);

    AuthSessionModel m_session;
    QPointer<Navigator> m_navigator;
    HomeController* m_home;
    HomeImportRecovery* m_recovery;
    QPointer<QQuickItem> m_view;
    bool m_started = false;
    bool m_loadStarted = false;
    bool m_windowMaximized = false;
    bool m_pinned = false;
    bool m_listingBusy = false;
    qreal m_lastScrollOffset = 0;
    std::optional<qreal> m_headerOffset;
    void refreshPinned();
    void resetPinned();
    // The first load, once: when the session is first set or at the start, whichever is first.
    void startLoading();
    // Starts fetching the posters of the listing's rows first to last into the image cache.
    void prefetchPosters(int first, int last);
    void replaceHome(const AuthSessionModel& session);
};

}  // namespace corvane
