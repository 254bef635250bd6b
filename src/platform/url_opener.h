#pragma once
// Opens an outside address in the user's default browser. Only an address that parses
// strictly as https with a plain ASCII host and no user information is opened, and it is handed to
// the platform's opener (QDesktopServices) as one URL: never through a command
// interpreter or a joined command line.

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace corvane {

class UrlOpener {
public:
    enum class Outcome { Opened, Empty, Refused };
    // Hands the URL to the platform; tests record instead.
    using Launcher = std::function<void(const QUrl&)>;

    UrlOpener();
    explicit UrlOpener(Launcher launcher);

    // The address as it will be opened, or nothing when it is not a plain https address:
    // its host is checked on its ASCII form, and one written with letters outside ASCII
    // (punycode, xn--) is refused.
    static std::optional<QUrl> checkedHttps(const QString& text);
    // The text to put on screen for an address: exactly what open() hands to the browser
    // when it is accepted, and the ASCII form of a refused one.
    static QString shownForm(const QString& text);

    // Does not wait for the browser and reports nothing about its start.
    Outcome open(const QString& text) const;

private:
    Launcher m_launcher;
};

}  // namespace corvane
