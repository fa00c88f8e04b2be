#pragma once
// The About box of the Help menu and the Debug menu's floating-point sanity
// check, shared by both CAD programs.
#include <cstdint>
#include <string>

#include "common/ui/ui_resources.h"
#include "platform/win/win_types.h"

namespace korv {

inline constexpr const char* kProgramVersion = "2.11";
// Controls of the About templates.
inline constexpr int kAboutVersionField = 254;
inline constexpr int kAboutBuildDateField = 302;
inline constexpr int kAboutMemoryField = 265;

// Runs "ABOUTDES" (design program) or "ABOUT" (nesting program); returns the
// dialog's result.
// The date this code was compiled, "Mmm dd yyyy", as the About box shows it.
const char* ProgramBuildDate();
std::intptr_t ShowAboutDialog(HWND owner);
std::intptr_t ShowAboutDialog(HWND owner, UiHost program);
LRESULT AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// "%lu KB Free" of available physical memory plus available paging file.
std::string FormatFreeMemory(std::uint64_t availablePhysical, std::uint64_t availablePageFile);

// The Sanity Check: for the case the programs pass, kSanityCheckCase,
// divides 1.0 by 0.0 with the floating-point exceptions masked and returns
// 1; for other identifiers 0.
inline constexpr int kSanityCheckCase = 131;
int TestFloatingPoint(int id);

}  // namespace korv
