#pragma once
// Which importer reads a file, told from its lines: DXF when the first
// line that is no DXF comment is a 0 followed by SECTION (or, in a file
// written before DXF had sections, by an entity), DSTV when the first line
// after the leading "**" comment lines is its start block ST, and ESSI for
// everything else. A file that is recognisably of a kind no importer reads
// (binary DXF, a DSTV file whose start block is damaged) has no importer.
#include <string>

#include "design/exchange/importer.h"
#include "design/exchange/text_file.h"

namespace korv {

// The texts that refuse a file, the file's path in place of %s.
inline constexpr char kUnknownFileTypeText[] =
    "Unknown file type. Only DXF, DSTV and ESSI files can be imported.\n%s";
inline constexpr char kBinaryDxfText[] = "Binary DXF file. Only text (ASCII) DXF files can be imported.\n%s";
inline constexpr char kDamagedDstvText[] = "Invalid DSTV start block. File may be corrupt. Import aborted.\n%s";

// The kind of the open file (kImportDxf, kImportEssi or kImportDstv, or
// kImportNone for a file of a kind no importer reads); the file is left
// rewound.
ImporterKind DetectFileType(TextFile& file);

// The message that refuses the file when the importer of `kind` (what
// DetectFileType said, or kImportMacro) cannot read it, naming the file:
// a file no importer reads, or one taken as ESSI that the tape viewer would
// not read as ESSI (platform/text/tape_dialect.h: no line decides its
// dialect, or a word-address line decides it first). Empty when the import
// can go ahead. The file is left rewound.
std::string ImportRefusal(TextFile& file, ImporterKind kind);

}  // namespace korv
