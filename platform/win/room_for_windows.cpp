#include "platform/win/room_for_windows.h"

#include <new>
#include <vector>

#include "platform/process/address_space.h"
#include "platform/process/program_main.h"
#include "platform/win/dialog.h"
#include "platform/win/ui_script.h"
#include "platform/win/window_impl.h"

namespace korv {

void KeepRoomForWindows() {
  if (AddressSpaceShort(kRoomForWindowsBytes)) throw std::bad_alloc();
}

void KeepRoomToStart(const std::string& program) {
  if (!AddressSpaceShort(kRoomForWindowsBytes)) return;
  GiveFreedMemoryBack();
  if (!AddressSpaceShort(kRoomForWindowsBytes)) return;
  // The program ends: its windows need not be painted, and their pictures'
  // memory goes to the box.
  for (HWND top : std::vector<HWND>(State().topLevel)) {
    if (IsLive(top)) ShowWindow(top, SW_HIDE);
  }
  MakeRoomForMemoryBox();
  const std::string text = program + ": " + kNotEnoughMemoryToStart;
  MessageBox(nullptr, text.c_str(), program.c_str(), MB_OK | MB_ICONHAND | MB_TASKMODAL);
  throw std::bad_alloc();
}

void MakeRoomForMemoryBox() {
  GiveFreedMemoryBack();
  // A scripted answer shows no box.
  if (Script().active) return;
  PumpToolkit();
}

}  // namespace korv
