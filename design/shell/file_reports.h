#pragma once
// How the design program reports a design file it could not open: the
// file message of its cause, as every file failure of the program is told.
#include "common/files/design_file.h"

namespace korv {

// A file that could not be opened says why ("The file could not be
// located", ...); a file the reader refused has already said so itself.
void ReportDesignFileError(const DesignFileError& error);

}  // namespace korv
