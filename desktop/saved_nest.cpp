#include "desktop/saved_nest.h"

#include <cstdint>

#include "common/mbf/mbf.h"
#include "nest/files/nest_file_layout.h"

namespace korv::desktop {

std::vector<std::pair<double, double>> PlacedPositions(const std::string& bytes) {
  using namespace nestfile;
  std::vector<std::pair<double, double>> positions;
  auto single = [&](std::size_t at) {
    float value = 0;
    MbfToIeeeSingle(bytes.data() + at, &value);
    return static_cast<double>(value);
  };
  for (std::size_t at = kHeaderSize; at + kBlockSize <= bytes.size(); at += kBlockSize) {
    const auto code = static_cast<std::uint8_t>(bytes[at + kCodeAt]) & kCodeMask;
    if (code == kPlacement) {
      positions.emplace_back(single(at + placement::kX), single(at + placement::kY));
      at += kBlockSize * static_cast<std::uint8_t>(bytes[at + placement::kContinuations]);
    } else if (code == kText) {
      const auto blocks = static_cast<std::uint8_t>(bytes[at + text::kBlocks]) |
                          static_cast<std::uint8_t>(bytes[at + text::kBlocks + 1]) << 8;
      at += kBlockSize * static_cast<std::size_t>(blocks);
    }
  }
  return positions;
}

}  // namespace korv::desktop
