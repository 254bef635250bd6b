#pragma once
// The app's own layer over the native window: it has no system title bar, so screens move,
// minimise, maximise and close it through here. One per process, shared with QML as the
// singleton WindowShell.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>

class QQmlEngine;
class QJSEngine;

namespace corvane {

class WindowShell : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QQuickWindow* window READ window NOTIFY windowChanged)
    Q_PROPERTY(bool maximized READ isMaximized NOTIFY windowStateChanged)
    Q_PROPERTY(bool minimized READ isMinimized NOTIFY windowStateChanged)
    Q_PROPERTY(bool fullScreen READ isFullScreen NOTIFY windowStateChanged)
    Q_PROPERTY(bool alwaysOnTop READ alwaysOnTop WRITE setAlwaysOnTop NOTIFY flagsChanged)
    Q_PROPERTY(bool skipTaskbar READ skipTaskbar WRITE setSkipTaskbar NOTIFY flagsChanged)

public:
    static WindowShell* instance();
    static WindowShell* create(QQmlEngine*, QJSEngine*);

    QQuickWindow* window() const { return m_window; }
    void setWindow(QQuickWindow* window);

    bool isMaximized() const;
    bool isMinimized() const;
    bool isFullScreen() const;
    bool alwaysOnTop() const;
    bool skipTaskbar() const;

    // Applies the start-up shape of the window: backdrop first (failure ignored), then no
    // system title bar, leaves full screen, maximised and minimised, 1280 x 720, centred,
    // minimum 800 x 450, transparent background, shown in the taskbar, the title.
    void configureAtStart();

    // Moves the window to the centre of the display under the pointer (else the primary one).
    Q_INVOKABLE void centre();
    // Starts a system move; call from a press inside a drag area.
    Q_INVOKABLE bool startMove();
    // Makes the window visible in the state it has (a maximised one stays maximised).
    Q_INVOKABLE void show();
    Q_INVOKABLE void focus();
    // Minimises and enters full screen keeping the maximised state beneath, which comes
    // back when the window is restored or leaves full screen.
    Q_INVOKABLE void minimize();
    Q_INVOKABLE void maximize();
    // Back to the normal state (from maximised, minimised or full screen).
    Q_INVOKABLE void restore();
    // Restores a maximised window and returns false, otherwise maximises it and returns true.
    Q_INVOKABLE bool toggleMaximize();
    Q_INVOKABLE void enterFullScreen();
    // Leaves full screen only when the window is in full screen.
    Q_INVOKABLE void exitFullScreen();
    // Sets full screen to the opposite of the given flag (the caller's own record).
    Q_INVOKABLE void toggleFullscreen(bool fullscreen);
    Q_INVOKABLE void setFrameless(bool frameless);
    Q_INVOKABLE void close();
    Q_INVOKABLE bool applyBackdrop();

    void setAlwaysOnTop(bool on);
    void setSkipTaskbar(bool on);

Q_SIGNALS:
    void windowChanged();
    void windowStateChanged();
    void flagsChanged();

private:
    explicit WindowShell(QObject* parent = nullptr);
    void setFlag(Qt::WindowType flag, bool on);
    void leaveFullScreen();

    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_stateConnection;
};

}  // namespace corvane
