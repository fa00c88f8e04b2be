// A form program for the tests of the previous-instance record: it writes
// whether it saw a previous instance, and whether a window of the title
// given as its argument exists, to the file named by $PROBE_OUT; then it
// keeps a form with the caption $PROBE_CAPTION loaded until it is killed
// (or ends at once when $PROBE_CAPTION is empty). With $PROBE_FLICKER set
// it keeps changing a second form's caption, long and short in turn, so that
// its record is rewritten all the time while others read it.
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/forms/app.h"
#include "platform/forms/form.h"
#include "platform/forms/instances.h"

int main(int argc, char** argv) {
  korv::InitForms(argc, argv, "korv_instance_probe");
  const char* out = std::getenv("PROBE_OUT");
  const char* caption = std::getenv("PROBE_CAPTION");
  bool prev = korv::PrevInstance();
  korv::Form form("frmProbe");
  if (caption && *caption) {
    form.SetCaption(caption);
    form.Load();
  }
  bool found = argc > 1 && korv::FindWindowByTitle(argv[1]);
  if (out) {
    std::ofstream file(std::string(out) + ".tmp");
    file << "prev=" << (prev ? 1 : 0) << " found=" << (found ? 1 : 0) << "\n";
    file.close();
    std::rename((std::string(out) + ".tmp").c_str(), out);
  }
  if (!caption || !*caption) return 0;
  if (std::getenv("PROBE_FLICKER") != nullptr) {
    korv::Form status("frmStatus");
    status.Load();
    for (unsigned i = 0;; ++i) {
      status.SetCaption(i % 2 == 0 ? "Idle" : "Serving a very long program name on line " + std::to_string(i));
    }
  }
  return korv::RunForms();
}
