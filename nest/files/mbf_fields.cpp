/*
 * Puts numbers into a fixed block at byte offsets and takes them back out, converting reals
 * between IEEE and Microsoft Binary Format singles on the way.
 */
#include "nest/files/mbf_fields.h"

#include <cstring>

#include "common/files/record_fields.h"
#include "common/mbf/mbf.h"
#include "platform/binio/binio.h"

namespace korv::nestfile {

void Block::Mbf(std::size_t offset, double value) {
  const float single = static_cast<float>(value);
  // A value the MBF form cannot hold is written as 0.
  unsigned char out[4] = {0, 0, 0, 0};
  IeeeToMbfSingle(&single, out);
  // Four bytes replace four, so the block keeps its size while offset + 4 lies within it; callers
  // must stay inside, because nearer the end the string would grow.
  bytes_.replace(offset, 4, reinterpret_cast<const char*>(out), 4);
}

void Block::I16(std::size_t offset, std::int16_t value) {
  BinaryWriter w;
  w.I16(value);
  Raw(offset, w.bytes());
}

void Block::I32(std::size_t offset, std::int32_t value) {
  BinaryWriter w;
  w.I32(value);
  Raw(offset, w.bytes());
}

double MbfAt(std::string_view block, std::size_t offset) {
  RecordFields fields(block);
  const std::string_view raw = fields.Raw(offset, 4);
  // A field cut short by the end of the block counts as 0 instead of being converted from partial
  // bytes.
  if (raw.size() != 4) return 0.0;
  float single = 0.0f;
  MbfToIeeeSingle(raw.data(), &single);
  return static_cast<double>(single);
}

std::uint8_t U8At(std::string_view block, std::size_t offset) { return RecordFields(block).U8(offset); }
std::int16_t I16At(std::string_view block, std::size_t offset) { return RecordFields(block).I16(offset); }
std::uint16_t U16At(std::string_view block, std::size_t offset) { return RecordFields(block).U16(offset); }
std::int32_t I32At(std::string_view block, std::size_t offset) { return RecordFields(block).I32(offset); }

}  // namespace korv::nestfile
