// Leak reports from the system libraries the toolkit loads (font lookup
// during text drawing) are none of ours; kept in the test binary so the
// tests stay clean however they are started.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libQt6\nleak:libdbus\nleak:libglib\n";
}
