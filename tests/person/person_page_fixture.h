#pragma once
// A navigator host in a shown window against the development gateway, with a plain first
// page standing for the home screen, for the person page and title page people tests.

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

#include "fake_gateway.h"
#include "model/auth_session_model.h"
#include "qml_env.h"
#include "screen_fixture.h"
#include "store/demo_catalog.h"
#include "store/demo_people.h"
#include "view/shell/navigator.h"

namespace corvane::test {

struct PersonPageFixture {
    std::unique_ptr<TempUserDirs> dirs;
    std::unique_ptr<FakeGateway> gateway;
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* host = nullptr;
    int clicks = 0;

    void startProgram(const char* name) { startScreenTests(gateway, engine, name); }

    void startCase() {
        gateway = std::make_unique<FakeGateway>();
        gateway->useAsGateway();
        startScreenCase(*gateway, dirs);
    }

    void endCase() {
        delete host;
        host = nullptr;
        window.reset();
    }

    AuthSessionModel session() {
        AuthSessionModel s;
        s.accessToken = gateway->demoToken();
        s.sessionKind = QString::fromLatin1(AuthSessionModel::kAuthenticated);
        s.account.login = QStringLiteral("demo");
        return s;
    }

    Navigator* navigator() const { return host->property("navigator").value<Navigator*>(); }

    bool showHost(QSize size = QSize(1280, 800)) {
        window = std::make_unique<QQuickWindow>();
        window->resize(size);
        host = qobject_cast<QQuickItem*>(createComponent(
            *engine, QStringLiteral("NavigatorHost"),
            {{QStringLiteral("initialComponent"), QStringLiteral("InterimPage")},
             {QStringLiteral("initialProperties"),
              QVariantMap{{QStringLiteral("screenName"), QStringLiteral("HomeView")}}}}));
        if (!host) {
            return false;
        }
        host->setParentItem(window->contentItem());
        host->setSize(QSizeF(size));
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }

    const devgw::DemoCatalog& catalog() { return gateway->gateway().state<devgw::DemoCatalog>(); }

    // The first demo person that the rule accepts and that takes part in a title.
    template <typename Rule>
    int demoPerson(Rule rule) {
        for (const devgw::DemoItem& item : catalog().items()) {
            for (const devgw::DemoCredit& credit : item.credits) {
                if (rule(credit.person)) {
                    return credit.person;
                }
            }
        }
        return -1;
    }

    static qint64 tmdbIdOf(int person) { return devgw::DemoCatalog::kPersonTmdbIdBase + person; }

    QString personPicture(int person) const {
        return gateway->baseUrl() + QStringLiteral("/images/person/%1.jpg").arg(person);
    }

    void click(QQuickItem* target) {
        // Two clicks in a row at one spot would make a double click.
        const qreal side = (clicks++ % 2 == 0) ? -6 : 6;
        const QPoint centre =
            target->mapToScene(QPointF(target->width() / 2 + side, target->height() / 2)).toPoint();
        QTest::mouseMove(window.get(), centre);
        QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centre);
    }

    // Clicks target once its place in the window has stopped moving (a loaded machine
    // may still be laying the page out) and lies inside the window.
    bool clickWhenSettled(QQuickItem* target) {
        QPointF last(-1, -1);
        int still = 0;
        const bool settled = waitUntil([&] {
            const QPointF at =
                target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
            still = at == last ? still + 1 : 0;
            last = at;
            return still >= 5 && at.x() > 0 && at.y() > 0 && at.x() < window->width() &&
                   at.y() < window->height();
        });
        if (settled) {
            click(target);
        }
        return settled;
    }

    void key(Qt::Key k) { QTest::keyClick(window.get(), k); }
};

inline QQuickItem* namedItem(QObject* root, const QString& name) {
    return root ? qobject_cast<QQuickItem*>(findByName(root, name)) : nullptr;
}

// Every item under root with this objectName.
inline QList<QQuickItem*> allNamed(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> out;
    if (!root) {
        return out;
    }
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name) {
            out.append(child);
        }
        out.append(allNamed(child, name));
    }
    return out;
}

}  // namespace corvane::test
