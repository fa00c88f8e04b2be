#include <algorithm>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "fuzz/fuzz_targets.h"
#include "fuzz/targets/fuzz_check.h"
#include "tapedir/avl_journal.h"
#include "tapedir/avl_key_file.h"

namespace korv::fuzz {

namespace {

int Run(AvlKeyEngine& engine, int op, const std::string& key = {}) {
  AvlKeyRequest request;
  request.Op = op;
  AvlKeyBuffers buffers;
  buffers.DataBuffer = key;
  engine.Run(request, buffers);
  return request.State;
}

// Opens the key file and walks, searches, inserts and deletes: a damaged
// file is refused or walked without running away.
void OpenAndWork(const std::filesystem::path& file) {
  AvlKeyEngine engine;
  AvlKeyRequest open;
  open.Op = kAvlOpen;
  open.LengthWord = 1;
  AvlKeyBuffers buffers;
  buffers.PathBuffer = file.string();
  buffers.TypeBuffer = "U";
  engine.Run(open, buffers);
  if (open.State != kAvlDone) return;
  Run(engine, kAvlCount);
  int steps = 0;
  for (int state = Run(engine, kAvlFirst); state == kAvlDone && steps < 70000; state = Run(engine, kAvlNext)) ++steps;
  FuzzCheck(steps < 70000, "a walk over the keys ends");
  steps = 0;
  for (int state = Run(engine, kAvlLast); state == kAvlDone && steps < 70000; state = Run(engine, kAvlPrevious)) {
    ++steps;
  }
  FuzzCheck(steps < 70000, "a backward walk over the keys ends");
  Run(engine, kAvlFind, "KEY");
  Run(engine, kAvlFindAtOrAfter, "A");
  Run(engine, kAvlInsert, "FUZZKEY");
  Run(engine, kAvlDelete, "FUZZKEY");
  Run(engine, kAvlClose);
}

}  // namespace

void FuzzAvlKeyFile(std::string_view bytes) { OpenAndWork(ScratchFile("keys.avl", bytes)); }

// The input is a key file (its length in the first two bytes, low byte
// first) and, after it, a journal's sizes and runs. The journal is planted
// beside the file with the file's identity and a right check sum, as a
// crashed update would leave one, so whatever runs it names reach the
// repair: the open finishes, undoes or drops the update, never leaves it
// for the next open, and the file is then worked on as above.
void FuzzAvlKeyJournal(std::string_view bytes) {
  if (bytes.size() < 2) return;
  const size_t stated = static_cast<unsigned char>(bytes[0]) | static_cast<size_t>(static_cast<unsigned char>(bytes[1])) << 8;
  const std::string_view keyFile = bytes.substr(2, std::min(stated, bytes.size() - 2));
  const std::string_view fields = bytes.substr(2 + keyFile.size());
  const std::filesystem::path file = ScratchFile("journaled.avl", keyFile);
  struct stat st {};
  FuzzCheck(::stat(file.c_str(), &st) == 0, "scratch key file examined");
  const std::filesystem::path journal = avl::JournalPathFor(file);
  ScratchFile(journal.filename().string(),
              avl::StampedJournal(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), fields));
  OpenAndWork(file);
  char opening[8] = {};
  std::ifstream(journal, std::ios::binary).read(opening, sizeof opening);
  FuzzCheck(std::string_view(opening, sizeof opening) != "KORVAVLJ", "the open leaves no update in the journal");
}

}  // namespace korv::fuzz
