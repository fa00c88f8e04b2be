/*
 * Gives the runtime's error numbers their message texts and turns the host's errno values into
 * those numbers. The file statements use ErrorFromErrno when a system call fails, and ErrorText
 * finds the text for a number in one constant table. The two functions share no changing state.
 */
#include "platform/forms/runtime/runtime_errors.h"

#include <cerrno>

namespace korv {

namespace {

struct ErrorEntry {
  int number;
  const char* text;
};

// ErrorText takes the first entry that matches, so each number should stand here once; otherwise
// the order does not matter.
constexpr ErrorEntry kErrors[] = {
    {kErrInvalidCall, "Invalid procedure call or argument"},
    {kErrOverflow, "Overflow"},
    {kErrSubscript, "Subscript out of range"},
    {kErrTypeMismatch, "Type mismatch"},
    {kErrBadFileNameOrNumber, "Bad file name or number"},
    {kErrFileNotFound, "File not found"},
    {kErrBadFileMode, "Bad file mode"},
    {kErrFileAlreadyOpen, "File already open"},
    {kErrDeviceIo, "Device I/O error"},
    {kErrFileExists, "File already exists"},
    {kErrDiskFull, "Disk full"},
    {kErrInputPastEnd, "Input past end of file"},
    {kErrTooManyFiles, "Too many files"},
    {kErrDeviceUnavailable, "Device unavailable"},
    {kErrPermissionDenied, "Permission denied"},
    {kErrDiskNotReady, "Disk not ready"},
    {kErrPathFileAccess, "Path/File access error"},
    {kErrPathNotFound, "Path not found"},
    {kErrControlArrayElementMissing, "Control array element does not exist"},
    {kErrControlArrayElementExists, "Control array element already exists"},
    {kErrCannotUnloadDesignElement, "Can't unload controls created at design time"},
    {kErrInvalidPropertyValue, "Invalid property value"},
    {kErrInvalidArrayIndex, "Invalid property array index"},
    {kErrDialogCancelled, "Cancel was selected."},
    {kErrGridInvalidRow, "Invalid Row value"},
    {kErrGridInvalidCol, "Invalid Col value"},
    {kErrGridCannotRemoveLastRow, "Cannot remove last non-fixed row"},
    // The serial control.
    {8000, "Operation not valid while the port is opened"},
    {8002, "Invalid port number"},
    {8005, "Port already open"},
    {8010, "The hardware is not available (locked by another device)"},
    {8012, "The device is not open"},
    {8013, "The device is already open"},
    {8015, "Could not set comm state, there may be one or more invalid communication parameters"},
    {8020, "Error reading comm device"},
    // The socket control.
    {40006, "Wrong protocol or connection state for the requested transaction or request"},
    {40020, "Invalid operation at current state"},
    {10048, "Address in use"},
    {10049, "Address not available from the local machine"},
    {10051, "Network is unreachable"},
    {10053, "Connection is aborted due to timeout or other failure"},
    {10054, "The connection is reset by remote side"},
    {10060, "Connection timed out"},
    {10061, "Connection is forcefully rejected"},
    {10065, "No route to host"},
    {11001, "Authoritative answer: Host not found"},
};

}  // namespace

// A number the table does not hold gets the general text, so the result is usable as a message for
// any number.
std::string ErrorText(int number) {
  for (const ErrorEntry& e : kErrors) {
    if (e.number == number) return e.text;
  }
  return "Application-defined or object-defined error";
}

// errno does not tell a missing file from a missing folder. Callers for which ENOENT means the
// folder, such as MkDir and FileCopy's destination, test for it before they come here.
int ErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return kErrFileNotFound;
    case ENOTDIR:
      return kErrPathNotFound;
    // A read-only file system, a file in use and a program being run all count as denied
    // permission.
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    case ETXTBSY:
      return kErrPermissionDenied;
    case EMFILE:
    case ENFILE:
      return kErrTooManyFiles;
    // A used-up disk quota is reported like a full disk.
    case ENOSPC:
    case EDQUOT:
      return kErrDiskFull;
    case ENXIO:
    case ENODEV:
      return kErrDeviceUnavailable;
    case EEXIST:
      return kErrFileExists;
    // This takes in 0 as well: Print clears errno before it writes, so a failed write that sets no
    // errno is still reported as a device error.
    default:
      return kErrDeviceIo;
  }
}

}  // namespace korv
