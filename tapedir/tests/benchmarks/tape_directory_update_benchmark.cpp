// One update of a full tape directory, once, in a fresh process: the tape
// key file is opened, a new tape name inserted, the name deleted again, and
// the file closed; each of the two updates reaches the disk before the next
// step. The command line is benchmark_program.h's; PATH is the folder of the
// installation (tape_directory_input.h), a shop's tape folder 32,000 tapes.
#include <cstdio>
#include <string>

#include "tapedir/avl_key_file.h"
#include "tapedir/tests/benchmarks/tape_directory_input.h"

namespace korv {
namespace {

int32_t Run(AvlKeyRequest& request, AvlKeyBuffers& buffers, int32_t op) {
  request.Op = op;
  request.FileNumber = 1;
  AvlKeyFileOp(&request, &buffers);
  return request.State;
}

int UpdateOnce(const std::filesystem::path& root) {
  AvlKeyRequest request;
  AvlKeyBuffers buffers;
  buffers.PathBuffer = testing::UseTapeDirectory(root).string();
  buffers.TypeBuffer = "U";
  request.LengthWord = 1;
  if (Run(request, buffers, kAvlOpen) != kAvlDone) {
    std::fprintf(stderr, "cannot open %s: state %d\n", buffers.PathBuffer.c_str(), request.State);
    return 1;
  }
  const std::string name = "NEWTAPE";
  buffers.DataBuffer = name;
  request = AvlKeyRequest{};
  const int32_t inserted = Run(request, buffers, kAvlInsert);
  buffers.DataBuffer = name;
  request = AvlKeyRequest{};
  const int32_t deleted = Run(request, buffers, kAvlDelete);
  request = AvlKeyRequest{};
  Run(request, buffers, kAvlClose);
  std::printf("insert %d, delete %d in %s\n", inserted, deleted, buffers.PathBuffer.c_str());
  return inserted == kAvlDone && deleted == kAvlDone ? 0 : 1;
}

}  // namespace
}  // namespace korv

int main(int argc, char** argv) { return korv::testing::RunTapeDirectoryBenchmark(argc, argv, korv::UpdateOnce); }
