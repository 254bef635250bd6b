/*
 * Renders libmpv's picture into a framebuffer object that Qt Quick then composites, with the work
 * split between the GUI thread and the render thread. The item hands its engine's shared handle to
 * a renderer, which builds the render context in its constructor or, if there was no engine yet,
 * at a later synchronize(). News travels back through the shared target, which queues a named
 * method on the item: a repaint, the context's readiness or the first video frame.
 */
#include "platform/mpv/mpv_video_item.h"

#include <mpv/client.h>
#include <mpv/render_gl.h>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>

#include "platform/mpv/mpv_engine.h"
#include "utils/log.h"

namespace corvane {

// The lock is held across the call, so the item's destructor, which clears the pointer under the
// same mutex, cannot slip in between the test and the use. The queued method runs later on the
// item's own thread, and Qt drops it if the item is destroyed first. The name is looked up at run
// time, so it must be that of a slot or Q_INVOKABLE method.
void MpvVideoTarget::post(const char* method) {
    std::lock_guard lock(mutex);
    if (item) {
        QMetaObject::invokeMethod(item, method, Qt::QueuedConnection);
    }
}

namespace {

// libmpv resolves its OpenGL functions through this. It needs a context current on the calling
// thread; without one the lookup gives null.
void* procAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(QByteArray(name))) : nullptr;
}

// Lives on the render thread: creates the render context there and frees it there,
// holding the mpv handle until then.
class MpvRenderer : public QQuickFramebufferObject::Renderer {
public:
    MpvRenderer(std::shared_ptr<mpv_handle> handle, std::shared_ptr<MpvVideoTarget> target)
        : m_target(std::move(target)) {
        if (handle) {
            create(std::move(handle));
        }
    }

    ~MpvRenderer() override {
        if (m_context) {
            // Unhooked before the free, so that no update callback arrives while the context is
            // torn down.
            mpv_render_context_set_update_callback(m_context, nullptr, nullptr);
            mpv_render_context_free(m_context);
        }
        m_handle.reset();  // the core may end here, once nothing renders into it
    }

    void synchronize(QQuickFramebufferObject* item) override {
        if (!m_context) {
            // The engine may be set after the renderer was built, so a missing context is tried
            // for again at each sync. The GUI thread is blocked meanwhile, which is what allows
            // reading the item from the render thread.
            if (auto* video = static_cast<MpvVideoItem*>(item); video->engine()) {
                create(video->engine()->sharedHandle());
            }
        }
    }

    void render() override {
        if (!m_context) {
            return;
        }
        // Reading the flags also tells whether a video frame (not just a blank) is drawn.
        const uint64_t flags = mpv_render_context_update(m_context);
        QOpenGLFramebufferObject* fbo = framebufferObject();
        mpv_opengl_fbo target{static_cast<int>(fbo->handle()), fbo->width(), fbo->height(), 0};
        int flipY = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context_render(m_context, params);
        // libmpv leaves OpenGL state changed, and the scene graph goes on drawing in the same
        // context.
        QQuickOpenGLUtils::resetOpenGLState();
        // Reported once per renderer, and only for a real video frame: a redraw without one leaves
        // the flag unset for a later pass.
        if (!m_firstFrame && (flags & MPV_RENDER_UPDATE_FRAME)) {
            m_firstFrame = true;
            m_target->post("onFirstFrame");
        }
    }

    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override {
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        return new QOpenGLFramebufferObject(size, format);
    }

private:
    void create(std::shared_ptr<mpv_handle> handle) {
        if (!handle) {
            return;
        }
        mpv_opengl_init_params glInit{&procAddress, nullptr};
        // Advanced control obliges the renderer to call mpv_render_context_update() after update
        // callbacks, which render() does first.
        int advanced = 1;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
            {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
            {MPV_RENDER_PARAM_INVALID, nullptr}};
        // On failure the context stays null and the handle is let go, so render() draws nothing
        // and the next synchronize() tries again while the item has an engine.
        if (const int rc = mpv_render_context_create(&m_context, handle.get(), params); rc < 0) {
            qCWarning(lcPlayer) << "[CORVANE Player] render.error" << mpv_error_string(rc);
            m_context = nullptr;
            return;
        }
        m_handle = std::move(handle);
        // The callback can come from a libmpv thread and must not call into libmpv, so it only
        // queues update() on the item. The raw pointer stays valid because m_target is released
        // after the destructor has freed the context.
        mpv_render_context_set_update_callback(
            m_context, [](void* ctx) { static_cast<MpvVideoTarget*>(ctx)->post("update"); },
            m_target.get());
        m_target->post("onRendererReady");
    }

    std::shared_ptr<mpv_handle> m_handle;
    std::shared_ptr<MpvVideoTarget> m_target;
    mpv_render_context* m_context = nullptr;
    bool m_firstFrame = false;
};

}  // namespace

MpvVideoItem::MpvVideoItem(QQuickItem* parent)
    : QQuickFramebufferObject(parent), m_target(std::make_shared<MpvVideoTarget>()) {
    m_target->item = this;
}

MpvVideoItem::~MpvVideoItem() {
    {
        // From here on the renderer, which may outlive the item, finds a null pointer and posts
        // nothing.
        std::lock_guard lock(m_target->mutex);
        m_target->item = nullptr;
    }
    if (m_engine) {
        m_engine->detachVideoItem(this);
    }
}

// While an engine is set, another one or null is refused with a warning. A new one is accepted
// only after the old one is gone.
void MpvVideoItem::setEngine(MpvEngine* engine) {
    if (m_engine == engine) {
        return;
    }
    if (m_engine) {
        qCWarning(lcPlayer) << "[CORVANE Player] video item engine is set once";
        return;
    }
    m_engine = engine;
    if (m_engine) {
        m_engine->attachVideoItem(this);
        // The fit mode may have been chosen before there was an engine, so it is passed on now.
        m_engine->setCropToFill(m_fitMode == Cover);
    }
    Q_EMIT engineChanged();
    // Schedules a sync, in which a renderer still without a context picks up the engine.
    update();
}

void MpvVideoItem::setFitMode(FitMode mode) {
    if (m_fitMode == mode) {
        return;
    }
    m_fitMode = mode;
    if (m_engine) {
        m_engine->setCropToFill(mode == Cover);
    }
    Q_EMIT fitModeChanged();
}

QQuickFramebufferObject::Renderer* MpvVideoItem::createRenderer() const {
    // The GUI thread waits while this runs on the render thread.
    return new MpvRenderer(m_engine ? m_engine->sharedHandle() : nullptr, m_target);
}

void MpvVideoItem::engineDestroyed(MpvEngine* engine) {
    if (m_engine == engine) {
        m_engine = nullptr;
        Q_EMIT engineChanged();
    }
}

// Runs once for each context created, as the scene graph may build a new renderer. The engine is
// told each time, while ready turns true once and stays so.
void MpvVideoItem::onRendererReady() {
    if (m_engine) {
        m_engine->videoOutputReady(this);
    }
    if (!m_ready) {
        m_ready = true;
        Q_EMIT readyChanged();
    }
}

void MpvVideoItem::onFirstFrame() {
    Q_EMIT firstFrameRendered();
}

}  // namespace corvane
