#pragma once
// How the design program reports a design file it could not read and an
// operation that ran out of memory: message boxes with the program's title.
#include "common/files/design_file.h"

namespace korv {

// A file that could not be opened says why ("The file could not be
// located", ...); a file the reader refused has already said so itself.
void ReportDesignFileError(const DesignFileError& error);
// "Not enough memory <operation>\nFree memory by closing other applications
// and try again."
void ReportOutOfMemory(const char* operation);

}  // namespace korv
