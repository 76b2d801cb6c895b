// SDL's video start-up connects to the system bus and, on purpose, never
// shuts libdbus's process-wide state down (another user of libdbus in the
// process might still need it). The leak checker must not count that
// state as our leak.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so"; }
