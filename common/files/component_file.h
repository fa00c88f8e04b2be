// The component file: a part ready for nesting, as 50-byte records with
// two-character tags and reals in Microsoft Binary Format, laid out in
// component_file_layout.h. Version 3 is written (two 350-byte header
// blocks, then the lead, count and geometry records of every profile and the
// hole-set records); versions -1 to 3 are read.
//
// Only whole, consistent files are read: a file whose counts, record numbers
// or tags do not hold together is refused like one that cannot be opened,
// and the design is left as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/files/part_files.h"

namespace korv {

inline constexpr const char kSaveComponentCaption[] = "Save Component";
inline constexpr const char kSavingComponentText[] = "Saving component %s";
inline constexpr const char kComponentWithoutProfileText[] =
    "Component %s not saved: it has no major profile (Component/Major profile picks it)";
inline constexpr const char kComponentNotSavedText[] = "Component %s not saved: its profiles are left to pick";

// The name with ".cmp" appended when it has no extension (and room for one).
std::string ComponentFileName(std::string_view name);

// The bytes of a component's file. `design` gives the units ("M" for a
// millimetre design, else "I"; lengths are written as the design holds
// them) and, for the second header block, the design's drive, directory and
// name.
std::string BuildComponentFileBytes(const DesignDatabase& design, const Element* component);

// Writes the component's file in its production directory. 1 written; 0
// when the user gave up in the "Can't open file" box (the old file is then
// untouched). The file is replaced whole or not at all.
int WriteComponentFile(DesignDatabase& design, const Element* component, PartFileContext& context);

// Writes every component of the design that has component elements, in list
// order, showing "Saving component %s" for each. A component without a
// major profile is not written, and the status line says so. One whose
// major profile encloses closed profiles that no component holds asks
// first (LeftOutProfilesQuestion, No the default): it is written on Yes
// alone, and the status line says when it is not.
void SaveAllComponents(DesignDatabase& design, PartFileContext& context);
// The question: how many closed profiles are left out, that they will not
// be cut and how to add them.
std::string LeftOutProfilesQuestion(const std::string& component, std::size_t count);

// Reads a component's file into the design: the component's data, its
// profiles and their geometry, and its hole sets. Every profile is led again
// from its stored lead records (pierce points, arc centres, exit and end
// points are not stored), and lengths are taken into the design's units: a
// file marked "I" holds inches, one marked "M" millimetres. 1 read; 0 not
// read (the user gave up, or chose Ignore or Ignore All in the nesting
// program).
int ReadComponentFile(DesignDatabase& design, Element* component, PartFileContext& context);

// Reads component file bytes; empty when read, else why they were refused
// (nothing is then changed).
std::string ReadComponentFileBytes(DesignDatabase& design, Element* component, std::string_view bytes);

}  // namespace korv
