// Options of the sanitizer build, compiled into every test program so that a
// test run the same way whether ctest or a developer starts it.

extern "C" {

// A refused allocation comes back as null, as it does without the sanitizer,
// so the tests of what the program does then can run here too.
const char* __asan_default_options()
{
    return "detect_leaks=1:halt_on_error=1:strict_string_checks=1:allocator_may_return_null=1";
}

const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

// Allocations that Qt, fontconfig, glib and dbus keep for the life of the
// process and never free, and the buffer SANE's test backend loses when a
// frame is cancelled before its reader is done, however a frontend uses it
// (tests that load it keep it loaded, so its name is known). Leaks in
// Tintovar's own code are never suppressed.
const char* __lsan_default_suppressions()
{
    return "leak:libQt6Core.so\n"
           "leak:libQt6Gui.so\n"
           "leak:libQt6Widgets.so\n"
           "leak:libfontconfig.so\n"
           "leak:libfreetype.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libdbus-1.so\n"
           "leak:libsane-test.so\n";
}

} // extern "C"
