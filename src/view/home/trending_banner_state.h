#pragma once
// The trending banner's logic: the entries it shows (the home controller's trending load),
// the current slide, the steps with wrap-around, the periodic rotation, and the title page
// a slide opens (not awaited).

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <QtQml/qqmlregistration.h>

#include "controller/home_controller.h"
#include "model/auth_session_model.h"
#include "model/trending_item_model.h"
#include "view/shell/navigator.h"

namespace corvane {

class TrendingBannerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(HomeController* home READ home WRITE setHome NOTIFY homeChanged)
    Q_PROPERTY(Navigator* navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged)
    Q_PROPERTY(QVariant session READ sessionValue WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(QVariantList items READ itemsValue NOTIFY itemsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY itemsChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY itemsChanged)
    Q_PROPERTY(int count READ count NOTIFY itemsChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    // The page view exists and can be moved.
    Q_PROPERTY(bool attached MEMBER m_attached NOTIFY attachedChanged)
    // The banner is drawn: not scrolled past nor under another route. A hidden banner does
    // not rotate: it is found on the slide it was left on, and its period starts again.
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)
    Q_PROPERTY(int rotationInterval READ rotationInterval WRITE setRotationInterval NOTIFY
                   rotationIntervalChanged)

public:
    static constexpr int kRotationMs = 7000;

    explicit TrendingBannerState(QObject* parent = nullptr);

    HomeController* home() const { return m_home; }
    void setHome(HomeController* home);
    Navigator* navigator() const { return m_navigator; }
    void setNavigator(Navigator* navigator);
    QVariant sessionValue() const { return QVariant::fromValue(m_session); }
    void setSession(const QVariant& session);

    const QList<TrendingItemModel>& items() const { return m_items; }
    QVariantList itemsValue() const;
    // Until the load has completed: the skeleton.
    bool loading() const;
    // Completed with at least one entry; a failed load counts as empty.
    bool shown() const { return !loading() && !m_items.isEmpty(); }
    int count() const { return static_cast<int>(m_items.size()); }
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    bool onScreen() const { return m_onScreen; }
    void setOnScreen(bool onScreen);
    int rotationInterval() const { return m_rotation.interval(); }
    void setRotationInterval(int ms);

    Q_INVOKABLE void goTo(int index);
    Q_INVOKABLE void goNext();
    Q_INVOKABLE void goPrevious();
    // A click on a slide or its button.
    Q_INVOKABLE void open(int index);

Q_SIGNALS:
    void homeChanged();
    void navigatorChanged();
    void sessionChanged();
    void itemsChanged();
    void currentIndexChanged();
    void attachedChanged();
    void onScreenChanged();
    void rotationIntervalChanged();
    // The page view animates to this slide.
    void scrollRequested(int index);

private:
    void sync();
    void onRotationTick();

    QPointer<HomeController> m_home;
    QPointer<Navigator> m_navigator;
    AuthSessionModel m_session;
    QList<TrendingItemModel> m_items;
    int m_current = 0;
    bool m_attached = false;
    bool m_onScreen = true;
    bool m_wasLoading = true;
    // A child, so that it can be found by name.
    QTimer m_rotation{this};
};

}  // namespace corvane
