// Baseline of the player's opening: bare libmpv, with the options the player starts its
// engine with, rendering into a Qt Quick item through the OpenGL render API. Nothing of the
// app is used.
//   bench_mpv_quick_baseline URL [PLAYS]
// Shows a black 1280x720 window; once it has drawn and settled, each play creates libmpv and
// a video item, sends loadfile once the item's render context exists, and prints
//   play N first-frame MS
// from the play moment (before mpv_create) to the first video frame drawn. The player and
// its item are freed between plays. Exits 0 when every play drew a frame.

#include <mpv/client.h>
#include <mpv/render_gl.h>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPointer>
#include <QQuickFramebufferObject>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <memory>
#include <mutex>

namespace {

// The player's own options (engine defaults, subtitle style, cache), all before initialize.
constexpr const char* kOptions[][2] = {
    {"config", "no"},
    {"load-scripts", "no"},
    {"ytdl", "no"},
    {"input-default-bindings", "no"},
    {"input-vo-keyboard", "no"},
    {"osc", "no"},
    {"terminal", "no"},
    {"idle", "yes"},
    {"keep-open", "yes"},
    {"load-unsafe-playlists", "no"},
    {"sub-visibility", "yes"},
    {"sub-color", "#FFFFFFFF"},
    {"sub-back-color", "#AA000000"},
    {"sub-font-size", "32"},
    {"sub-bold", "no"},
    {"sub-spacing", "0"},
    {"sub-align-x", "center"},
    {"sub-align-y", "bottom"},
    {"sub-justify", "center"},
    {"sub-margin-x", "16"},
    {"sub-margin-y", "24"},
    {"cache", "yes"},
    {"cache-secs", "30"},
    {"demuxer-max-bytes", "50MiB"},
    {"vo", "libmpv"},
};

// After a play is closed, the page beneath is looked at this long before the next play.
constexpr int kSettleMs = 1500;

struct Target {
    std::mutex mutex;
    QObject* item = nullptr;
    void post(const char* method) {
        std::lock_guard lock(mutex);
        if (item) {
            QMetaObject::invokeMethod(item, method, Qt::QueuedConnection);
        }
    }
};

void* procAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(QByteArray(name))) : nullptr;
}

class Renderer : public QQuickFramebufferObject::Renderer {
public:
    Renderer(std::shared_ptr<mpv_handle> handle, std::shared_ptr<Target> target)
        : m_handle(std::move(handle)), m_target(std::move(target)) {
        mpv_opengl_init_params glInit{&procAddress, nullptr};
        int advanced = 1;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
            {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
            {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_render_context_create(&m_context, m_handle.get(), params) < 0) {
            m_context = nullptr;
            return;
        }
        mpv_render_context_set_update_callback(
            m_context, [](void* ctx) { static_cast<Target*>(ctx)->post("update"); },
            m_target.get());
        m_target->post("onReady");
    }
    ~Renderer() override {
        if (m_context) {
            mpv_render_context_free(m_context);
        }
    }
    void render() override {
        if (!m_context) {
            return;
        }
        const uint64_t flags = mpv_render_context_update(m_context);
        QOpenGLFramebufferObject* fbo = framebufferObject();
        mpv_opengl_fbo target{static_cast<int>(fbo->handle()), fbo->width(), fbo->height(), 0};
        int flipY = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context_render(m_context, params);
        QQuickOpenGLUtils::resetOpenGLState();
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
    std::shared_ptr<mpv_handle> m_handle;
    std::shared_ptr<Target> m_target;
    mpv_render_context* m_context = nullptr;
    bool m_firstFrame = false;
};

class VideoItem : public QQuickFramebufferObject {
    Q_OBJECT

public:
    VideoItem(std::shared_ptr<mpv_handle> handle, QQuickItem* parent)
        : QQuickFramebufferObject(parent),
          m_handle(std::move(handle)),
          m_target(std::make_shared<Target>()) {
        m_target->item = this;
    }
    ~VideoItem() override {
        std::lock_guard lock(m_target->mutex);
        m_target->item = nullptr;
    }
    QQuickFramebufferObject::Renderer* createRenderer() const override {
        return new ::Renderer(m_handle, m_target);
    }

Q_SIGNALS:
    void ready();
    void firstFrame();

private:
    Q_INVOKABLE void onReady() { Q_EMIT ready(); }
    Q_INVOKABLE void onFirstFrame() { Q_EMIT firstFrame(); }

    std::shared_ptr<mpv_handle> m_handle;
    std::shared_ptr<Target> m_target;
};

// One play: libmpv up, the item in the window, the load once the item can draw.
class Play : public QObject {
    Q_OBJECT

public:
    Play(QQuickWindow& window, const QByteArray& url) {
        mpv_handle* raw = mpv_create();
        for (const auto& option : kOptions) {
            mpv_set_option_string(raw, option[0], option[1]);
        }
        if (mpv_initialize(raw) < 0) {
            std::fprintf(stderr, "mpv_initialize failed\n");
            mpv_terminate_destroy(raw);
            QTimer::singleShot(0, this, &Play::failed);
            return;
        }
        m_handle =
            std::shared_ptr<mpv_handle>(raw, [](mpv_handle* h) { mpv_terminate_destroy(h); });
        mpv_set_wakeup_callback(
            raw,
            [](void* ctx) {
                QMetaObject::invokeMethod(static_cast<Play*>(ctx), "drain", Qt::QueuedConnection);
            },
            this);
        m_item = new VideoItem(m_handle, window.contentItem());
        m_item->setSize(window.size());
        connect(m_item, &VideoItem::ready, this, [this, url] {
            const char* args[] = {"loadfile", url.constData(), "replace", nullptr};
            mpv_command_async(m_handle.get(), 0, args);
        });
        connect(m_item, &VideoItem::firstFrame, this, &Play::firstFrame);
    }
    ~Play() override {
        if (m_handle) {
            mpv_set_wakeup_callback(m_handle.get(), nullptr, nullptr);
        }
        delete m_item;  // its renderer frees the render context, then the core may go
    }

Q_SIGNALS:
    void firstFrame();
    void failed();

private:
    Q_INVOKABLE void drain() {
        while (m_handle) {
            mpv_event* event = mpv_wait_event(m_handle.get(), 0);
            if (!event || event->event_id == MPV_EVENT_NONE) {
                break;
            }
            if (event->event_id == MPV_EVENT_END_FILE) {
                const auto* end = static_cast<const mpv_event_end_file*>(event->data);
                if (end->reason == MPV_END_FILE_REASON_ERROR) {
                    std::fprintf(stderr, "end-file error %s\n", mpv_error_string(end->error));
                    Q_EMIT failed();
                    return;
                }
            }
        }
    }

    std::shared_ptr<mpv_handle> m_handle;
    QPointer<VideoItem> m_item;
};

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s URL [PLAYS]\n", argv[0]);
        return 2;
    }
    const QByteArray url = args[1].toUtf8();
    const int plays = args.size() > 2 ? std::max(1, args[2].toInt()) : 1;

    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(1280, 720);
    window.show();

    int done = 0;
    int failures = 0;
    std::unique_ptr<Play> play;
    QElapsedTimer clock;
    std::function<void()> next;
    next = [&] {
        if (done == plays) {
            app.exit(failures > 0 ? 1 : 0);
            return;
        }
        clock.start();
        play = std::make_unique<Play>(window, url);
        QObject::connect(play.get(), &Play::firstFrame, &app, [&] {
            std::printf("play %d first-frame %.1f\n", done + 1, clock.nsecsElapsed() / 1e6);
            ++done;
            // Half a second of playing, then the player goes and the window settles again.
            QTimer::singleShot(500, &app, [&] {
                play.reset();
                QTimer::singleShot(kSettleMs, &app, next);
            });
        });
        QObject::connect(play.get(), &Play::failed, &app, [&] {
            ++failures;
            ++done;
            QTimer::singleShot(0, &app, [&] {
                play.reset();
                QTimer::singleShot(kSettleMs, &app, next);
            });
        });
    };
    // The window has drawn once and the display settled: as a page is shown and read a
    // moment before play (the app's bench waits as long).
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &app,
        [&, once = false]() mutable {
            if (!once) {
                once = true;
                QTimer::singleShot(kSettleMs, &app, next);
            }
        },
        Qt::QueuedConnection);
    QTimer::singleShot(60000, &app, [&] {
        std::fprintf(stderr, "timed out\n");
        app.exit(1);
    });
    return app.exec();
}

#include "mpv_quick_baseline.moc"
