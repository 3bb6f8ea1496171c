// Leak reports that a sanitizer build must not count against the GUI tests: fontconfig keeps
// its caches for the life of the process. LeakSanitizer asks for this list itself; in other
// builds the function is never called.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
