// Leak reports from the system libraries the toolkit loads are none of
// ours; built in so the dialog tests stay clean however they are started.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libQt6\nleak:libdbus\nleak:libglib\n";
}
