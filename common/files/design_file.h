// The design geometry file: a dump of a design's elements as fixed-size
// records that refer to one another by element number, laid out in
// design_file_layout.h. Version 4 is written (a 266-byte header and
// 138-byte records); versions 1 to 3 (a 133-byte header and 118-byte
// records) are read as well.
//
// The design's file stays held, without sharing, from the moment it is
// loaded or saved until it is closed: no other program can open it meanwhile.
// A save writes a complete new file beside it and renames it over the old
// one, so a failed save never leaves half a design behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "common/files/part_files.h"
#include "platform/fs/shared_open.h"

namespace korv {

inline constexpr int kFileInUseStringId = 50470;
inline constexpr const char kFileInUseText[] = "File is already in use by another user";
inline constexpr const char kNotKorvalineFormatText[] = "File not of Korvaline format";
inline constexpr const char kCantOpenDesignText[] = "Can't open %s!";
inline constexpr const char kDesignSavedText[] = "File saved as %s";
inline constexpr const char kDesignLoadedText[] = "File %s\\%s loaded.";
inline constexpr const char kNoDescriptionText[] = "No Description";

// The one shared data-file handle through which a design's file is held.
class DesignDataFile {
 public:
  bool IsOpen() const { return file_.is_open(); }
  const std::filesystem::path& HostPath() const { return hostPath_; }
  void Close() {
    file_.Close();
    hostPath_.clear();
  }
  // Takes over an open file.
  void Hold(SharedFile&& file, const std::filesystem::path& hostPath) {
    file_ = std::move(file);
    hostPath_ = hostPath;
  }

 private:
  SharedFile file_;
  std::filesystem::path hostPath_;
};

// Raised when a design file cannot be opened or read, or is not a design
// file.
class DesignFileError : public std::runtime_error {
 public:
  DesignFileError(OpenError error, const std::string& what, std::error_code readError = {})
      : std::runtime_error(what), error_(error), readError_(readError) {}
  // OpenError::None when the file opened but was refused.
  OpenError error() const { return error_; }
  // The system's error when the file opened and could not be read whole.
  std::error_code readError() const { return readError_; }

 private:
  OpenError error_;
  std::error_code readError_;
};

// Numbers the elements the file will hold (see the file layout) and returns
// the number of records the header stores. The design's element count
// becomes the total of numbers given.
std::int32_t NumberDesignElements(DesignDatabase& design);

// The file's bytes for a design: NumberDesignElements, header and records.
std::string BuildDesignFileBytes(DesignDatabase& design, const ViewWindow& view);

// Saves the design as its file and then every component as a component file.
// 1 saved; 0 not saved (the design stays modified), after the box "File is
// already in use by another user" (sharing violation), or "Can't open %s!"
// on the status line and in a box when the file cannot be made or written.
// A failed save leaves the file as it was, and no file where there was none.
int SaveDesignFile(DesignDatabase& design, DesignDataFile& dataFile, PartFileContext& context);

// Loads the design named by its drive, directory and name. 1 loaded. Throws
// DesignFileError when the file cannot be opened, or after the box "File not
// of Korvaline format" when its version is unknown (the design is then
// empty) or its records do not hold together (the design is left as it was).
int LoadDesignFile(DesignDatabase& design, DesignDataFile& dataFile, PartFileContext& context);

// Loads design file bytes into the design (no file, no status text).
// Returns an empty string, or why the bytes were refused; `versionRefused`
// tells an unknown version apart.
std::string LoadDesignFileBytes(DesignDatabase& design, std::string_view bytes, PartFileContext& context,
                                bool* versionRefused = nullptr);

}  // namespace korv
