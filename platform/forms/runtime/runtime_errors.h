#pragma once
// The run-time error numbers of the form programs and their texts. Form
// programs report failures by these numbers (in log lines and message
// boxes), so the numbers and texts are the ones users and log readers know.
// No toolkit code: the job queue store and the DNC core use them too.
#include <string>

namespace korv {

enum RuntimeErrorNumber : int {
  kErrNone = 0,
  kErrInvalidCall = 5,
  kErrOverflow = 6,
  kErrSubscript = 9,
  kErrTypeMismatch = 13,
  kErrBadFileNameOrNumber = 52,
  kErrFileNotFound = 53,
  kErrBadFileMode = 54,
  kErrFileAlreadyOpen = 55,
  kErrDeviceIo = 57,
  kErrFileExists = 58,
  kErrDiskFull = 61,
  kErrInputPastEnd = 62,
  kErrTooManyFiles = 67,
  kErrDeviceUnavailable = 68,
  kErrPermissionDenied = 70,
  kErrDiskNotReady = 71,
  kErrPathFileAccess = 75,
  kErrPathNotFound = 76,
  kErrInvalidPropertyValue = 380,
  kErrInvalidArrayIndex = 381,
  kErrControlArrayElementExists = 360,
  kErrControlArrayElementMissing = 340,
  kErrCannotUnloadDesignElement = 362,
  // The common dialog's "Cancel was selected" (raised only when asked to).
  kErrDialogCancelled = 32755,
  // The grid's refusals.
  kErrGridInvalidRow = 30009,
  kErrGridInvalidCol = 30010,
  kErrGridCannotRemoveLastRow = 30015,
};

// The text of a run-time error number: the runtime's own numbers, the
// serial control's (8000 to 8020) and the socket control's (10048 to
// 11001); any other number gives "Application-defined or object-defined
// error".
std::string ErrorText(int number);

// The run-time error a failed file operation of the host reports (errno):
// a missing file 53, a missing folder 76, no permission 70, too many open
// files 67, a full disk 61, no such device 68; anything else 57.
int ErrorFromErrno(int err);

// An error as a procedure's handler sees it: number and text.
struct RuntimeError {
  int number = kErrNone;
  std::string description;
  bool ok() const { return number == kErrNone; }
  static RuntimeError Of(int number) { return {number, number ? ErrorText(number) : std::string()}; }
};

}  // namespace korv
