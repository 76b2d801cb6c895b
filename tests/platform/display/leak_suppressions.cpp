// What the leak checker must not count as ours once SDL's video has run:
// SDL connects to the system bus and, on purpose, never shuts libdbus's
// process-wide state down (another user of libdbus might still need it);
// the undefined-behaviour checker keeps per-thread records of its own for
// the threads that SDL's drivers start.
#include <dlfcn.h>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libubsan.so\n";
}

namespace {

// Mesa's software driver, which SDL's renderer loads on an X display (Xvfb)
// and unloads again, leaves behind what its globals held; kept loaded for
// the whole process, it still holds it at the end. Nothing where Mesa is
// installed (Debian's folder for it is named after the machine's triplet).
[[maybe_unused]] void* const kMesaDriver =
    dlopen("/usr/lib/" PELLUCAN_MULTIARCH "/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);

}  // namespace
