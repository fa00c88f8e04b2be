/*
 * Paints small pictures straight into a caller's 32-bit pixel buffer, stored row by row without
 * padding. The public painters first fill the whole buffer, then add a border or mark and finally
 * the label, so later steps paint over earlier ones. Lines and text go through one clipping pixel
 * writer, which lets the drawing code compute positions outside the picture without harm. Text
 * comes from a tiny built-in font, enlarged by whole factors for faces and panels and left at its
 * natural size on cursors. No state is kept between calls.
 */
#include "resources/pictures/pictures.h"

#include <cstring>

namespace korv::pictures {
namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kFace = 0xFFC0C0C0u;
constexpr std::uint32_t kShadow = 0xFF808080u;
constexpr std::uint32_t kInk = 0xFF000080u;
// Alpha is 0 here and 0xFF in the other colours, so a pixel filled with this one and not painted
// again stays transparent.
constexpr std::uint32_t kClear = 0x00000000u;

// A 3 by 5 pixel font, one row of three bits per entry, top row first.
struct Glyph {
  char c;
  unsigned char rows[5];
};

// Bit 4 is the left column, 2 the middle and 1 the right. The rows of 'A', 2 5 7 5 5, thus read
// .#. #.# ### #.# #.#. The lower-case 'v' is a mark of its own, not the letter V.
constexpr Glyph kGlyphs[] = {
    {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}}, {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}},
    {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}}, {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}},
    {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}}, {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}},
    {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}}, {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}},
    {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}}, {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}},
    {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}}, {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}},
    {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}}, {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}},
    {'2', {6, 1, 2, 4, 7}}, {'3', {6, 1, 2, 1, 6}}, {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 6, 1, 6}},
    {'6', {3, 4, 7, 5, 7}}, {'7', {7, 1, 1, 2, 2}}, {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 6}},
    {'+', {0, 2, 7, 2, 0}}, {'-', {0, 0, 7, 0, 0}}, {'<', {1, 2, 4, 2, 1}}, {'>', {4, 2, 1, 2, 4}},
    {'^', {2, 5, 0, 0, 0}}, {'v', {0, 0, 0, 5, 2}}, {'/', {1, 1, 2, 4, 4}}, {'|', {2, 2, 2, 2, 2}},
    {'.', {0, 0, 0, 0, 2}}, {'?', {6, 1, 2, 0, 2}},
};

// The match is exact, so lower-case letters other than 'v' find nothing. Callers skip a null
// result but still advance by one cell, which leaves a gap in the label.
const Glyph* FindGlyph(char c) {
  for (const Glyph& g : kGlyphs) {
    if (g.c == c) return &g;
  }
  return nullptr;
}

void Put(std::uint32_t* pixels, int width, int height, int x, int y, std::uint32_t colour) {
  if (x >= 0 && y >= 0 && x < width && y < height) pixels[y * width + x] = colour;
}

void Fill(std::uint32_t* pixels, int width, int height, std::uint32_t colour) {
  for (int i = 0; i < width * height; ++i) pixels[i] = colour;
}

// The label at the largest whole scale that fits 3/4 of the picture.
void DrawLabel(std::uint32_t* pixels, int width, int height, const char* label, std::uint32_t colour,
               int offset) {
  if (!label || !*label) return;
  const int count = static_cast<int>(std::strlen(label));
  // A character cell is four pixels wide, three for the glyph and one for the gap, and the last
  // gap is dropped. "RECT" is 15 wide: on a 312 by 155 picture the limits are 234 and 116, so the
  // scale stops at 15 (225 by 75) and the text starts at 43, 40. A label too long even for scale 1
  // is still drawn and gets clipped.
  const int textWidth = count * 4 - 1;
  int scale = 1;
  while ((textWidth * (scale + 1)) <= width * 3 / 4 && 5 * (scale + 1) <= height * 3 / 4) ++scale;
  const int left = (width - textWidth * scale) / 2 + offset;
  const int top = (height - 5 * scale) / 2 + offset;
  for (int i = 0; i < count; ++i) {
    const Glyph* g = FindGlyph(label[i]);
    if (!g) continue;
    for (int row = 0; row < 5; ++row) {
      for (int col = 0; col < 3; ++col) {
        if (!(g->rows[row] & (4 >> col))) continue;
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            Put(pixels, width, height, left + (i * 4 + col) * scale + dx, top + row * scale + dy, colour);
          }
        }
      }
    }
  }
}

// The columns are drawn after the rows and so decide the corners: both left corners end up light,
// both right corners dark.
void Frame(std::uint32_t* pixels, int width, int height, std::uint32_t light, std::uint32_t dark) {
  for (int x = 0; x < width; ++x) {
    Put(pixels, width, height, x, 0, light);
    Put(pixels, width, height, x, height - 1, dark);
  }
  for (int y = 0; y < height; ++y) {
    Put(pixels, width, height, 0, y, light);
    Put(pixels, width, height, width - 1, y, dark);
  }
}

}  // namespace

void PaintFace(std::uint32_t* pixels, int width, int height, const char* label, FaceState state) {
  Fill(pixels, width, height, kFace);
  switch (state) {
    case FaceState::kUp:
      Frame(pixels, width, height, kWhite, kShadow);
      DrawLabel(pixels, width, height, label, kInk, 0);
      break;
    case FaceState::kDown:
      Frame(pixels, width, height, kShadow, kWhite);
      // Light and dark edges are swapped and the label moves one pixel right and down, which makes
      // the button look pressed.
      DrawLabel(pixels, width, height, label, kInk, 1);
      break;
    case FaceState::kUnavailable:
      Frame(pixels, width, height, kWhite, kShadow);
      DrawLabel(pixels, width, height, label, kShadow, 0);
      break;
  }
}

void PaintCursor(std::uint32_t* pixels, int width, int height, int hotX, int hotY, bool cross,
                 const char* label) {
  Fill(pixels, width, height, kClear);
  if (cross) {
    for (int d = -7; d <= 7; ++d) {
      if (d == 0) continue;
      Put(pixels, width, height, hotX + d, hotY, kBlack);
      Put(pixels, width, height, hotX, hotY + d, kBlack);
    }
    Put(pixels, width, height, hotX, hotY, kBlack);
  } else {
    // An arrow whose tip is the hot spot: a filled right triangle.
    for (int y = 0; y < 12; ++y) {
      // The integer divisions set the slope: row 0 is the single tip pixel, row 4 reaches x = 3
      // and row 11 reaches x = 7. The outline test must use the same formula as the loop bound, or
      // the right edge would lose its black line.
      for (int x = 0; x <= y / 2 + y / 4; ++x) {
        bool edge = x == 0 || x == y / 2 + y / 4 || y == 11;
        Put(pixels, width, height, hotX + x, hotY + y, edge ? kBlack : kWhite);
      }
    }
  }
  if (label && *label) {
    // A small label in the free quarter below and right of the mark.
    const int count = static_cast<int>(std::strlen(label));
    for (int i = 0; i < count; ++i) {
      const Glyph* g = FindGlyph(label[i]);
      if (!g) continue;
      for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 3; ++col) {
          // The label starts at the fixed point 20, 24 whatever the hot spot is, and is not
          // scaled. In a picture 32 pixels wide three characters fit; a fourth would start at x =
          // 32 and be clipped.
          if (g->rows[row] & (4 >> col)) Put(pixels, width, height, 20 + i * 4 + col, 24 + row, kBlack);
        }
      }
    }
  }
}

void PaintPanel(std::uint32_t* pixels, int width, int height, const char* label) {
  Fill(pixels, width, height, kFace);
  Frame(pixels, width, height, kWhite, kShadow);
  DrawLabel(pixels, width, height, label, kInk, 0);
}

}  // namespace korv::pictures
