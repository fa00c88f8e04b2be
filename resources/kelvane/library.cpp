// The common resource library's exports: its resource table, the
// expression calculator and (where windows exist) the calculating edit
// control and window centring.
#include "resources/kelvane/calc/strcalc.h"
#include "resources/kelvane/tables/kelvane_tables.h"

#ifdef KELVANE_WITH_WINDOWS
#include "platform/win/picture_button.h"
#include "platform/win/resources.h"
#include "resources/kelvane/window/calc_edit.h"
#include "platform/win/center_window.h"
#endif

#define KELVANE_EXPORT extern "C" __attribute__((visibility("default")))

KELVANE_EXPORT const korv::ResourceTable* KorvResourceTable() { return &korv::kelvane::Table(); }

// The calculator as the programs and the macro language call it. Callers
// that pass a null output simply do not get that value.
KELVANE_EXPORT void strcalc(const char* calstr, int dec, double* ans, int* xxx, int* erloc) {
  korv::CalcAnswer answer = korv::EvaluateExpression(calstr ? calstr : "", dec);
  if (ans) *ans = answer.value;
  if (xxx) *xxx = answer.error;
  if (erloc) *erloc = answer.position;
}

#ifdef KELVANE_WITH_WINDOWS

KELVANE_EXPORT korv::LRESULT CalcEditProc(korv::HWND hWnd, korv::UINT Message, korv::WPARAM wParam,
                                          korv::LPARAM lParam) {
  return korv::kelvane::CalcEditProc(hWnd, Message, wParam, lParam);
}

KELVANE_EXPORT void cwCenter(korv::HWND hWnd, int top) { korv::CenterWindow(hWnd, top); }

namespace {

// Start-up and shut-down of the library: the calculating edit class exists
// from loading to unloading, so that templates of both resource libraries
// can name it, and the picture buttons of its dialogs have their class for
// the library's instance. Registration failing (the class is there already)
// is no reason to refuse loading.
class LibraryLifetime {
 public:
  LibraryLifetime() : instance_(korv::InstanceOfAddress(reinterpret_cast<const void*>(&KorvResourceTable))) {
    korv::kelvane::RegisterCalcEdit(instance_);
    korv::RegisterButtonClass(instance_);
  }
  ~LibraryLifetime() {
    korv::kelvane::UnregisterCalcEdit(instance_);
    korv::UnregisterButtonClass(instance_);
  }
  LibraryLifetime(const LibraryLifetime&) = delete;
  LibraryLifetime& operator=(const LibraryLifetime&) = delete;

 private:
  korv::HINSTANCE instance_;
};

const LibraryLifetime lifetime;

}  // namespace

#endif
