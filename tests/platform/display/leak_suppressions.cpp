// What the leak checker must not count as ours once SDL's video has run:
// SDL connects to the system bus and, on purpose, never shuts libdbus's
// process-wide state down (another user of libdbus might still need it);
// the undefined-behaviour checker keeps per-thread records of its own for
// the threads that SDL's drivers start.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libubsan.so\n";
}
