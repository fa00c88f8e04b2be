#include "desktop/private_font_cache.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace korv::desktop {

namespace {
// Where Debian's font library keeps the system's caches.
constexpr const char* kSystemCache = "/var/cache/fontconfig";
}  // namespace

std::string MakePrivateFontConfig(const std::string& folder) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(folder) / "fontconfig";
  const fs::path cache = root / "cache";
  fs::create_directories(cache);
  // The caches are named by the folder they describe: copied, they still
  // serve, so the program reads no more fonts than it would have.
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator(kSystemCache, ignored)) {
    if (entry.is_regular_file(ignored)) fs::copy_file(entry.path(), cache / entry.path().filename(), ignored);
  }
  const fs::path config = root / "fonts.conf";
  std::ofstream out(config, std::ios::binary | std::ios::trunc);
  out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
      << "  <dir>/usr/share/fonts</dir>\n  <dir>/usr/local/share/fonts</dir>\n"
      << "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
      << "  <cachedir>" << cache.string() << "</cachedir>\n</fontconfig>\n";
  return config.string();
}

}  // namespace korv::desktop
