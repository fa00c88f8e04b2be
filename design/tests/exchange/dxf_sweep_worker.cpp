// One worker of the sweep over other programs' DXF drawings
// (dxf_sweep_test.cpp): imports each file its list names into a fresh
// design, as the import command does without windows, and appends to its
// result file, line by line as it goes:
//   S <index>                                before a file is read
//   D <index> <ms> <elements> <boxes> <leftOut> <notFinite> <refused> <entities> <openCause>
// so that the sweep sees which file a crash or a hang happened in.
//
// Usage: dxf_sweep_worker LIST RESULTS    LIST: "<index> <path>" a line
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "common/model/design_database.h"
#include "common/tests/support/sink_fakes.h"
#include "design/exchange/dxf_importer.h"
#include "platform/fs/file_lock.h"
#include "platform/text/blanks.h"

namespace korv {
namespace {

bool Finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The coordinates and lengths of the element that are not finite.
int NotFinite(const Element& e) {
  switch (e.kind) {
    case kPointKind:
      return Finite(e.point.position) ? 0 : 1;
    case kLineKind:
      return Finite(e.line.start) && Finite(e.line.end) ? 0 : 1;
    case kCircleKind:
      return Finite(e.circle.centre) && Finite(e.circle.start) && Finite(e.circle.end) &&
                     std::isfinite(e.circle.radius)
                 ? 0
                 : 1;
    case kTextKind:
      return Finite(e.textData.position) && std::isfinite(e.textData.height) && std::isfinite(e.textData.angle) ? 0
                                                                                                               : 1;
    default:
      return 0;
  }
}

// Whether the drawing's ENTITIES section holds any entity (a drawing of
// nothing, such as an empty sheet template, rightly imports nothing).
bool HoldsEntities(const std::string& path) {
  std::ifstream in(path);
  bool inEntities = false;
  for (std::string code, value; std::getline(in, code) && std::getline(in, value);) {
    const std::string_view group = TrimBlanks(code, kWhiteSpace);
    const std::string_view text = TrimBlanks(value, kWhiteSpace);
    if (group == "2" && text == "ENTITIES") inEntities = true;
    if (group == "0" && inEntities) return text != "ENDSEC";
  }
  return false;
}

void ImportOne(std::FILE* results, long index, const std::string& path) {
  std::fprintf(results, "S %ld\n", index);
  std::fflush(results);
  testing::ScriptedMessageSink boxes(IDYES);
  ProgramContext program;
  program.messages = &boxes;
  DesignDatabase design;
  ConstructDesign(design, &program);
  const auto start = std::chrono::steady_clock::now();
  TextFile file;
  bool refused = false;
  std::string leftOut;
  // The import opens its drawing for itself alone: another program reading
  // the same file at that moment (another sweep on the machine) holds it
  // for a while, and the open is tried again as its user would.
  FileCause opened = FileCause::None;
  WaitWhileBusy(kSharedFileLockWaitMs, [&] {
    opened = OpenTextFileHost(file, path, kOpenRead);
    return opened == FileCause::SharingViolation ? LockState::kBusy : LockState::kAcquired;
  });
  if (opened == FileCause::None) {
    DxfImporter importer(&file, nullptr);
    importer.Import(nullptr, design);
    refused = importer.Refused();
    leftOut = importer.LeftOutText();
    CloseTextFile(file);
  }
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  int notFinite = 0;
  for (const Element* e = design.first; e != nullptr; e = e->next) notFinite += NotFinite(*e);
  std::fprintf(results, "D %ld %lld %d %d %d %d %d %d %d\n", index, static_cast<long long>(ms), design.elementCount,
               static_cast<int>(boxes.boxes.size()), leftOut.empty() ? 0 : 1, notFinite, refused ? 1 : 0,
               HoldsEntities(path) ? 1 : 0, static_cast<int>(opened));
  std::fflush(results);
  DestroyDesign(design);
}

}  // namespace
}  // namespace korv

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dxf_sweep_worker LIST RESULTS\n");
    return 2;
  }
  std::ifstream list(argv[1]);
  std::FILE* results = std::fopen(argv[2], "a");
  if (!list || results == nullptr) return 2;
  long index = 0;
  std::string path;
  while (list >> index && list.get() == ' ' && std::getline(list, path)) korv::ImportOne(results, index, path);
  std::fclose(results);
  return 0;
}
