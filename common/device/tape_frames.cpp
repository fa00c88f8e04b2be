/*
 * Turns header text and blank stretches into frame bytes and hands them to a TapeFrameWriter,
 * whose results are ignored.
 */
#include "common/device/tape_frames.h"

#include "common/device/tape_glyphs.h"

namespace korv {

void PunchGlyph(TapeFrameWriter& writer, unsigned char character) {
  // Zeroed first: the loop fills five frames at most, and the sixth stays blank as the gap to the
  // next letter.
  char frames[kFramesPerCharacter] = {};
  if (const TapeGlyph* glyph = FindTapeGlyph(character)) {
    for (int i = 0; i < 5; ++i) frames[i] = static_cast<char>((*glyph)[static_cast<std::size_t>(i)]);
  }
  writer.WriteTapeBytes(frames, kFramesPerCharacter);
}

void OutputTapeString(TapeFrameWriter& writer, std::string_view text) {
  for (char c : text) {
    // The text ends at its terminator, as a C string would.
    if (c == '\0') break;
    PunchGlyph(writer, static_cast<unsigned char>(c));
  }
}

void WriteBlankFrames(TapeFrameWriter& writer, int count) {
  const char blank = 0;
  for (int i = 0; i < count; ++i) writer.WriteTapeBytes(&blank, 1);
}

}  // namespace korv
