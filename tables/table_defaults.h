#pragma once
// What a missing key of the site tables reads as, for each program family.
// The system manager's editors and the CAD programs read the same keys with
// different defaults: a process without a Rapid key is 1 mm/min in the
// process editor and 10 in the CAD programs, one without MajorDir is "not
// set" (0) in the editor and anticlockwise (1) in the CAD programs, a
// material type without a Density weighs nothing in the editor and 7.85 in
// the CAD programs. Each program keeps the defaults it was built with; they
// stand side by side here so that neither is changed without the other in
// view. The material list's keys read as empty for both.
//
// Where a missing key would change what a machine cuts, both families read
// it alike from one default: the lead-in extension is on, as the CAD
// programs have always taken it, so a process the system manager saves
// keeps the extension the CAD programs cut with.
#include <string_view>

#include "tables/process_section.h"

namespace korv::tables {

// A process without an Extension key cuts its lead-ins with the extension.
inline constexpr std::string_view kProcessExtensionDefault = "1";

struct SiteTableDefaults {
  ProcessKeyDefaults process;
  std::string_view materialTypeDescription;
  std::string_view materialTypeDensity;
};

// The system manager: the process editor and the material types editor,
// which read the tables whole and write them back.
inline constexpr SiteTableDefaults kSystemManagerDefaults{
    .process = {.Rapid = "1",
                .LineMarkRate = "1",
                .Leadin = "",
                .Angle = "0",
                .Leadout = "",
                .Leadoutangle = "0",
                .LeadoutPercent = "0",
                .LeadoutOverrun = "0",
                .MajorDir = "0",
                .MinorDir = "0",
                .MinorOpenKerf = "1",
                .Extension = kProcessExtensionDefault,
                .Leadoutextension = "0",
                .AddKerf = "0"},
    .materialTypeDescription = "",
    .materialTypeDensity = "0",
};

// The design and nesting programs: a process loaded into a component's
// options for a plate thickness, a material's density.
inline constexpr SiteTableDefaults kCadProgramDefaults{
    .process = {.Rapid = "10",
                .LineMarkRate = "10",
                .Leadin = "Line",
                .Angle = "0",
                .Leadout = "",
                .Leadoutangle = "0",
                .LeadoutPercent = "0",
                .LeadoutOverrun = "0",
                .MajorDir = "1",
                .MinorDir = "1",
                .MinorOpenKerf = "1",
                .Extension = kProcessExtensionDefault,
                .Leadoutextension = "0",
                .AddKerf = "0"},
    .materialTypeDescription = "",
    .materialTypeDensity = "7.85",
};

}  // namespace korv::tables
