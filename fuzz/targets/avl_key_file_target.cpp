#include <string>

#include "fuzz/fuzz_targets.h"
#include "fuzz/targets/fuzz_check.h"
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

}  // namespace

// Opens the bytes as a key file and walks, searches, inserts and deletes:
// a damaged file is refused or walked without running away.
void FuzzAvlKeyFile(std::string_view bytes) {
  const std::filesystem::path file = ScratchFile("keys.avl", bytes);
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

}  // namespace korv::fuzz
