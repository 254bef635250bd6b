#pragma once
// Draws an MpvEngine's video into the Qt Quick scene through libmpv's OpenGL render API.
// Needs the OpenGL scene graph (QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL)).

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickFramebufferObject>
#include <memory>
#include <mutex>

namespace corvane {

class MpvEngine;

// Shared by the item and its renderer: libmpv's render thread callbacks reach the item
// through it, and find nothing once the item is gone.
struct MpvVideoTarget {
    std::mutex mutex;
    QQuickItem* item = nullptr;
    void post(const char* method);
};

class MpvVideoItem : public QQuickFramebufferObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(corvane::MpvEngine* engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(FitMode fitMode READ fitMode WRITE setFitMode NOTIFY fitModeChanged)
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)

public:
    // original and contain show the whole picture; cover fills the area, cropping.
    enum FitMode { Original, Contain, Cover };
    Q_ENUM(FitMode)

    explicit MpvVideoItem(QQuickItem* parent = nullptr);
    ~MpvVideoItem() override;

    MpvEngine* engine() const { return m_engine; }
    // Set once; the engine holds its load until this item's render context exists.
    void setEngine(MpvEngine* engine);
    FitMode fitMode() const { return m_fitMode; }
    void setFitMode(FitMode mode);
    bool isReady() const { return m_ready; }

    Renderer* createRenderer() const override;

    // Called by the engine as it goes.
    void engineDestroyed(MpvEngine* engine);

Q_SIGNALS:
    void engineChanged();
    void fitModeChanged();
    void readyChanged();
    void firstFrameRendered();

private:
    Q_INVOKABLE void onRendererReady();
    Q_INVOKABLE void onFirstFrame();

    QPointer<MpvEngine> m_engine;
    FitMode m_fitMode = Contain;
    bool m_ready = false;
    std::shared_ptr<MpvVideoTarget> m_target;
};

}  // namespace corvane
