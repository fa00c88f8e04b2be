#include "resources/kelvane/window/calc_edit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/text/c_locale.h"
#include "platform/win/window.h"
#include "resources/kelvane/calc/strcalc.h"
#include "resources/kelvane/tables/kelvane_tables.h"

namespace korv::kelvane {
namespace {

// Expression and result texts of one field; a longer text is cut.
constexpr std::size_t kBufferSize = 80;
constexpr int kCalcDecimals = 6;

struct CalcEditBuffers {
  char expression[kBufferSize] = {};
  char result[kBufferSize] = {};
  // The result last shown in place of the expression. "%g" writes large
  // and small values with an exponent, which the calculator does not read:
  // read back as it stands, it gives that value instead of nothing.
  char shownResult[kBufferSize] = {};
};

// The edit class's own procedure and where our pointer lies in the window's
// extra bytes (after the edit's own).
WNDPROC lpfnOldCalcEdit = nullptr;
int buffersOffset = 0;

LRESULT CalcEdit_DefProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProc(lpfnOldCalcEdit, window, message, wParam, lParam);
}

CalcEditBuffers* BuffersOf(HWND window) {
  return reinterpret_cast<CalcEditBuffers*>(GetWindowLongPtr(window, buffersOffset));
}

void CopyCut(char* target, const char* text) {
  const char* source = text ? text : "";
  const std::size_t length = std::min(std::strlen(source), kBufferSize - 1);
  std::memcpy(target, source, length);
  target[length] = '\0';
}

void ShowText(HWND window, const char* text) {
  CalcEdit_DefProc(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

// Evaluates the shown text. `focusChange` says the field is losing the
// focus to `newFocus`. Returns whether it succeeded; on failure while
// leaving the field, the focus goes back to it.
bool CalcExpression(HWND window, bool focusChange, HWND newFocus) {
  CalcEditBuffers* buffers = BuffersOf(window);
  if (!buffers) return true;
  buffers->result[0] = '\0';
  bool ok = true;
  // Leaving for Cancel evaluates nothing: the dialog is being abandoned.
  const bool toCancel = focusChange && newFocus && GetDlgCtrlID(newFocus) == IDCANCEL;
  if (!toCancel) {
    CalcEdit_DefProc(window, WM_GETTEXT, kBufferSize, reinterpret_cast<LPARAM>(buffers->expression));
    buffers->expression[kBufferSize - 1] = '\0';
    if (buffers->expression[0] != '\0') {
      CalcAnswer answer = EvaluateExpression(buffers->expression, kCalcDecimals);
      if (answer.error == kCalcOk) {
        CopyCut(buffers->result, FormatC("%g", answer.value).c_str());
      } else if (buffers->shownResult[0] != '\0' && std::strcmp(buffers->expression, buffers->shownResult) == 0) {
        CopyCut(buffers->result, buffers->shownResult);
      } else {
        ok = false;
        CalcEdit_DefProc(window, EM_SETSEL, static_cast<WPARAM>(answer.position), answer.position);
        CalcEdit_DefProc(window, EM_SCROLLCARET, 0, 0);
        if (focusChange) {
          MessageBeep(MB_ICONEXCLAMATION);
          SetFocus(window);
        }
      }
    }
  }
  if (ok && focusChange) {
    ShowText(window, buffers->result);
    CopyCut(buffers->shownResult, buffers->result);
  }
  return ok;
}

LRESULT CalcEdit_OnCreate(HWND window, WPARAM wParam, LPARAM lParam) {
  SetWindowLongPtr(window, buffersOffset, reinterpret_cast<std::intptr_t>(new CalcEditBuffers));
  return CalcEdit_DefProc(window, WM_CREATE, wParam, lParam);
}

LRESULT CalcEdit_OnDestroy(HWND window, WPARAM wParam, LPARAM lParam) {
  delete BuffersOf(window);
  SetWindowLongPtr(window, buffersOffset, 0);
  return CalcEdit_DefProc(window, WM_DESTROY, wParam, lParam);
}

LRESULT CalcEdit_OnSetText(HWND window, LPARAM lParam) {
  CalcEditBuffers* buffers = BuffersOf(window);
  if (!buffers) return CalcEdit_DefProc(window, WM_SETTEXT, 0, lParam);
  CopyCut(buffers->expression, reinterpret_cast<const char*>(lParam));
  buffers->shownResult[0] = '\0';
  ShowText(window, buffers->expression);
  return 1;
}

// Callers size their buffer by the text length: the length of the result
// they will read, not of the expression shown.
LRESULT CalcEdit_OnGetTextLength(HWND window) {
  CalcEditBuffers* buffers = BuffersOf(window);
  if (!buffers) return CalcEdit_DefProc(window, WM_GETTEXTLENGTH, 0, 0);
  CalcExpression(window, false, nullptr);
  return static_cast<LRESULT>(std::strlen(buffers->result));
}

LRESULT CalcEdit_OnGetText(HWND window, WPARAM wParam, LPARAM lParam) {
  CalcEditBuffers* buffers = BuffersOf(window);
  char* target = reinterpret_cast<char*>(lParam);
  if (!buffers || !target || wParam == 0) return 0;
  CalcExpression(window, false, nullptr);
  std::size_t length = std::min<std::size_t>(std::strlen(buffers->result), wParam - 1);
  std::memcpy(target, buffers->result, length);
  target[length] = '\0';
  return static_cast<LRESULT>(length);
}

// Enter and a comma evaluate first: a faulty field keeps the key, so the
// default button is not pressed and the focus does not move on. A comma is
// a Tab, so "10,20" moves from an X field to a Y field.
LRESULT CalcEdit_OnGetDlgCode(HWND window, WPARAM wParam, LPARAM lParam) {
  LRESULT code = CalcEdit_DefProc(window, WM_GETDLGCODE, wParam, lParam);
  MSG* msg = reinterpret_cast<MSG*>(lParam);
  if (!msg || msg->message != WM_KEYDOWN) return code;
  switch (msg->wParam) {
    case VK_RETURN:
      return CalcExpression(window, false, nullptr) ? code : (code | DLGC_WANTMESSAGE);
    case VK_ESCAPE:
      ShowText(window, "");
      return code;
    case VK_OEM_COMMA:
      msg->wParam = VK_TAB;
      return CalcExpression(window, false, nullptr) ? code : (code | DLGC_WANTMESSAGE);
    default:
      return code;
  }
}

}  // namespace

LRESULT CalcEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return CalcEdit_OnCreate(window, wParam, lParam);
    case WM_DESTROY:
      return CalcEdit_OnDestroy(window, wParam, lParam);
    case EM_SETSEL:
      if (CalcEditBuffers* buffers = BuffersOf(window)) ShowText(window, buffers->expression);
      return CalcEdit_DefProc(window, message, wParam, lParam);
    case WM_LBUTTONDOWN:
      if (CalcEditBuffers* buffers = BuffersOf(window)) ShowText(window, buffers->expression);
      return CalcEdit_DefProc(window, message, wParam, lParam);
    case WM_KILLFOCUS:
      if (CalcExpression(window, true, reinterpret_cast<HWND>(wParam))) {
        return CalcEdit_DefProc(window, message, wParam, lParam);
      }
      return 0;
    case WM_GETDLGCODE:
      return CalcEdit_OnGetDlgCode(window, wParam, lParam);
    case WM_SETTEXT:
      return CalcEdit_OnSetText(window, lParam);
    case WM_GETTEXT:
      return CalcEdit_OnGetText(window, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return CalcEdit_OnGetTextLength(window);
    default:
      return CalcEdit_DefProc(window, message, wParam, lParam);
  }
}

bool RegisterCalcEdit(HINSTANCE instance) {
  WNDCLASS existing;
  if (GetClassInfo(instance, kCalcEditClass, &existing)) return false;
  WNDCLASS edit;
  if (!GetClassInfo(nullptr, "edit", &edit)) return false;
  lpfnOldCalcEdit = edit.lpfnWndProc;
  buffersOffset = edit.cbWndExtra;
  WNDCLASS calc = edit;
  calc.lpfnWndProc = CalcEditProc;
  calc.hInstance = instance;
  calc.style |= CS_GLOBALCLASS;
  calc.cbWndExtra = edit.cbWndExtra + 2 * static_cast<int>(sizeof(void*));
  calc.lpszClassName = kCalcEditClass;
  calc.lpszMenuName = nullptr;
  return RegisterClass(calc);
}

bool UnregisterCalcEdit(HINSTANCE instance) { return UnregisterClass(kCalcEditClass, instance); }

}  // namespace korv::kelvane
