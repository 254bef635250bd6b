#pragma once
// The popular screen's controller: loads the shelves once per call, keeps the last shelves
// it read when a later load fails, and keeps the failure's text instead of throwing.

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

#include "model/popular_section_model.h"

namespace corvane {

class PopularController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the popular screen")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString error READ errorValue NOTIFY changed)
    Q_PROPERTY(QVariantList sections READ sectionsValue NOTIFY changed)
    Q_PROPERTY(bool hasItems READ hasItems NOTIFY changed)
    Q_PROPERTY(int sectionCount READ sectionCount NOTIFY changed)

public:
    explicit PopularController(QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    bool hasError() const { return m_error.has_value(); }
    QString errorValue() const { return m_error.value_or(QString()); }
    const QList<PopularSectionModel>& sections() const { return m_sections; }
    QVariantList sectionsValue() const;
    int sectionCount() const { return static_cast<int>(m_sections.size()); }
    // At least one section has at least one item.
    bool hasItems() const;

    // Returns at once while a load runs; never throws.
    QCoro::Task<void> load(QString accessToken);

Q_SIGNALS:
    void changed();

private:
    bool m_loading = false;
    std::optional<QString> m_error;
    QList<PopularSectionModel> m_sections;
};

}  // namespace corvane
