#pragma once
// Shared by the controller tests: running a controller task to its outcome, and reading
// what the gateway was asked.

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <exception>

#include "fake_gateway.h"
#include "model/catalog_category_model.h"
#include "model/catalog_item_model.h"
#include "run_task.h"
#include "service/gateway/api_exception.h"
#include "test_env.h"

namespace corvane::test {

// "done", or the failure's text. The task never throws into the event loop.
inline QString settle(QCoro::Task<void> task) {
    try {
        runTask(std::move(task));
        return QStringLiteral("done");
    } catch (const ApiException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// "done", or the failure's text, of a task started for overlapping operations.
inline QString outcomeText(const Started<void>& task) {
    return task.failure() ? task.failureText() : QStringLiteral("done");
}

inline QString categoryNames(const QList<CatalogCategoryModel>& list) {
    QStringList names;
    for (const auto& c : list) {
        names.append(c.name);
    }
    return names.join(QLatin1Char(','));
}

inline QList<qint64> itemIds(const QList<CatalogItemModel>& items) {
    QList<qint64> ids;
    for (const auto& item : items) {
        ids.append(item.id);
    }
    return ids;
}

// Listing entries of the demo's shape with no poster, ids from first on.
inline devgw::Json posterlessItems(qint64 first, int count) {
    devgw::Json items = devgw::Json::array();
    for (int i = 0; i < count; ++i) {
        devgw::Json item = devgw::Json::object();
        item["id"] = first + i;
        item["content_type"] = "movie";
        item["title"] = QStringLiteral("Sem Capa %1").arg(first + i).toStdString();
        item["poster_url"] = nullptr;
        items.push_back(item);
    }
    devgw::Json dados = devgw::Json::object();
    dados["items"] = items;
    return dados;
}

}  // namespace corvane::test
