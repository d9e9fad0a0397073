// Sanitizer defaults for the test programs of the sanitizer build. Options in the environment
// (ASAN_OPTIONS, LSAN_OPTIONS, as .ci/run sets them) come after these and win.
//
// intercept_tls_get_addr=0: the runtime's own record of dynamic TLS blocks (those of libraries
// opened with dlopen, such as libjpeg, which the toolkit's JPEG plugin brings in when the title
// picture is decoded on the main thread) is left off. To learn a block's bounds the runtime
// (GCC 12's and clang 14's alike) guesses the C library's version from the block's address: a
// block that starts 16 bytes past a page boundary is taken for one that a C library before 2.25
// put behind a two-word header, and those two words are read as its start and size. Today's C
// library allocates the block with malloc and puts no header there, so when the allocation lands
// on that offset by chance (one time in 128 for libjpeg's 16-byte block, depending only on the
// allocations made before it) the words are the allocator's own bookkeeping, and the leak
// checker's tracer dies scanning a range that is not there before it has looked at a single
// allocation. Without the record the blocks are still reached as the heap blocks they are, and
// leaks are still found.

extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
