#pragma once
// Reading back what a print to a PDF file put on paper, through poppler's
// tools as a person checking the paper would: each page's size and the
// words on it with their boxes (pdftotext -bbox), and a page rendered to
// pixels (pdftocairo) to measure what was drawn. Lengths are points (72 to
// the inch) from the page's top-left corner.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/print.h"

namespace korv::testing {

inline constexpr double kPointsPerMm = 72.0 / 25.4;

struct PdfBox {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

struct PdfWord {
  PdfBox box;
  std::string text;
};

struct PdfPage {
  double width = 0;
  double height = 0;
  std::vector<PdfWord> words;
};

// Whether poppler's tools are there; a test that reads PDFs skips without.
bool PdfToolsInstalled();

// The pages of a PDF file with their words, in the order the file holds
// them; empty when the file cannot be read.
std::vector<PdfPage> ReadPdfPages(const std::filesystem::path& pdf);

// The words of a page whose text is `text`, top to bottom.
std::vector<PdfWord> WordsOf(const PdfPage& page, const std::string& text);

// The lines of a page: its words grouped by their baseline (their bottoms
// within a point), top to bottom, each left to right.
std::vector<std::vector<PdfWord>> LinesOf(const PdfPage& page);

// The text of a page, one line of text a line, its words joined by one
// blank.
std::string PageText(const PdfPage& page);

// The words of a page that leave the printable area the margins leave.
std::vector<PdfWord> WordsOutside(const PdfPage& page, const PageMargins& margins);

// The box of everything drawn on page `pageNumber` (from 1), rendered at
// `dotsPerInch`; none for a blank page or one that cannot be rendered.
std::optional<PdfBox> InkBoxOf(const std::filesystem::path& pdf, int pageNumber, int dotsPerInch);

}  // namespace korv::testing
