#pragma once
// A scratch file only its owner can read, with a unique, unpredictable name
// in the host's temporary folder ($TMPDIR, else /tmp). It stays on disk when
// closed: its writer hands the path on.
#include <filesystem>
#include <string>
#include <string_view>

namespace korv {

class PrivateTempFile {
 public:
  PrivateTempFile() = default;
  ~PrivateTempFile() { Close(); }
  PrivateTempFile(const PrivateTempFile&) = delete;
  PrivateTempFile& operator=(const PrivateTempFile&) = delete;

  // Creates a new empty file whose name starts with `prefix` (mode 0600).
  bool Create(std::string_view prefix, std::string* error = nullptr);
  // Writes every byte; false with *error when the file refused them.
  bool Write(const void* data, std::size_t size, std::string* error = nullptr);
  void Close();

  // The folder new files go to.
  static std::filesystem::path Folder();

  bool is_open() const { return fd_ >= 0; }
  const std::filesystem::path& path() const { return path_; }

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

}  // namespace korv
