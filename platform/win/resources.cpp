/*
 * Maps loaded modules to instance objects and searches their resource tables. A dlopen handle, a
 * library path, a code address or the program itself leads through InstanceForLibrary to one
 * object per handle in a process-wide registry; a table handed in directly gets an object of its
 * own there. The finders go through ResourceTableOf, which takes the registry's mutex and asks the
 * module for its table when first needed, then scan the arrays in order with the mutex released.
 * Results point into the module's own data, so they are usable only while that module stays
 * loaded.
 */
#include "platform/win/resources.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/text/ansi_case.h"

namespace korv {

// tableResolved with a null table means the module was asked and has none, so dlsym is not
// repeated. tableGiven keeps InstanceForLibrary from discarding a table that was set by hand.
struct InstanceObject {
  void* library = nullptr;  // dlopen handle; nullptr for registered tables
  const ResourceTable* table = nullptr;
  bool tableResolved = false;
  bool tableGiven = false;  // SetProgramResourceTable named it
  std::string name;
};

namespace {

// The mutex guards both maps and the table fields of the objects in them. Objects sit behind
// unique_ptr, so an HINSTANCE keeps its address. Entries of byLibrary are never erased; those of
// registered go with ReleaseResourceInstance.
struct InstanceRegistry {
  std::mutex mutex;
  std::map<void*, std::unique_ptr<InstanceObject>> byLibrary;
  std::map<InstanceObject*, std::unique_ptr<InstanceObject>> registered;
};

InstanceRegistry& Registry() {
  static InstanceRegistry* registry = new InstanceRegistry;  // lives to the end of the process
  return *registry;
}

using TableFunction = const ResourceTable* (*)();

// The caller holds the registry's mutex. The module's exported function runs under it too and must
// not call back into the lookups here, since one thread cannot take a std::mutex twice.
const ResourceTable* ResolveTable(InstanceObject* instance) {
  if (!instance->tableResolved) {
    instance->tableResolved = true;
    if (instance->library) {
      void* symbol = dlsym(instance->library, KORV_RESOURCE_TABLE_SYMBOL);
      if (symbol) instance->table = reinterpret_cast<TableFunction>(symbol)();
    }
  }
  return instance->table;
}

// "#123" names number 123.
bool NumberFromName(const char* text, unsigned* number) {
  if (!text || text[0] != '#' || text[1] == '\0') return false;
  unsigned long value = 0;
  // For "#123" the value grows 1, 12, 123. A stray character, as in "#12a", makes the whole text
  // an ordinary name again.
  for (const char* p = text + 1; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + static_cast<unsigned>(*p - '0');
    if (value > 0xFFFFFFFFul) return false;
  }
  *number = static_cast<unsigned>(value);
  return true;
}

// The entry named `ref` in one list of the instance's table.
template <typename T>
const T* FindIn(HINSTANCE instance, const T* ResourceTable::*list, std::size_t ResourceTable::*count,
                ResourceRef ref) {
  const ResourceTable* table = ResourceTableOf(instance);
  if (!table) return nullptr;
  // `list` and `count` must name a matching pair of members, as nothing else ties an array to its
  // length. Of entries with equal keys the first one wins.
  const T* items = table->*list;
  if (!items) return nullptr;
  for (std::size_t i = 0; i < table->*count; ++i) {
    if (ResourceKeyMatches(items[i].key, ref)) return &items[i];
  }
  return nullptr;
}

int FirstObjectBase(struct dl_phdr_info* info, std::size_t, void* data) {
  *static_cast<const void**>(data) = reinterpret_cast<const void*>(info->dlpi_addr);
  return 1;  // the first object listed is the program
}

// Found once and kept; InstanceOfAddress compares it with the base address dladdr reports.
const void* ProgramBase() {
  static const void* base = [] {
    const void* first = nullptr;
    dl_iterate_phdr(FirstObjectBase, &first);
    return first;
  }();
  return base;
}

}  // namespace

// A key that has a name is reached through that name only, its id being ignored: an entry named
// "ABOUT" with id 5 is found by "about", but not by 5 or "#5".
bool ResourceKeyMatches(const ResourceKey& key, ResourceRef ref) {
  unsigned number = 0;
  if (ref.text) {
    if (NumberFromName(ref.text, &number)) return !key.name && key.id == number;
    return key.name && EqualsNoCase(key.name, ref.text);
  }
  return !key.name && key.id == ref.id;
}

HINSTANCE InstanceForLibrary(void* dlopenHandle) {
  if (!dlopenHandle) return nullptr;
  InstanceRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  auto& slot = registry.byLibrary[dlopenHandle];
  if (!slot) {
    slot = std::make_unique<InstanceObject>();
    slot->library = dlopenHandle;
  } else if (!slot->tableGiven) {
    // The library may have been unloaded and loaded again under the same
    // handle, its table elsewhere now: looked up afresh.
    slot->tableResolved = false;
    slot->table = nullptr;
  }
  return slot.get();
}

HINSTANCE InstanceOfAddress(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return nullptr;
  // The program shares the instance GetModuleHandle gives, so a table set with
  // SetProgramResourceTable is found from an address too.
  if (info.dli_fbase == ProgramBase()) return GetModuleHandle(nullptr);
  // RTLD_NOLOAD finds the library already loaded without loading anything;
  // the extra reference it takes is given back at once, the handle stays
  // valid while the library is loaded.
  void* handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return nullptr;
  HINSTANCE instance = InstanceForLibrary(handle);
  dlclose(handle);
  return instance;
}

HINSTANCE InstanceForLibraryPath(const char* hostPath) {
  if (!hostPath || !*hostPath) return nullptr;
  void* handle = dlopen(hostPath, RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return nullptr;
  HINSTANCE instance = InstanceForLibrary(handle);
  dlclose(handle);
  return instance;
}

// The handle is opened once and never closed, so each call reaches the same registry entry.
HINSTANCE GetModuleHandle(std::nullptr_t) {
  static void* self = dlopen(nullptr, RTLD_NOW);
  return InstanceForLibrary(self);
}

void SetProgramResourceTable(const ResourceTable* table) {
  // Fetched before the lock below, because GetModuleHandle takes the same mutex inside
  // InstanceForLibrary.
  HINSTANCE program = GetModuleHandle(nullptr);
  if (!program) return;
  InstanceRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  program->table = table;
  program->tableResolved = true;
  // Passing nullptr clears the mark, so the next GetModuleHandle(nullptr) resets the entry and the
  // exported table is looked up again.
  program->tableGiven = table != nullptr;
}

// Only the pointer to the table is stored, so the table must outlive the instance. Being marked as
// resolved, it is never looked up with dlsym.
HINSTANCE CreateResourceInstance(const ResourceTable* table, const char* moduleName) {
  auto instance = std::make_unique<InstanceObject>();
  instance->table = table;
  instance->tableResolved = true;
  if (moduleName) instance->name = moduleName;
  InstanceRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  InstanceObject* raw = instance.get();
  registry.registered[raw] = std::move(instance);
  return raw;
}

// Destroys the object, after which the handle must not be used. An instance that came from a
// library is not in this map, so releasing it changes nothing.
void ReleaseResourceInstance(HINSTANCE instance) {
  InstanceRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  registry.registered.erase(instance);
}

const ResourceTable* ResourceTableOf(HINSTANCE instance) {
  if (!instance) return nullptr;
  InstanceRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  return ResolveTable(instance);
}

void* LibraryHandleOf(HINSTANCE instance) { return instance ? instance->library : nullptr; }

const char* FindStringResource(HINSTANCE instance, unsigned id) {
  const ResourceTable* table = ResourceTableOf(instance);
  if (!table || !table->strings) return nullptr;
  for (std::size_t i = 0; i < table->stringCount; ++i) {
    if (table->strings[i].id == id) return table->strings[i].text;
  }
  return nullptr;
}

const DialogTemplate* FindDialogTemplate(HINSTANCE instance, ResourceRef name) {
  return FindIn(instance, &ResourceTable::dialogs, &ResourceTable::dialogCount, name);
}

const MenuTemplate* FindMenuTemplate(HINSTANCE instance, ResourceRef name) {
  return FindIn(instance, &ResourceTable::menus, &ResourceTable::menuCount, name);
}

const AcceleratorTable* FindAcceleratorTable(HINSTANCE instance, ResourceRef name) {
  return FindIn(instance, &ResourceTable::accelerators, &ResourceTable::acceleratorCount, name);
}

const BitmapResource* FindBitmapResource(HINSTANCE instance, ResourceRef name) {
  return FindIn(instance, &ResourceTable::bitmaps, &ResourceTable::bitmapCount, name);
}

const CursorResource* FindCursorResource(HINSTANCE instance, ResourceRef name) {
  return FindIn(instance, &ResourceTable::cursors, &ResourceTable::cursorCount, name);
}

const IconResource* FindIconResource(HINSTANCE instance, ResourceRef name) {
  return FindIn(instance, &ResourceTable::icons, &ResourceTable::iconCount, name);
}

int LoadString(HINSTANCE instance, unsigned id, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  const char* text = FindStringResource(instance, id);
  if (!text) {
    buffer[0] = '\0';
    return 0;
  }
  // With size 5, "Cancel" gives min(6, 4) = 4: the buffer holds "Canc" and a NUL, and 4 is
  // returned. With size 1 only the NUL is written.
  std::size_t length = std::min(std::strlen(text), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

std::string LoadStringBytes(HINSTANCE instance, unsigned id) {
  const char* text = FindStringResource(instance, id);
  return text ? std::string(text) : std::string();
}

}  // namespace korv
