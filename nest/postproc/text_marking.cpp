// Line-marking texts: written by the control from its own text codes, or
// drawn stroke by stroke with the line-mark font.
#include <cmath>
#include <string>
#include <vector>

#include "common/model/element.h"
#include "common/model/tolerances.h"
#include "nest/postproc/line_mark_font.h"
#include "nest/postproc/nest_post_processor.h"

namespace korv {

namespace {

// The lines of a text: a line feed or carriage return ends a line and the
// character after it (the other half of CR LF) is passed over.
std::vector<std::string> SplitTextLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      lines.emplace_back();
      ++i;
      continue;
    }
    lines.back() += c;
  }
  return lines;
}

bool NearAngle(double a, double b) { return std::fabs(a - b) < kAngleTolerance; }

}  // namespace

int NestPostProcessor::LoadLineMarkFont() {
  if (!fontTried_) {
    fontTried_ = true;
    font_ = std::make_unique<LineMarkFont>();
    LoadLineMarkFontFile(*font_);
  }
  return font_ != nullptr && font_->loaded ? 1 : 0;
}

void NestPostProcessor::MarkTextWithFont(Element* text, int /*first*/, int last) {
  if (LoadLineMarkFont() == 0 || !IsMarkingText(text)) return;
  ui_->DrawMarkingText(text, instanceOffset);
  if (last != 0) return;

  const LineMarkFont& font = *font_;
  const TextData& t = text->textData;
  int line = 0;
  double advance = 0;
  auto map = [&](const Point& glyphPoint) {
    return FontPointToWorld(font, glyphPoint, t.position, t.angle, t.height, line, advance);
  };
  for (std::size_t i = 1; i < text->text.size(); ++i) {
    const unsigned char code = static_cast<unsigned char>(text->text[i]);
    if (code == '\n') {
      ++line;
      advance = 0;
      continue;
    }
    if (code == '\t' || code == 0) continue;
    const LineMarkGlyph& glyph = font.glyphs[code];
    // Control codes only move the pen; every printable code, the upper half
    // of the code page included, is marked with its glyph.
    if (code >= 32 && !glyph.strokes.empty()) {
      Point previous = map(glyph.strokes.front().Start());
      EndOperation();
      MoveTo(previous.x, previous.y);
      bool marking = false;
      for (std::size_t k = 0; k < glyph.strokes.size(); ++k) {
        const LineMarkStroke& s = glyph.strokes[k];
        const Point start = map(s.Start());
        if (k > 0 && (start.x != previous.x || start.y != previous.y)) {
          if (marking) {
            GuardedLineOff();
            marking = false;
          }
          EndOperation();
          MoveTo(start.x, start.y);
        }
        if (!marking) {
          BeginLineMarking();
          GuardedLineOn();
          marking = true;
        }
        if (s.type == kStrokeLine) {
          previous = map({s.p3, s.p4});
          MoveTo(previous.x, previous.y);
        } else {
          // A circle ends where it began; a pen placement leaves the pen at
          // its point, so a stroke from there goes on without lifting.
          if (s.type == kStrokeCircle) {
            const Point centre = map({s.p1, s.p2});
            ArcMoveTo(start.x, start.y, centre.x, centre.y, 1);
          }
          previous = start;
        }
      }
      GuardedLineOff();
    }
    advance += glyph.advance;
  }
}

void NestPostProcessor::MarkText(Element* text, int first, int last) {
  if (settings.vectorTextMarking != 0) {
    MarkTextWithFont(text, first, last);
    return;
  }
  if (last != 0) return;
  const TextData& t = text->textData;
  std::vector<std::string> lines = SplitTextLines(text->text);
  for (std::string& line : lines) {
    if (!line.empty() && line[0] == '!') line[0] = ' ';
  }

  const double h = t.height;
  double dx = 0;
  double dy = h * 5 / 6;
  const double a = t.angle;
  if (lines.size() == 1 && std::fabs(a) > kAngleTolerance) {
    const bool square = NearAngle(a, PI / 2) || NearAngle(a, PI) || NearAngle(a, 3 * PI / 2) ||
                        NearAngle(a, 2 * PI);
    const double size = square ? h * 5 / 6 : h;
    dx = std::sin(a) * size;
    dy = std::cos(a) * size;
  }
  for (const std::string& line : lines) {
    if (options.markPlateFirst != 0 || tool.outputMode == kModeMarking) {
      EndOperation();
      tool.outputMode = kModeMarking;
      GuardedFreezeHeight();
    } else {
      EndOperation();
    }
    MoveTo(t.position.x + dx, t.position.y - dy);
    if (!ReachesMachine()) {
      // Beyond this pass's clamp window: the pass whose window holds the
      // line's start writes it, so a reclamped plate gets it once.
      dy += h;
      dx = 0;
      continue;
    }
    GuardedReleaseHeight();
    BeginLineMarking();
    WriteTextMarkSize(h * 2 / 3);
    WriteTextMarkAngle(a);
    WriteTextMarkBracket(1);
    WriteTapeLine(line, 1);
    WriteTextMarkBracket(0);
    dy += h;
    dx = 0;
  }
  ui_->DrawMarkingText(text, instanceOffset);
  if (options.markPlateFirst == 0) {
    EndOperation();
    GuardedLineOffset(0);
  }
}

}  // namespace korv
