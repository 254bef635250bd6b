#pragma once
// What a card of the continue-watching row is given besides the grid's actions: play the
// title and remove it from the row. A card with these actions is in continue mode.

#include <QObject>

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

#include "model/catalog_item_model.h"

namespace corvane {

class CatalogCardContinueActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Implemented by the continue-watching row")

public:
    using QObject::QObject;

    // Both may fail; the card only leaves its busy state then.
    virtual QCoro::Task<void> playFromCard(CatalogItemModel item) = 0;
    virtual QCoro::Task<void> removeFromCard(CatalogItemModel item) = 0;
};

}  // namespace corvane
