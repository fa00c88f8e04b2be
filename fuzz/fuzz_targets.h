// Fuzz targets for every reader of outside input: each takes arbitrary
// bytes, runs the reader over them and checks what must hold for any input
// (nothing crashes, hangs or leaks; whatever a reader accepts its writer
// writes back so that the reader accepts it again). A failed check aborts.
//
// The same functions back the libFuzzer programs (built with KORV_FUZZ and
// clang) and the regression test that replays the inputs kept under
// testdata/fuzz/<name>/ in the normal test run.
#pragma once

#include <string_view>
#include <vector>

namespace korv::fuzz {

void FuzzDesignFile(std::string_view bytes);
void FuzzComponentFile(std::string_view bytes);
void FuzzProcessTable(std::string_view bytes);
void FuzzMaterialTables(std::string_view bytes);
void FuzzProfileReader(std::string_view bytes);
void FuzzAvlKeyFile(std::string_view bytes);
// A key file with a journal of a crashed update beside it.
void FuzzAvlKeyJournal(std::string_view bytes);
void FuzzTapeLoader(std::string_view bytes);
void FuzzTapeFilter(std::string_view bytes);
void FuzzCalculator(std::string_view bytes);
void FuzzDstvImport(std::string_view bytes);
void FuzzDxfImport(std::string_view bytes);
void FuzzMacroRun(std::string_view bytes);
void FuzzEssiImport(std::string_view bytes);
void FuzzLineMarkFont(std::string_view bytes);
// The DNC server's machine dialogues, fed what a machine sends.
void FuzzDncBurny(std::string_view bytes);
void FuzzDncBurny4(std::string_view bytes);
void FuzzDncLynx(std::string_view bytes);
void FuzzDncFarley(std::string_view bytes);
void FuzzDncMesser(std::string_view bytes);
void FuzzDncTerminal(std::string_view bytes);
void FuzzDncEsab(std::string_view bytes);
void FuzzDncRtuBtr(std::string_view bytes);
void FuzzDncKalt(std::string_view bytes);
void FuzzDncTnc(std::string_view bytes);
void FuzzDncVorn(std::string_view bytes);
// Built where the nest files are (they need Qt).
void FuzzNestFile(std::string_view bytes);
void FuzzGroupFile(std::string_view bytes);

struct FuzzTarget {
  const char* name;  // also the folder of its kept inputs
  void (*run)(std::string_view bytes);
};

const std::vector<FuzzTarget>& AllFuzzTargets();

}  // namespace korv::fuzz
