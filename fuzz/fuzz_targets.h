// Fuzz targets for every reader of outside input: each takes arbitrary
// bytes, runs the reader over them and checks what must hold for any input
// (nothing crashes, hangs or leaks; whatever a reader accepts its writer
// writes back so that the reader accepts it again). A failed check aborts.
//
// The same functions back the libFuzzer programs (built with KORV_FUZZ and
// clang) and the regression test that replays the inputs kept under
// testdata/fuzz/<name>/ in the normal test run.
#pragma once

#include <functional>
#include <string>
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
// Built where the nest files are (they need Qt).
void FuzzNestFile(std::string_view bytes);
void FuzzGroupFile(std::string_view bytes);

struct FuzzTarget {
  std::string name;  // also the folder of its kept inputs
  std::function<void(std::string_view bytes)> run;
};

// Every target: the list the regression test replays and the fuzz program
// (libfuzzer_main.cpp) chooses from by name.
const std::vector<FuzzTarget>& AllFuzzTargets();
// The target named `name`; null when there is none.
const FuzzTarget* FindFuzzTarget(std::string_view name);

// The DNC server's machine dialogues, fed what a machine sends: one target
// for each fuzz target the machine-type rows name.
std::vector<FuzzTarget> DncDialogueTargets();

}  // namespace korv::fuzz
