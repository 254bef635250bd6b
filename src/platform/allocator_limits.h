#pragma once
// How much freed memory the C allocator may keep from the system. With glibc's defaults a
// long session grows by megabytes on every play: each of libmpv's and the renderer's
// threads frees into an arena of its own (up to eight per core), and the first large block
// freed raises the size above which blocks get their own mapping (up to 32 MiB), so video
// frames and textures are then carved out of those arenas and their holes are never given
// back.

namespace corvane {

// Caps the arenas at two and keeps the mapping threshold at 256 KiB. Left to the
// environment when it sets the allocator itself (MALLOC_ARENA_MAX, MALLOC_MMAP_THRESHOLD_,
// GLIBC_TUNABLES). Call before any thread starts. Returns whether the caps were applied
// (never on a C library other than glibc).
bool limitAllocatorRetention();

// The threshold the caps keep: blocks at least this large are mapped on their own and go
// back to the system when freed.
constexpr int kAllocatorMapThreshold = 256 * 1024;

// Gives the pages that the allocator holds free back to the system once no such call has
// come for kFreedMemoryQuietMs. Call it where many blocks have just been freed, or soon will
// be: pictures decoded while a grid scrolls (each one pushes an older one out, and the
// cards scrolled away free theirs), an engine let go. The arenas keep such holes resident
// otherwise, and a grid scrolled to its end and back left megabytes more each time. Any
// thread; nothing happens without a running application or on a C library other than
// glibc.
void returnFreedMemoryWhenQuiet();

// How long after the last call the pages are given back: a scroll decodes a picture every
// few milliseconds, so the return comes once, when it has stopped.
constexpr int kFreedMemoryQuietMs = 400;

// How many times the freed pages were given back so far.
int freedMemoryReturns();

}  // namespace corvane
