#pragma once
// The importers of the design program: each reads one kind of foreign
// file from an open TextFile into a design. An importer lives for one
// Import call; the text file is the caller's.
//
// A new kind of importer derives from Importer, takes the next kind number
// below and gets its case in MakeImporter (design/import/make_importer.cpp).
#include <cstddef>
#include <memory>

#include "common/model/design_database.h"
#include "design/exchange/text_file.h"
#include "platform/win/win_types.h"

namespace korv {

enum ImporterKind : int {
  kImportNone = 0,
  kImportDxf = 1,    // DXF drawing files (needs the DXF module)
  kImportEssi = 2,   // ESSI NC code
  kImportMacro = 3,  // geometry macro files
  kImportDstv = 4,   // DSTV NC files (needs the DSTV module)
};

// The text of a problem an importer reports at a line of its file: the
// line number, then the problem.
inline constexpr char kLineProblemFormat[] = "Line # %li,\r\n%s";

// An import's closing summary names this many items (kinds of entities,
// places) and counts the rest, so that its box fits the screen with its
// button whatever the file holds.
inline constexpr std::size_t kSummaryItemsNamed = 20;

// What a long import shows while it runs: the design program's progress
// window, or whatever a test puts in its place.
class ImportProgress {
 public:
  virtual ~ImportProgress() = default;
  virtual void Open(HWND owner, const char* text) = 0;
  virtual void Update(int percent) = 0;
  // True once the user has asked to stop.
  virtual bool Cancelled() const = 0;
  virtual void Close() = 0;
};

// Shows nothing and is never cancelled.
class NoImportProgress : public ImportProgress {
 public:
  void Open(HWND, const char*) override {}
  void Update(int) override {}
  bool Cancelled() const override { return false; }
  void Close() override {}
};

class Importer {
 public:
  Importer(TextFile* file, ImportProgress* progress);
  virtual ~Importer() = default;
  Importer(const Importer&) = delete;
  Importer& operator=(const Importer&) = delete;

  // 1 when the import ran, 0 otherwise.
  virtual int Import(HWND owner, DesignDatabase& design) = 0;

 protected:
  TextFile* file_;           // not owned
  ImportProgress* progress_;  // not owned; never null
};

}  // namespace korv
