#pragma once
// Raw frames for a tape punch: the man-readable header in dot letters and
// stretches of blank tape. Both post-processor families (cutting and
// drilling) punch through the same writer, which sends the frames to
// whatever device output is open.
#include <string_view>

namespace korv {

// Where raw tape frames go; one byte is one frame.
class TapeFrameWriter {
 public:
  virtual ~TapeFrameWriter() = default;
  // Writes the bytes to the device output (nothing when none is open); the
  // result is the writer's own.
  virtual int WriteTapeBytes(const char* bytes, int count) = 0;
};

// Frames a character takes: its five glyph columns and one blank.
inline constexpr int kFramesPerCharacter = 6;

// The six frames of one character, in one write; a character without a
// glyph gives six blank frames.
void PunchGlyph(TapeFrameWriter& writer, unsigned char character);
// PunchGlyph for each character of the text.
void OutputTapeString(TapeFrameWriter& writer, std::string_view text);
// `count` blank frames (bytes 0), one write a frame; nothing below 1.
void WriteBlankFrames(TapeFrameWriter& writer, int count);

}  // namespace korv
