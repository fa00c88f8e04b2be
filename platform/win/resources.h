#pragma once
// Module instances and the resources found in them. An instance stands for a
// loaded module: a shared library (its dlopen handle), the program itself,
// or a resource table registered directly (tests, statically linked tables).
// Resources are looked up by name without regard to case, or by number; a
// name "#123" means number 123.
#include <cstddef>
#include <string>

#include "platform/win/resource_data.h"
#include "platform/win/win_types.h"

namespace korv {

// A resource reference: a name or a number, as the programs pass them.
struct ResourceRef {
  ResourceRef(const char* text) : text(text) {}  // NOLINT: implicit, so callers pass a name or a number alike
  ResourceRef(int number) : id(static_cast<unsigned>(number)) {}  // NOLINT
  ResourceRef(unsigned number) : id(number) {}  // NOLINT
  const char* text = nullptr;
  unsigned id = 0;
};

// The instance of a library opened with dlopen; the same handle gives the
// same instance. Its resources come from its exported KorvResourceTable,
// looked up on first use; a library without one has no resources.
HINSTANCE InstanceForLibrary(void* dlopenHandle);
// The instance of a library already loaded from `hostPath` (as
// platform/module's ModulePath gives it); nullptr when it is not loaded.
// Loads nothing.
HINSTANCE InstanceForLibraryPath(const char* hostPath);
// The instance of the module that holds `address` (a library's own start-up
// code finds its instance this way); nullptr when no module holds it.
HINSTANCE InstanceOfAddress(const void* address);
// GetModuleHandle(nullptr): the program itself.
HINSTANCE GetModuleHandle(std::nullptr_t);
// Gives the program's own instance (GetModuleHandle(nullptr)) its table,
// for programs that do not export KorvResourceTable from the executable.
void SetProgramResourceTable(const ResourceTable* table);
// An instance over a table that is not exported by a library. The instance
// lives until ReleaseResourceInstance or the end of the process.
HINSTANCE CreateResourceInstance(const ResourceTable* table, const char* moduleName = nullptr);
void ReleaseResourceInstance(HINSTANCE instance);
// The table of an instance (nullptr when the module has none).
const ResourceTable* ResourceTableOf(HINSTANCE instance);
// The library's handle, or nullptr for the program and registered tables.
void* LibraryHandleOf(HINSTANCE instance);

// Raw lookups; nullptr when the instance or the resource is missing.
const char* FindStringResource(HINSTANCE instance, unsigned id);
const DialogTemplate* FindDialogTemplate(HINSTANCE instance, ResourceRef name);
const MenuTemplate* FindMenuTemplate(HINSTANCE instance, ResourceRef name);
const AcceleratorTable* FindAcceleratorTable(HINSTANCE instance, ResourceRef name);
const BitmapResource* FindBitmapResource(HINSTANCE instance, ResourceRef name);
const CursorResource* FindCursorResource(HINSTANCE instance, ResourceRef name);
const IconResource* FindIconResource(HINSTANCE instance, ResourceRef name);

// LoadString: copies string `id` (Windows-1252 bytes) into `buffer`, at most
// size - 1 bytes and a terminating NUL, and returns the number of bytes
// copied. A missing string gives the empty text and 0; a size of 0 copies
// nothing.
int LoadString(HINSTANCE instance, unsigned id, char* buffer, int size);
// The whole string, or an empty text when missing.
std::string LoadStringBytes(HINSTANCE instance, unsigned id);

// Whether a resource key matches a reference (name case-insensitive, "#n"
// as number n).
bool ResourceKeyMatches(const ResourceKey& key, ResourceRef ref);

}  // namespace korv
