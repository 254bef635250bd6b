#include "platform/allocator_limits.h"

#include <QtGlobal>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace corvane {

bool limitAllocatorRetention() {
#if defined(__GLIBC__)
    for (const char* name : {"MALLOC_ARENA_MAX", "MALLOC_MMAP_THRESHOLD_", "GLIBC_TUNABLES"}) {
        if (std::getenv(name)) {
            return false;
        }
    }
    // Two arenas: the UI thread's and one the others share; measured against eight per
    // core, the session's memory stops growing with each play.
    const bool arenas = mallopt(M_ARENA_MAX, 2) == 1;
    // Setting it also stops glibc from raising it after a large block is freed.
    const bool mapped = mallopt(M_MMAP_THRESHOLD, kAllocatorMapThreshold) == 1;
    return arenas && mapped;
#else
    return false;
#endif
}

}  // namespace corvane
