#pragma once
// The file statements of the form programs: files opened by number for
// line input, output or append, with the runtime's error numbers (52 bad
// file number, 53 file not found, 54 bad file mode, 55 file already open,
// 62 input past end of file, 67 too many files, 68 device unavailable, 70
// permission denied, 75 path/file access error, 76 path not found), and the
// file functions around them. Paths are Windows-style, on the configured
// drives. Lines end with CR LF when written; a bare LF ends a line when
// read. The program keeps its RuntimeFiles in its state object.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "platform/forms/runtime/runtime_errors.h"

namespace korv {

enum class FileMode { kInput, kOutput, kAppend };

class RuntimeFiles {
 public:
  static constexpr int kMaxFiles = 255;

  RuntimeFiles() = default;
  ~RuntimeFiles();
  RuntimeFiles(const RuntimeFiles&) = delete;
  RuntimeFiles& operator=(const RuntimeFiles&) = delete;

  // The lowest number no file uses, or 0 when all are in use (error 67).
  int FreeFile() const;
  RuntimeError Open(const std::string& winPath, FileMode mode, int number);
  // The next line without its line end; error 62 at the end of the file.
  RuntimeError LineInput(int number, std::string* line);
  // Writes the text and CR LF (PrintLine) or the text alone (Print).
  RuntimeError PrintLine(int number, const std::string& text);
  RuntimeError Print(int number, const std::string& text);
  // Whether an input file has no more to read (true for a number not open).
  bool Eof(int number) const;
  // The file's length in bytes (0 for a number not open).
  std::int64_t Lof(int number) const;
  RuntimeError Close(int number);
  void CloseAll();

 private:
  struct OpenFile {
    std::FILE* file = nullptr;
    FileMode mode = FileMode::kInput;
    std::string hostPath;
  };
  std::map<int, OpenFile> files_;
};

// Deletes a file (53 when it is missing).
RuntimeError Kill(const std::string& winPath);
// Copies a file over any file of the destination's name.
RuntimeError FileCopy(const std::string& fromWinPath, const std::string& toWinPath);
RuntimeError MkDir(const std::string& winPath);
// Removes an empty folder (75 when it still holds something).
RuntimeError RmDir(const std::string& winPath);
RuntimeError FileLen(const std::string& winPath, std::int64_t* length);

}  // namespace korv
