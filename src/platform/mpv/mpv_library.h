#pragma once
// libmpv is opened on first use instead of being linked: the app maps none of
// the engine (libmpv and the hundred-odd libraries under it) until a player
// first opens. The library defines the libmpv entry points itself
// (mpv_library.cpp), each forwarding to the symbol resolved from the library;
// the engine and the video item call them as usual. When the library cannot be
// opened every call fails the way libmpv reports a failure (mpv_create returns
// null, the others an error code), with one warning in the log.

#include <QByteArray>
#include <QString>

namespace corvane::mpv {

// The file opened by default: the library of the client API version 2.
inline constexpr const char* kLibraryFileName = "libmpv.so.2";

// Chooses the file that the first use opens (a bare name is searched like any
// library). Returns false, changing nothing, once opening was tried.
bool setLibraryFileName(const QByteArray& fileName);
QByteArray libraryFileName();

// Opens the library and resolves every entry point, once per process
// (thread-safe); the later calls return the first answer.
bool loadLibrary();
// Why loadLibrary failed; empty while it has not failed.
QString libraryError();

// Where the dynamic linker would find `fileName`, found without opening it: the
// folders of LD_LIBRARY_PATH, those of /etc/ld.so.conf (and its includes), then
// the default ones. The file must be an ELF shared object of this program's
// class and machine.
struct LibraryLocation {
    QString path;   // the file, when found
    QString error;  // why it was not, when not
};
LibraryLocation locateLibrary(const QByteArray& fileName = libraryFileName());

}  // namespace corvane::mpv
