/*
 * Forwards the libmpv entry points to a library opened while the program runs, and can tell where
 * that library lies without opening it. The two macro lists drive the forwarding: each entry
 * expands to a pointer in Api, a lookup in open() and a C function, so a line added there becomes
 * a symbol the library must have. A call to one of those C functions goes through api(), which
 * runs open() once, then on to the resolved pointer or to the listed failure value. The
 * process-wide Library holds the outcome; a file name chosen by setLibraryFileName counts only
 * before that first call. locateLibrary stands apart: it reads configuration and ELF headers, and
 * neither starts the load nor changes that state.
 */
#include "platform/mpv/mpv_library.h"

#include <dlfcn.h>
#include <elf.h>
#include <glob.h>
#include <mpv/client.h>
#include <mpv/render_gl.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <cctype>
#include <cstring>
#include <mutex>
#include <optional>
#include <type_traits>

#include "utils/log.h"

// Every entry point of the client and render APIs (libmpv.so.2): return type,
// name, parameters, arguments, and what the call gives when the library is not
// there.
#define CORVANE_MPV_FUNCTIONS(X)                                                                   \
    X(unsigned long, mpv_client_api_version, (void), (), 0UL)                                      \
    X(const char*, mpv_error_string, (int error), (error), "libmpv is not available")              \
    X(const char*, mpv_client_name, (mpv_handle * ctx), (ctx), "")                                 \
    X(int64_t, mpv_client_id, (mpv_handle * ctx), (ctx), -1)                                       \
    X(mpv_handle*, mpv_create, (void), (), nullptr)                                                \
    X(int, mpv_initialize, (mpv_handle * ctx), (ctx), MPV_ERROR_UNINITIALIZED)                     \
    X(mpv_handle*, mpv_create_client, (mpv_handle * ctx, const char* name), (ctx, name), nullptr)  \
    X(mpv_handle*, mpv_create_weak_client, (mpv_handle * ctx, const char* name), (ctx, name),      \
      nullptr)                                                                                     \
    X(int, mpv_load_config_file, (mpv_handle * ctx, const char* filename), (ctx, filename),        \
      MPV_ERROR_UNINITIALIZED)                                                                     \
    X(int64_t, mpv_get_time_us, (mpv_handle * ctx), (ctx), 0)                                      \
    X(int, mpv_set_option, (mpv_handle * ctx, const char* name, mpv_format format, void* data),    \
      (ctx, name, format, data), MPV_ERROR_UNINITIALIZED)                                          \
    X(int, mpv_set_option_string, (mpv_handle * ctx, const char* name, const char* data),          \
      (ctx, name, data), MPV_ERROR_UNINITIALIZED)                                                  \
    X(int, mpv_command, (mpv_handle * ctx, const char** args), (ctx, args),                        \
      MPV_ERROR_UNINITIALIZED)                                                                     \
    X(int, mpv_command_node, (mpv_handle * ctx, mpv_node * args, mpv_node * result),               \
      (ctx, args, result), MPV_ERROR_UNINITIALIZED)                                                \
    X(int, mpv_command_ret, (mpv_handle * ctx, const char** args, mpv_node* result),               \
      (ctx, args, result), MPV_ERROR_UNINITIALIZED)                                                \
    X(int, mpv_command_string, (mpv_handle * ctx, const char* args), (ctx, args),                  \
      MPV_ERROR_UNINITIALIZED)                                                                     \
    X(int, mpv_command_async, (mpv_handle * ctx, uint64_t reply_userdata, const char** args),      \
      (ctx, reply_userdata, args), MPV_ERROR_UNINITIALIZED)                                        \
    X(int, mpv_command_node_async, (mpv_handle * ctx, uint64_t reply_userdata, mpv_node * args),   \
      (ctx, reply_userdata, args), MPV_ERROR_UNINITIALIZED)                                        \
    X(int, mpv_set_property, (mpv_handle * ctx, const char* name, mpv_format format, void* data),  \
      (ctx, name, format, data), MPV_ERROR_UNINITIALIZED)                                          \
    X(int, mpv_set_property_string, (mpv_handle * ctx, const char* name, const char* data),        \
      (ctx, name, data), MPV_ERROR_UNINITIALIZED)                                                  \
    X(int, mpv_set_property_async,                                                                 \
      (mpv_handle * ctx, uint64_t reply_userdata, const char* name, mpv_format format,             \
       void* data),                                                                                \
      (ctx, reply_userdata, name, format, data), MPV_ERROR_UNINITIALIZED)                          \
    X(int, mpv_get_property, (mpv_handle * ctx, const char* name, mpv_format format, void* data),  \
      (ctx, name, format, data), MPV_ERROR_UNINITIALIZED)                                          \
    X(char*, mpv_get_property_string, (mpv_handle * ctx, const char* name), (ctx, name), nullptr)  \
    X(char*, mpv_get_property_osd_string, (mpv_handle * ctx, const char* name), (ctx, name),       \
      nullptr)                                                                                     \
    X(int, mpv_get_property_async,                                                                 \
      (mpv_handle * ctx, uint64_t reply_userdata, const char* name, mpv_format format),            \
      (ctx, reply_userdata, name, format), MPV_ERROR_UNINITIALIZED)                                \
    X(int, mpv_observe_property,                                                                   \
      (mpv_handle * mpv, uint64_t reply_userdata, const char* name, mpv_format format),            \
      (mpv, reply_userdata, name, format), MPV_ERROR_UNINITIALIZED)                                \
    X(int, mpv_unobserve_property, (mpv_handle * mpv, uint64_t registered_reply_userdata),         \
      (mpv, registered_reply_userdata), MPV_ERROR_UNINITIALIZED)                                   \
    X(const char*, mpv_event_name, (mpv_event_id event), (event), "")                              \
    X(int, mpv_event_to_node, (mpv_node * dst, mpv_event * src), (dst, src),                       \
      MPV_ERROR_UNINITIALIZED)                                                                     \
    X(int, mpv_request_event, (mpv_handle * ctx, mpv_event_id event, int enable),                  \
      (ctx, event, enable), MPV_ERROR_UNINITIALIZED)                                               \
    X(int, mpv_request_log_messages, (mpv_handle * ctx, const char* min_level), (ctx, min_level),  \
      MPV_ERROR_UNINITIALIZED)                                                                     \
    X(mpv_event*, mpv_wait_event, (mpv_handle * ctx, double timeout), (ctx, timeout),              \
      ::corvane::mpv::noEvent())                                                                   \
    X(int, mpv_hook_add,                                                                           \
      (mpv_handle * ctx, uint64_t reply_userdata, const char* name, int priority),                 \
      (ctx, reply_userdata, name, priority), MPV_ERROR_UNINITIALIZED)                              \
    X(int, mpv_hook_continue, (mpv_handle * ctx, uint64_t id), (ctx, id), MPV_ERROR_UNINITIALIZED) \
    X(int, mpv_get_wakeup_pipe, (mpv_handle * ctx), (ctx), -1)                                     \
    X(int, mpv_render_context_create,                                                              \
      (mpv_render_context * *res, mpv_handle * mpv, mpv_render_param * params),                    \
      (res, mpv, params), MPV_ERROR_UNINITIALIZED)                                                 \
    X(int, mpv_render_context_set_parameter, (mpv_render_context * ctx, mpv_render_param param),   \
      (ctx, param), MPV_ERROR_UNINITIALIZED)                                                       \
    X(int, mpv_render_context_get_info, (mpv_render_context * ctx, mpv_render_param param),        \
      (ctx, param), MPV_ERROR_UNINITIALIZED)                                                       \
    X(uint64_t, mpv_render_context_update, (mpv_render_context * ctx), (ctx), 0)                   \
    X(int, mpv_render_context_render, (mpv_render_context * ctx, mpv_render_param * params),       \
      (ctx, params), MPV_ERROR_UNINITIALIZED)

// The entry points without a result.
#define CORVANE_MPV_PROCEDURES(X)                                                                  \
    X(mpv_free, (void* data), (data))                                                              \
    X(mpv_destroy, (mpv_handle * ctx), (ctx))                                                      \
    X(mpv_terminate_destroy, (mpv_handle * ctx), (ctx))                                            \
    X(mpv_free_node_contents, (mpv_node * node), (node))                                           \
    X(mpv_abort_async_command, (mpv_handle * ctx, uint64_t reply_userdata), (ctx, reply_userdata)) \
    X(mpv_wakeup, (mpv_handle * ctx), (ctx))                                                       \
    X(mpv_set_wakeup_callback, (mpv_handle * ctx, void (*cb)(void* d), void* d), (ctx, cb, d))     \
    X(mpv_wait_async_requests, (mpv_handle * ctx), (ctx))                                          \
    X(mpv_render_context_set_update_callback,                                                      \
      (mpv_render_context * ctx, mpv_render_update_fn callback, void* callback_ctx),               \
      (ctx, callback, callback_ctx))                                                               \
    X(mpv_render_context_report_swap, (mpv_render_context * ctx), (ctx))                           \
    X(mpv_render_context_free, (mpv_render_context * ctx), (ctx))

namespace corvane::mpv {

namespace {

// A caller that loops until MPV_EVENT_NONE stops at once.
mpv_event* noEvent() {
    // Callers get a bare pointer, so the event must outlive the call; one per thread keeps two
    // threads that poll at once from writing to the same object.
    static thread_local mpv_event none{};
    // Cleared on each call, because the pointer is not const and the previous caller may have
    // changed the fields.
    none = mpv_event{};
    none.event_id = MPV_EVENT_NONE;
    return &none;
}

// The resolved functions, one pointer for each entry of the two lists. decltype takes the type
// from the libmpv header, so a pointer cannot drift from the declaration it stands for.
struct Api {
// The :: is needed because the member has the same name as the global function: mpv_create becomes
// decltype(&::mpv_create) mpv_create = nullptr.
#define CORVANE_MPV_POINTER(ret, name, params, args, ...) decltype(&::name) name = nullptr;
    CORVANE_MPV_FUNCTIONS(CORVANE_MPV_POINTER)
#undef CORVANE_MPV_POINTER
#define CORVANE_MPV_POINTER(name, params, args) decltype(&::name) name = nullptr;
    CORVANE_MPV_PROCEDURES(CORVANE_MPV_POINTER)
#undef CORVANE_MPV_POINTER
};

// State of the one load. api and loaded need no lock: they are written inside call_once and read
// only after it has returned.
struct Library {
    QMutex mutex;  // guards fileName and error
    QByteArray fileName = kLibraryFileName;
    QString error;
    // Also read and written under the mutex. It turns true when the opening starts, not when it
    // ends.
    bool tried = false;
    std::once_flag once;
    Api api;
    bool loaded = false;
};

// A static inside the function is built on first use, with initialisation guarded by the language,
// so even a call made during static initialisation elsewhere finds it ready.
Library& library() {
    static Library lib;
    return lib;
}

// dlerror reports the latest failure and clears it, so this must run straight after the failed
// call. The text is copied into a QString because a later dl call may overwrite it.
QString describeDlError() {
    const char* text = dlerror();
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
}

// Runs inside call_once and returns normally on failure too, so a failed load is final for the
// process. It must not call a global mpv_ function: that would enter the same call_once again and
// hang. The version check therefore goes through the local table.
void open(Library& lib) {
    QByteArray fileName;
    {
        // The lock covers only the copy of the name. fail() takes the same non-recursive mutex, so
        // holding it further down would deadlock, and libraryError() would have to wait for the
        // whole load.
        QMutexLocker lock(&lib.mutex);
        lib.tried = true;
        fileName = lib.fileName;
    }
    auto fail = [&](const QString& why) {
        qCWarning(lcPlayer).noquote()
            << "[CORVANE Player] engine.error libmpv could not be loaded:" << why;
        QMutexLocker lock(&lib.mutex);
        lib.error = why;
    };
    // RTLD_NOW makes an unresolved function in the library or its dependencies fail here with a
    // message, not later in the middle of playback. RTLD_LOCAL keeps the library's symbols out of
    // the global scope, where this program has functions of the same names.
    void* handle = dlopen(fileName.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        fail(describeDlError());
        return;
    }
    // Filled locally and copied to the shared state only after all checks, so a rejected library
    // leaves no pointers behind in it.
    Api api;
    QStringList missing;
    // The generic parameter lets one lambda serve all the pointer types: dlsym's void* is cast to
    // the type of the member passed in. Missing names are gathered instead of stopping at the
    // first, so the error lists them together.
    auto resolve = [&](auto& pointer, const char* name) {
        pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(dlsym(handle, name));
        if (!pointer) {
            missing << QString::fromLatin1(name);
        }
    };
// mpv_create becomes resolve(api.mpv_create, "mpv_create"); the dots swallow the list columns not
// needed here.
#define CORVANE_MPV_RESOLVE(ret, name, ...) resolve(api.name, #name);
    CORVANE_MPV_FUNCTIONS(CORVANE_MPV_RESOLVE)
#undef CORVANE_MPV_RESOLVE
#define CORVANE_MPV_RESOLVE(name, ...) resolve(api.name, #name);
    CORVANE_MPV_PROCEDURES(CORVANE_MPV_RESOLVE)
#undef CORVANE_MPV_RESOLVE
    if (!missing.isEmpty()) {
        // From here the pointers in the local table dangle; they go out of scope unused.
        dlclose(handle);
        fail(QStringLiteral("%1 lacks %2")
                 .arg(QString::fromLocal8Bit(fileName), missing.join(QStringLiteral(", "))));
        return;
    }
    // Headers and library must speak the same major version of the client API.
    if (const unsigned long version = api.mpv_client_api_version();
        (version >> 16) != (MPV_CLIENT_API_VERSION >> 16)) {
        // The major number is in the upper 16 bits, the minor in the lower: 0x00010065 gives 1 and
        // 101, shown as 1.101. A different minor alone is accepted; a library too old to have a
        // listed function was already turned away above.
        dlclose(handle);
        fail(QStringLiteral("%1 has client API %2.%3, this build needs %4.x")
                 .arg(QString::fromLocal8Bit(fileName))
                 .arg(version >> 16)
                 .arg(version & 0xffff)
                 .arg(MPV_CLIENT_API_VERSION >> 16));
        return;
    }
    // The table is copied before the flag is set, and call_once makes both visible to the threads
    // that waited on it.
    lib.api = api;
    lib.loaded = true;
    qCDebug(lcPlayer).noquote() << "[CORVANE Player] engine.library" << fileName << "loaded";
}

// The gate for the entry points and loadLibrary. Threads that arrive during the first load block
// until it ends; later calls cost one check of the finished flag. Null means the load failed, and
// stays so.
const Api* api() {
    Library& lib = library();
    std::call_once(lib.once, [&lib] { open(lib); });
    return lib.loaded ? &lib.api : nullptr;
}

// The ELF header's class and machine of a file, or nothing when it has none.
struct ElfIdentity {
    unsigned char elfClass = 0;
    // e_type, which tells a shared object (ET_DYN) from other ELF files.
    quint16 type = 0;
    quint16 machine = 0;
};

// Gives nothing for a file that cannot be opened, is too short or lacks the ELF magic, so callers
// treat these cases alike.
std::optional<ElfIdentity> readElfIdentity(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // 16 identification bytes and two 16-bit fields make 20 bytes, with e_type at offset 16 and
    // e_machine at 18. This part is laid out alike in 32-bit and 64-bit files, so the class need
    // not be known first.
    const QByteArray head = file.read(EI_NIDENT + 2 * sizeof(quint16));
    if (head.size() < EI_NIDENT + 4 || !head.startsWith(ELFMAG)) {
        return std::nullopt;
    }
    ElfIdentity id;
    id.elfClass = static_cast<unsigned char>(head[EI_CLASS]);
    // e_type and e_machine follow the identification bytes; this build reads its
    // own byte order only, so a file of the other order is told apart by its
    // machine.
    std::memcpy(&id.type, head.constData() + EI_NIDENT, sizeof(quint16));
    std::memcpy(&id.machine, head.constData() + EI_NIDENT + sizeof(quint16), sizeof(quint16));
    return id;
}

// The folders named by an ld.so.conf file, following its "include" lines.
void readLdConf(const QString& path, QStringList& dirs, QSet<QString>& seen, int depth) {
    // The path is recorded before the file is read, so a file that includes itself stops at the
    // second visit. Paths are compared as text; the depth limit ends a loop that keeps spelling
    // them differently.
    if (depth > 8 || seen.contains(path)) {
        return;
    }
    seen.insert(path);
    QFile file(path);
    // An unreadable or absent file adds no folders and is not an error; the search goes on with
    // the other sources.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return;
    }
    const QString base = QFileInfo(path).absolutePath();
    for (QByteArray line : file.readAll().split('\n')) {
        // The comment is cut before trimming, so that "/opt/lib  # local" leaves "/opt/lib"
        // without trailing blanks.
        if (const qsizetype hash = line.indexOf('#'); hash >= 0) {
            line.truncate(hash);
        }
        line = line.trimmed();
        if (line.isEmpty()) {
            continue;
        }
        // The size test guards line[7], and the blank required there keeps a word such as
        // "includes" from matching. A bare "include" is 7 characters long after trimming and is
        // dropped.
        if (line.startsWith("include") && line.size() > 7 && std::isspace(line[7])) {
            QByteArray pattern = line.mid(8).trimmed();
            if (!pattern.startsWith('/')) {
                pattern = QFile::encodeName(base) + '/' + pattern;
            }
            // Zeroed so that globfree below has nothing to release if glob fails early. A pattern
            // without matches returns non-zero and adds nothing.
            glob_t found{};
            if (glob(pattern.constData(), 0, nullptr, &found) == 0) {
                for (size_t i = 0; i < found.gl_pathc; ++i) {
                    // Recursing on the spot puts the included folders between those named before
                    // and after the include line. The order matters, as the first fitting file
                    // wins. glob returns its matches sorted.
                    readLdConf(QFile::decodeName(found.gl_pathv[i]), dirs, seen, depth + 1);
                }
            }
            globfree(&found);
        } else if (line.startsWith('/')) {
            // Only absolute paths count as folders; other lines are ignored.
            dirs << QFile::decodeName(line);
        }
    }
}

}  // namespace

// The test and the write share one lock with the step in open() that sets tried and copies the
// name. A new name is thus either the one opened or refused, even when another thread starts the
// load meanwhile.
bool setLibraryFileName(const QByteArray& fileName) {
    Library& lib = library();
    QMutexLocker lock(&lib.mutex);
    if (lib.tried) {
        return false;
    }
    lib.fileName = fileName;
    return true;
}

QByteArray libraryFileName() {
    Library& lib = library();
    QMutexLocker lock(&lib.mutex);
    return lib.fileName;
}

// Shares the single load with the entry points, so calling this early decides when the cost of
// loading is paid.
bool loadLibrary() {
    return api() != nullptr;
}

// Does not start a load: an empty text can also mean that nothing was tried yet, which only
// loadLibrary() settles.
QString libraryError() {
    Library& lib = library();
    QMutexLocker lock(&lib.mutex);
    return lib.error;
}

// Exactly one of path and error is filled in the result. The answer reflects the files at the time
// of the call and is not cached.
LibraryLocation locateLibrary(const QByteArray& fileName) {
    const QString name = QFile::decodeName(fileName);
    // The running program's own header supplies the class and machine to compare with. If it
    // cannot be read, only the test for an ELF shared object remains.
    const auto self = readElfIdentity(QStringLiteral("/proc/self/exe"));
    auto check = [&](const QString& path) -> LibraryLocation {
        const auto id = readElfIdentity(path);
        // A 32-bit library beside a 64-bit program fails on the class; one built for another
        // processor with the same word size fails on the machine.
        if (!id || id->type != ET_DYN ||
            (self && (id->elfClass != self->elfClass || id->machine != self->machine))) {
            return {{}, QStringLiteral("%1 is not a shared library for this machine").arg(path)};
        }
        return {path, {}};
    };
    // As with dlopen, a name containing a slash is a path and is not searched for; a relative one
    // counts from the working directory.
    if (name.contains(QLatin1Char('/'))) {
        if (!QFileInfo(name).isFile()) {
            return {{}, QStringLiteral("%1 was not found").arg(name)};
        }
        return check(name);
    }
    QStringList dirs;
    // The dynamic linker ignores LD_LIBRARY_PATH for set-user-ID programs.
    if (getauxval(AT_SECURE) == 0) {
        // Colons and semicolons both separate: "/a:/b;/c" gives /a, /b and /c, searched in that
        // order ahead of the configured folders.
        for (const QString& dir :
             qEnvironmentVariable("LD_LIBRARY_PATH")
                 .split(QRegularExpression(QStringLiteral("[:;]")), Qt::SkipEmptyParts)) {
            dirs << dir;
        }
    }
    QSet<QString> seenConf;
    readLdConf(QStringLiteral("/etc/ld.so.conf"), dirs, seenConf, 0);
    // The default folders come last, so a copy in a configured folder wins over the one in
    // /usr/lib.
    dirs << QStringLiteral("/lib64") << QStringLiteral("/usr/lib64") << QStringLiteral("/lib")
         << QStringLiteral("/usr/lib");
    // A file of another class or machine is passed over, as the dynamic linker
    // does.
    QString firstError;
    for (const QString& dir : dirs) {
        const QString path = QDir(dir).filePath(name);
        // isFile follows symbolic links, so a versioned name that links to the real library
        // counts, while a dangling link or a folder is passed over.
        if (!QFileInfo(path).isFile()) {
            continue;
        }
        LibraryLocation found = check(path);
        if (found.error.isEmpty()) {
            return found;
        }
        // Only the first rejection is kept, and it is forgotten if a later folder holds a fitting
        // file.
        if (firstError.isEmpty()) {
            firstError = found.error;
        }
    }
    // A file that was found but does not fit explains more than "was not found", so it takes
    // precedence.
    if (!firstError.isEmpty()) {
        return {{}, firstError};
    }
    return {{},
            QStringLiteral("%1 was not found in the library path (LD_LIBRARY_PATH, "
                           "/etc/ld.so.conf, /lib, /usr/lib)")
                .arg(name)};
}

}  // namespace corvane::mpv

// The entry points themselves, with C linkage, as <mpv/client.h> and
// <mpv/render.h> declare them.
#define CORVANE_MPV_DEFINE(ret, name, params, args, failure) \
    extern "C" ret name params {                             \
        if (const auto* api = corvane::mpv::api()) {         \
            return api->name args;                           \
        }                                                    \
        return failure;                                      \
    }
// mpv_get_time_us, for example, returns api->mpv_get_time_us(ctx), or 0 without the library. The
// failure expression is evaluated only in that second case. Whichever function is called first
// carries the whole load on its thread.
CORVANE_MPV_FUNCTIONS(CORVANE_MPV_DEFINE)
#undef CORVANE_MPV_DEFINE

#define CORVANE_MPV_DEFINE(name, params, args)       \
    extern "C" void name params {                    \
        if (const auto* api = corvane::mpv::api()) { \
            api->name args;                          \
        }                                            \
    }
CORVANE_MPV_PROCEDURES(CORVANE_MPV_DEFINE)
#undef CORVANE_MPV_DEFINE
