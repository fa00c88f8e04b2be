#pragma once
// The heading that starts every printed nest page: the title, the date and
// time, the program id and nest file, the plate and, for a compensated
// program, the nozzle size to cut it with.
#include <string>

#include "common/model/element.h"
#include "platform/win/win_types.h"

namespace korv {

// "DD/MM/YY - HH:MM:SS  " for the local time now.
std::string NestPrintDateTime();
// Prints the heading with the title string on the printer's open page;
// returns the line height, the caller goes on below line 5.
int PrintPageHeading(HDC printer, const Element* header, int titleId);

}  // namespace korv
