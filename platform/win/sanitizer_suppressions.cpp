// Built only into sanitizer builds. Leak reports from the system libraries
// the toolkit loads (font configuration, D-Bus, GLib) are none of ours; the
// same list as the project's LSan suppressions file, built in so that every
// program and test using windows stays clean however it is started.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libQt6\nleak:libdbus\nleak:libglib\n";
}
