#pragma once
// Which importer reads a file, told from its first lines: DXF when the
// first line that is no DXF comment is a 0 followed by SECTION, DSTV when
// the first line after the leading "**" comment lines starts with ST, and
// ESSI for everything else.
#include "design/exchange/importer.h"
#include "design/exchange/text_file.h"

namespace korv {

// The kind of the open file (kImportDxf, kImportEssi or kImportDstv); the
// file is left rewound.
ImporterKind DetectFileType(TextFile& file);

}  // namespace korv
