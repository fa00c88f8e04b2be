#pragma once
// Libraries and plug-ins loaded at run time by the names the configuration
// gives them ("Kelvane.DLL", "Gulvane.Dll"). A configured name is a bare
// file name: it is lower-cased, its ".dll" dropped and "lib" and ".so"
// added, and the library is loaded by absolute path from the programs'
// install folder (the folder of the running program) and from nowhere else.
// A name with a folder in it, or "..", is refused, so a settings file cannot
// make a program run code from anywhere else.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korv {

struct LoadedModule;
// Null when nothing was loaded. Loading the same library twice gives the
// same handle; it stays loaded until freed as often as it was loaded.
using ModuleHandle = LoadedModule*;

// The folder the running program was started from.
std::filesystem::path InstallFolder();

// "KELVANE.DLL" -> "libkelvane.so"; nullopt (with *error) for a name that
// is not a plain library name.
std::optional<std::string> ModuleFileName(std::string_view configuredName, std::string* error = nullptr);

// Loads the library; null with *error saying why (refused name, missing
// file, unloadable library).
ModuleHandle LoadLibrary(std::string_view configuredName, std::string* error = nullptr);
// The address of an exported function (C linkage), or null.
void* GetProcAddress(ModuleHandle module, const char* exportName);
// Gives the library up; false for a handle that is not loaded.
bool FreeLibrary(ModuleHandle module);
// The host path the library was loaded from.
std::filesystem::path ModulePath(ModuleHandle module);

}  // namespace korv
