/*
 * Fills and runs the About box, and carries the small floating-point check. Opening the dialog
 * triggers WM_INITDIALOG, where the version, build date and free memory are written once. The
 * one-argument ShowAboutDialog takes the host from the shared UI resources, so that has to be set
 * first.
 */
#include "common/ui/about.h"

#include <fstream>
#include <sstream>

#include "common/ui/ui_resources.h"
#include "platform/text/c_locale.h"
#include "platform/win/dialog.h"
#include "platform/win/center_window.h"

namespace korv {
namespace {

// Available memory and swap from the system's memory report, in bytes.
void AvailableMemory(std::uint64_t* physical, std::uint64_t* pageFile) {
  *physical = 0;
  *pageFile = 0;
  std::ifstream report("/proc/meminfo");
  std::string line;
  // A line such as "MemAvailable: 2048 kB" gives the key with its colon and 2048, stored as
  // 2097152 bytes; the unit is not read. If the report cannot be opened the loop never runs and
  // both results stay 0.
  while (std::getline(report, line)) {
    std::istringstream fields(line);
    std::string key;
    std::uint64_t kilobytes = 0;
    fields >> key >> kilobytes;
    if (key == "MemAvailable:") *physical = kilobytes * 1024;
    if (key == "SwapFree:") *pageFile = kilobytes * 1024;
  }
}

}  // namespace

std::string FormatFreeMemory(std::uint64_t availablePhysical, std::uint64_t availablePageFile) {
  // The sum is taken before the division so that partial kilobytes add up: 1536 and 512 bytes give
  // 2 KB, while dividing them separately would give 1.
  return FormatC("%llu KB Free", static_cast<unsigned long long>((availablePhysical + availablePageFile) / 1024));
}

LRESULT AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      CenterWindow(dialog, 0);
      SetDlgItemText(dialog, kAboutVersionField, kProgramVersion);
      SetDlgItemText(dialog, kAboutBuildDateField, ProgramBuildDate());
      std::uint64_t physical = 0, pageFile = 0;
      AvailableMemory(&physical, &pageFile);
      SetDlgItemText(dialog, kAboutMemoryField, FormatFreeMemory(physical, pageFile).c_str());
      return 1;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 1);
      return 1;
    case WM_CLOSE:
      EndDialog(dialog, 1);
      return 1;
    default:
      return 0;
  }
}

std::intptr_t ShowAboutDialog(HWND owner) { return ShowAboutDialog(owner, UiResources().host); }

std::intptr_t ShowAboutDialog(HWND owner, UiHost program) {
  return DialogBoxFromLibrary(program == UiHost::Design ? "ABOUTDES" : "ABOUT", owner, AboutDialogProc, 0);
}

int TestFloatingPoint(int id) {
  if (id != kSanityCheckCase) return 0;
  // The result is thrown away: with exceptions masked this only shows that
  // a division by zero does not stop the program.
  volatile double zero = 0.0;
  // The volatile operand and result keep the compiler from folding or dropping the division.
  volatile double result = 1.0 / zero;
  (void)result;
  return 1;
}

const char* ProgramBuildDate() { return __DATE__; }

}  // namespace korv
