#pragma once
// A drawing device context of the main window for the length of one
// command or click, with the element model's sink over it.
#include "common/draw/dc_sink.h"
#include "platform/win/gdi.h"

namespace korv {

class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)), sink_(dc_) {}
  ~WindowDc() { ReleaseDC(window_, dc_); }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC dc() const { return dc_; }
  DrawSink* sink() { return &sink_; }

 private:
  HWND window_;
  HDC dc_;
  DcDrawSink sink_;
};

}  // namespace korv
