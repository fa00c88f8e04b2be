// Start and end codes with their "@" tokens, and the fixed code lines of
// punching, text marking and the plasma hold.
#include "common/model/element.h"
#include "common/model/tolerances.h"
#include "common/tables/material_tables.h"
#include "nest/postproc/nest_post_processor.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

constexpr std::size_t kLineLength = 79;

}  // namespace

// "NONE" in any case writes nothing. Otherwise each piece between commas becomes a line of its
// own, so "M3,G4" gives two lines and "M3," gives "M3" and an empty one. The split comes before
// the tokens are expanded, so a comma inside an inserted value does not start a new line.
void NestPostProcessor::EmitCode(std::string_view code) {
  if (EqualsNoCase(code, "NONE")) return;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = code.find(',', at);
    ExpandTemplate(code.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
}

// Copies plain text and replaces each "@...@" pair, ignoring case. With a plate length of 6000.7,
// "P@PlateX@-@Foo@" becomes "P6000-@Foo@". The length limit is applied to the expanded text, not
// to the template.
std::string NestPostProcessor::ExpandTemplateText(std::string_view piece) {
  const NestData& n = nest_->nest;
  std::string out;
  std::size_t at = 0;
  while (at < piece.size()) {
    const std::size_t open = piece.find('@', at);
    if (open == std::string_view::npos) {
      out.append(piece.substr(at));
      break;
    }
    out.append(piece.substr(at, open - at));
    const std::size_t close = piece.find('@', open + 1);
    if (close == std::string_view::npos) {
      out.append(piece.substr(open));  // an "@" left open is text
      break;
    }
    const std::string_view token = piece.substr(open, close - open + 1);
    auto is = [&token](const char* name) { return EqualsNoCase(token, name); };
    if (is("@ProgID@")) {
      out += n.programId;
    } else if (is("@FeedRate@")) {
      ProcessParameters record;
      ReadProcessRecord(GetMaterialProcess(nest_->drive, nest_->directory, n.materialNumber), n.size[2], record);
      // The point after %d belongs to the output: a feed rate of 2500.8 is written as "2500.".
      out += FormatC("%d.", TapeTruncated(record.feedRate));
    } else if (is("@PlateX@")) {
      out += FormatC("%d", TapeTruncated(n.size[0]));
    } else if (is("@PlateY@")) {
      out += FormatC("%d", TapeTruncated(n.size[1]));
    } else if (is("@Thickness@")) {
      out += FormatC("%d", TapeTruncated(n.size[2]));
    } else if (is("@BlockNo@")) {
      // Expanding this token uses up a number: at 10 it writes 10 and leaves 11. Expanding the
      // same text twice therefore gives two different results.
      out += FormatC("%d", tool.blockNumber++);
    } else if (is("@PlateClampIncX@")) {
      const double inc = settings.plateClampIncX;
      // The increment counts only when it is set and shorter than the plate. With 3000, a plate of
      // 6000 gets 3000 and a plate of 2500 gets 2500; with 0 the plate length is used.
      out += FormatC("%d", TapeTruncated(inc != 0 && inc < n.size[0] ? inc : n.size[0]));
    } else {
      out.append(token);  // not one of ours: written as it stands
    }
    // The closing "@" is used up too and cannot open the next token. In "A@B@PlateX@" the pair is
    // "@B@", so PlateX stays text.
    at = close + 1;
  }
  return CutText(std::move(out), kLineLength);
}

void NestPostProcessor::ExpandTemplate(std::string_view piece) { WriteTapeLine(ExpandTemplateText(piece), 1); }

// An empty code gives no lines at all, while "," gives two empty ones. Tokens and "NONE" have no
// meaning here.
std::vector<std::string> NestPostProcessor::SplitCodeLines(std::string_view code) {
  std::vector<std::string> lines;
  if (code.empty()) return lines;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = code.find(',', at);
    lines.emplace_back(code.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  return lines;
}

// A code without a comma skips the split, so an empty setting still writes one empty line.
void NestPostProcessor::WriteCodeLines(std::string_view code) {
  if (code.find(',') == std::string_view::npos) {
    WriteTapeLine(code, 1);
    return;
  }
  for (const std::string& line : SplitCodeLines(code)) WriteTapeLine(line, 1);
}

void NestPostProcessor::SetPunchOffset(int on) {
  WriteCodeLines(on != 0 ? settings.punchOffsetOnCode : settings.punchOffsetOffCode);
  tool.punchOffset = on;
}

void NestPostProcessor::SetTextMarkOffset(int on) {
  WriteCodeLines(on != 0 ? settings.textMarkOffsetOnCode : settings.textMarkOffsetOffCode);
}

// Writes a code only when the state changes, so repeated calls with the same value add nothing to
// the tape. Outside cutting mode, or without a plasma process, tool.plasmaHold is left as it was.
void NestPostProcessor::SetPlasmaHold(int on) {
  if (tool.outputMode != kModeCutting || !plasmaByMaterial || plasmaProcess == 0) return;
  if (on != 0 && tool.plasmaHold == 0) {
    WriteTapeLine("48", 1);
    tool.plasmaHold = 1;
  } else if (on == 0 && tool.plasmaHold == 1) {
    WriteTapeLine("47", 1);
    tool.plasmaHold = 0;
  }
}

// The size loses its fraction: 16.67 is written as "+16" after the code.
void NestPostProcessor::WriteTextMarkSize(double size) {
  WriteTapeLine(settings.textMarkFontSizeCode + "+" + FormatC("%d", TapeTruncated(size)), 1);
}

// An angle of 0.5 gives 2864.79 hundredths and is written as "+2864".
void NestPostProcessor::WriteTextMarkAngle(double angle) {
  // Hundredths of a degree by the geometry's nine-digit pi (a little above
  // the true one), truncated toward zero.
  const int hundredths = TapeTruncated(angle * 18000 / PI);
  WriteTapeLine(settings.textMarkTextAngleCode + "+" + FormatC("%d", hundredths), 1);
}

// Used as a pair around the text: MarkText calls it with 1, writes the line, then calls it with 0.
void NestPostProcessor::WriteTextMarkBracket(int start) {
  WriteTapeLine(start != 0 ? settings.textMarkTextStartCode : settings.textMarkTextEndCode, 1);
}

}  // namespace korv
