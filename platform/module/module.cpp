/*
 * Turns a configured library name into a file in the running program's folder, loads it once and
 * hands out the address of its table entry as the handle. LoadLibrary takes the name through
 * ModuleFileName and InstallFolder to a full path, which is the key in the table Loaded returns;
 * loading the same path again only raises the entry's count. GetProcAddress, FreeLibrary and
 * ModulePath compare the handle with the table's entries before reading through it, so one that is
 * not there gives null, false or an empty path. The table has no lock, so all calls must stay on
 * one thread.
 */
#include "platform/module/module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <map>
#include <memory>

#include "platform/text/ansi_case.h"

namespace korv {

// The table owns this object and callers hold only its raw address, which dangles once the last
// reference is freed.
struct LoadedModule {
  std::filesystem::path path;
  void* library = nullptr;
  int references = 0;
};

namespace {

// Every library loaded, by path. The programs load and free their modules
// on their one thread.
std::map<std::filesystem::path, std::unique_ptr<LoadedModule>>& Loaded() {
  static std::map<std::filesystem::path, std::unique_ptr<LoadedModule>> loaded;
  return loaded;
}

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

bool PlainNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

std::filesystem::path InstallFolder() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return self.parent_path();
}

std::optional<std::string> ModuleFileName(std::string_view configuredName, std::string* error) {
  std::string name(configuredName);
  if (name.find_first_of("/\\") != std::string::npos) {
    Fail(error, "'" + name + "': a library is named without a folder");
    return std::nullopt;
  }
  if (name.find("..") != std::string::npos) {
    Fail(error, "'" + name + "': a library name cannot hold '..'");
    return std::nullopt;
  }
  std::string base = LowerAscii(name);
  // The length test leaves a bare ".dll" whole, so its dot fails the character check below;
  // "KELVANE.DLL" goes from 11 characters to the 7 of "kelvane".
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".dll") == 0) base.resize(base.size() - 4);
  if (base.empty()) {
    Fail(error, "'" + name + "' is not a library name");
    return std::nullopt;
  }
  for (char c : base) {
    if (!PlainNameCharacter(c)) {
      Fail(error, "'" + name + "' is not a library name");
      return std::nullopt;
    }
  }
  return "lib" + base + ".so";
}

ModuleHandle LoadLibrary(std::string_view configuredName, std::string* error) {
  std::optional<std::string> file = ModuleFileName(configuredName, error);
  if (!file) return nullptr;
  std::filesystem::path folder = InstallFolder();
  if (folder.empty()) {
    Fail(error, "the install folder is not known");
    return nullptr;
  }
  std::filesystem::path path = folder / *file;
  auto& loaded = Loaded();
  if (auto it = loaded.find(path); it != loaded.end()) {
    ++it->second->references;
    return it->second.get();
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    Fail(error, path.string() + ": no such library");
    return nullptr;
  }
  // The absolute path keeps the loader's own search out of it.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    Fail(error, why ? why : path.string() + ": cannot be loaded");
    return nullptr;
  }
  auto module = std::make_unique<LoadedModule>();
  module->path = path;
  module->library = library;
  module->references = 1;
  // Taken before the move below empties `module`; the object itself keeps its address inside the
  // map.
  ModuleHandle handle = module.get();
  loaded.emplace(path, std::move(module));
  return handle;
}

void* GetProcAddress(ModuleHandle module, const char* exportName) {
  if (!module || !exportName) return nullptr;
  // Only a handle that is still loaded is looked into.
  for (const auto& [path, entry] : Loaded()) {
    if (entry.get() != module) continue;
    // Clears an older loader error, so a dlerror after this lookup speaks of this lookup only.
    dlerror();
    return dlsym(entry->library, exportName);
  }
  return nullptr;
}

bool FreeLibrary(ModuleHandle module) {
  auto& loaded = Loaded();
  for (auto it = loaded.begin(); it != loaded.end(); ++it) {
    if (it->second.get() != module) continue;
    // The library is closed before the erase, because erasing destroys the object `module` points
    // to. After two loads the first call here only lowers the count to 1.
    if (--module->references == 0) {
      dlclose(module->library);
      loaded.erase(it);
    }
    return true;
  }
  return false;
}

std::filesystem::path ModulePath(ModuleHandle module) {
  for (const auto& [path, entry] : Loaded()) {
    if (entry.get() == module) return path;
  }
  return {};
}

}  // namespace korv
