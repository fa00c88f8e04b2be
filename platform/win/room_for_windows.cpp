#include "platform/win/room_for_windows.h"

#include <new>

#include "platform/process/address_space.h"

namespace korv {

void KeepRoomForWindows() {
  if (AddressSpaceShort(kRoomForWindowsBytes)) throw std::bad_alloc();
}

}  // namespace korv
