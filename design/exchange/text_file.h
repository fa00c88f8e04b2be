#pragma once
// The buffered line file through which every importer reads and the DXF
// writer writes. Lines read end at any line end: CR LF, a bare LF or a bare
// CR, mixed as a file mixes them (files edited on several systems change
// their line ends part-way), and the line ends of a file converted twice,
// CR CR LF and LF CR, are one line end each, not a line end and an empty
// line. Lines written end with CR LF.
//
// A text file is made by the command that reads or writes it, opened once
// (OpenTextFile), and closed when it goes; the file is held without sharing
// while it is open, so no other program changes it under the reader.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "design/exchange/file_exception.h"
#include "platform/fs/shared_open.h"

namespace korv {

inline constexpr std::size_t kTextFileBufferSize = 10240;
inline constexpr std::size_t kTextFilePathLength = 260;

// Open modes: read an existing file, or create (or empty) one for writing.
inline constexpr int kOpenRead = 0;
inline constexpr int kOpenCreate = 0x1000;

enum class LineEndTail : std::uint8_t { None, AfterCr, AfterCrCr, AfterLf };

struct TextFile {
  TextFile();
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  std::string path;             // the file's full path, as the user named it
  std::int32_t lineCount = 0;   // lines read or written so far
  // What the line end of the last line read may still take from the bytes
  // that come next: after a CR an LF (CR LF) or a CR and an LF (CR CR LF),
  // after a second CR the LF, after an LF a CR (LF CR).
  LineEndTail tail = LineEndTail::None;
  // The last line read was longer than the reader took: its rest was
  // dropped. Each importer tells its user of such a line.
  bool lastLineCut = false;
  std::int64_t fileSize = 0;    // bytes in the file when it was opened
  std::int64_t position = 0;    // bytes read (or written) so far
  std::vector<char> buffer;     // read buffer, kTextFileBufferSize bytes
  std::size_t bufferIndex = 0;  // next byte to hand out
  std::size_t bufferFill = 0;   // bytes the last read placed in the buffer
  // The system's error of a read that failed, 0 while none has: the file
  // reads as ending there, and the reader that sees its end checks this
  // before it takes what it read for the whole file.
  int readError = 0;

  // Open state: the share lock and the stream that reads or writes.
  SharedFile lock;
  std::FILE* stream = nullptr;
  std::filesystem::path hostPath;
};

bool IsTextFileOpen(const TextFile& file);

// Opens the file named the programs' way ("C:\DXF\PART.DXF") or by host
// path, without sharing. FileCause::None when it is open; the file is then
// at its start with its size taken.
FileCause OpenTextFile(TextFile& file, std::string_view winPath, int openMode);
FileCause OpenTextFileHost(TextFile& file, const std::filesystem::path& hostPath, int openMode);

void CloseTextFile(TextFile& file);
void RewindTextFile(TextFile& file);

// The next line into buffer (at most size - 1 characters and a
// terminator; the rest of a longer line is dropped and lastLineCut set):
// the number of characters stored, or -1 at the end of the file when none
// was read.
int ReadLine(TextFile& file, char* buffer, int size);
int ReadLineString(TextFile& file, std::string& line, int size);

// Writes the text as one line ended by CR LF (a text that ends with a line
// feed has it turned into CR LF). Throws FileException when the write
// fails; the caller's text is never changed.
void WriteLine(TextFile& file, std::string_view text);

// Position over size as a whole percentage, at most 100; 100 for an empty
// file.
int GetPercentDone(const TextFile& file);
std::int64_t GetFilePosition(const TextFile& file);
// Makes the byte at offset the next one read; returns the offset.
std::int64_t SeekTextFile(TextFile& file, std::int64_t offset);
void GetFilePath(const TextFile& file, char* buffer, int size);

}  // namespace korv
