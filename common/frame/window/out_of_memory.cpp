/*
 * Shows a task-modal error box whose resource string has the operation text put in place of its
 * %s, after first making room for the box.
 */
#include "common/frame/window/out_of_memory.h"

#include <string>

#include "common/frame/window/frame_state.h"
#include "common/resource_ids/message_ids.h"
#include "common/ui/ui_resources.h"
#include "platform/win/dialog.h"
#include "platform/win/room_for_windows.h"

namespace korv {

void ReportOutOfMemory(const char* operation) {
  MakeRoomForMemoryBox();
  std::string text = GetResString(kErrorOutOfMemory);
  const std::size_t at = text.find("%s");
  // A string without %s is shown as it stands.
  if (at != std::string::npos) text.replace(at, 2, operation != nullptr ? operation : "");
  MessageBox(nullptr, text.c_str(), Interaction().programTitle.c_str(), MB_OK | MB_ICONHAND | MB_TASKMODAL);
}

}  // namespace korv
