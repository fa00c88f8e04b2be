#pragma once
// The site-wide NC program-number counter: key `NextProgID` of section
// [PostProc] (cutting) and of [DrillPP] (drilling) of the network settings
// file. Cutting and drilling hand out one sequence, so a program number is
// the site's own whatever kind of post wrote it: a reserve takes the number
// after the greater of the two sections and stores it in both, so either
// section read alone holds the last number handed out. A post-processing
// dialog reserves a number when it opens for a part that has none and gives
// it back when the user cancels or types another number.
//
// Every read-increment-write happens inside the counter file's lock, so two
// programs never hand out the same number, and the file is replaced whole,
// never truncated in place.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fs/file_lock.h"
#include "platform/win/win_types.h"

namespace korv {

enum ProgramIdKind { kProgIdCutting = 0, kProgIdDrilling = 1 };

struct ProgramIdCounter {
  std::string text;      // the reserved number as decimal text, empty when none
  int64_t number = 0;    // the site's last number before the reserve (below 2 counts as 1)
  std::array<int64_t, 2> before{};  // what [PostProc] and [DrillPP] held before it, given back with it
  std::string path;      // the counter file as the programs name it, after the remote-drive rule
  HWND owner = nullptr;  // the reserving dialog: owns the message box, its messages wait
  int kind = kProgIdCutting;
  bool reserved = false;  // a number is held that Release may give back
  int timeoutMs = kSharedFileLockWaitMs;  // how long a busy counter file is waited for
};

inline constexpr const char* kProgIdKey = "NextProgID";

void InitProgramIdCounter(ProgramIdCounter& counter);
void FreeProgramIdCounter(ProgramIdCounter& counter);

// Reserves the next number from `counterPath` (the programs' path form).
// 1 when a number was reserved; 0 after the "Can't access network file"
// message or for an unknown kind, with an empty text.
int ReserveNextProgID(ProgramIdCounter& counter, HWND owner, std::string_view counterPath, int kind);

const std::string& GetProgIDText(const ProgramIdCounter& counter);

// Gives the reserved number back while it is still the site's last one:
// both sections take back what they held before the reserve.
void ReleaseProgID(ProgramIdCounter& counter);

// What a post says when it gave back the number it had reserved for a
// tape that was not written: "Program number 58 is given back: the next
// tape takes it."
std::string GivenBackProgIDText(std::string_view number);

// The counter path with its drive letter replaced by the remote drive's when
// the remote drive is the current production drive (letters compared
// without regard to case).
std::string ApplyRemoteDrive(std::string_view path, std::string_view remoteDrive,
                             std::string_view currentProdDrive);

}  // namespace korv
