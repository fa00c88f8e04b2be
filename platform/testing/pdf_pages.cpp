/*
 * Measures a PDF by running poppler's tools as child processes that write into a scratch
 * directory, then parsing what they wrote. ReadPdfPages supplies pages with words, and the
 * functions that pick, group, join or check words work on those pages alone. InkBoxOf takes a
 * separate path through rendered pixels, and converts its result to points so that it compares
 * with the word boxes.
 */
#include "platform/testing/pdf_pages.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>

#include "platform/process/process.h"
#include "platform/testing/started_program.h"
#include "platform/testing/test_files.h"

namespace korv::testing {

namespace {

const std::filesystem::path kPdfToText = "/usr/bin/pdftotext";
const std::filesystem::path kPdfToCairo = "/usr/bin/pdftocairo";
// True only for a tool that ended by itself with exit code 0. One that cannot start or reports an
// error gives just false, which callers turn into an empty result; one that had to be killed also
// fails the running test.
bool Run(const std::filesystem::path& tool, const std::vector<std::string>& arguments) {
  auto child = StartProgram(tool, arguments);
  if (!child) return false;
  std::string why;
  const WaitResult result = WaitForToolToEnd(*child, why);
  if (result.killed) ADD_FAILURE() << tool << " did not end: " << why;
  return result.status == WaitStatus::kExited && result.exitCode == 0;
}

// The text of a word as the tool escapes it for its HTML.
std::string Unescaped(const std::string& text) {
  static const std::map<std::string, std::string> entities = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
  std::string out;
  // One pass over the input, without looking at the output again: "&amp;lt;" becomes "&lt;" and
  // not "<". An ampersand that begins none of the known entities is copied as it is.
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '&') {
      // No entity is the beginning of another, so the map's order does not affect the match.
      for (const auto& [entity, character] : entities) {
        if (text.compare(i, entity.size(), entity) == 0) {
          out += character;
          i += entity.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

}  // namespace

bool PdfToolsInstalled() { return std::filesystem::exists(kPdfToText) && std::filesystem::exists(kPdfToCairo); }

std::vector<PdfPage> ReadPdfPages(const std::filesystem::path& pdf) {
  TempDir scratch;
  const std::filesystem::path html = scratch.path() / "words.html";
  if (!Run(kPdfToText, {"-bbox", pdf.string(), html.string()})) return {};
  const std::string text = ReadFileBytes(html);
  static const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
  // Coordinates may be negative, for a word that sticks out past the top or left edge. The text
  // can stop at the first "<" because the tool escapes that character within words.
  static const std::regex word(
      R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
  std::vector<PdfPage> pages;
  // Where each page's tag begins in the HTML, index for index with `pages`. The matches run
  // forward, so the offsets ascend, as the binary search below needs.
  std::vector<std::size_t> starts;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), page); it != std::sregex_iterator(); ++it) {
    pages.push_back({std::stod((*it)[1]), std::stod((*it)[2]), {}});
    starts.push_back(static_cast<std::size_t>(it->position()));
  }
  for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it) {
    const auto at = static_cast<std::size_t>(it->position());
    // The first page that begins after the word; the one before it holds the word. With starts 100
    // and 900, a word at 500 finds index 1 and goes to page 0, and a word at 950 finds the end and
    // goes to page 1.
    const auto after = std::upper_bound(starts.begin(), starts.end(), at);
    if (after == starts.begin()) continue;
    PdfPage& on = pages[static_cast<std::size_t>(after - starts.begin()) - 1];
    on.words.push_back({{std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])},
                        Unescaped((*it)[5])});
  }
  return pages;
}

std::vector<PdfWord> WordsOf(const PdfPage& page, const std::string& text) {
  std::vector<PdfWord> found;
  for (const PdfWord& w : page.words) {
    if (w.text == text) found.push_back(w);
  }
  std::stable_sort(found.begin(), found.end(), [](const PdfWord& a, const PdfWord& b) { return a.box.top < b.box.top; });
  return found;
}

std::vector<std::vector<PdfWord>> LinesOf(const PdfPage& page) {
  std::vector<PdfWord> words = page.words;
  std::stable_sort(words.begin(), words.end(),
                   [](const PdfWord& a, const PdfWord& b) { return a.box.bottom < b.box.bottom; });
  std::vector<std::vector<PdfWord>> lines;
  for (const PdfWord& w : words) {
    // Compared with the line's first word, not its latest, so small steps cannot chain into one
    // line: bottoms of 100, 100.8 and 101.6 give two lines, the third word starting the second.
    if (lines.empty() || std::abs(lines.back().front().box.bottom - w.box.bottom) > 1.0) lines.emplace_back();
    lines.back().push_back(w);
  }
  for (auto& line : lines) {
    // Sorted only after the grouping, which relies on front() being the word with the smallest
    // bottom.
    std::stable_sort(line.begin(), line.end(), [](const PdfWord& a, const PdfWord& b) { return a.box.left < b.box.left; });
  }
  return lines;
}

// Each line ends in a newline, the last one too; a page without words gives an empty string.
std::string PageText(const PdfPage& page) {
  std::string text;
  for (const auto& line : LinesOf(page)) {
    for (std::size_t i = 0; i < line.size(); ++i) text += (i > 0 ? " " : "") + line[i].text;
    text += "\n";
  }
  return text;
}

std::vector<PdfWord> WordsOutside(const PdfPage& page, const PageMargins& margins) {
  // Half a point for the rounding of the page to the printer's dots.
  constexpr double kSlack = 0.5;
  std::vector<PdfWord> outside;
  for (const PdfWord& w : page.words) {
    // Crossing one edge is enough. A left margin of 10 mm is 28.35 points, so a word starting at
    // 27.9 passes and one at 27.8 is reported.
    if (w.box.left < margins.left * kPointsPerMm - kSlack || w.box.top < margins.top * kPointsPerMm - kSlack ||
        w.box.right > page.width - margins.right * kPointsPerMm + kSlack ||
        w.box.bottom > page.height - margins.bottom * kPointsPerMm + kSlack) {
      outside.push_back(w);
    }
  }
  return outside;
}

std::optional<PdfBox> InkBoxOf(const std::filesystem::path& pdf, int pageNumber, int dotsPerInch) {
  TempDir scratch;
  const std::filesystem::path prefix = scratch.path() / "page";
  const std::string number = std::to_string(pageNumber);
  // With -singlefile the tool adds no page number to the name, so the picture is the prefix plus
  // ".png".
  if (!Run(kPdfToCairo, {"-png", "-r", std::to_string(dotsPerInch), "-f", number, "-l", number, "-singlefile",
                         pdf.string(), prefix.string()})) {
    return std::nullopt;
  }
  QImage image(QString::fromStdString(prefix.string() + ".png"));
  if (image.isNull()) return std::nullopt;
  // The row cast below needs this format: one 32-bit QRgb for each pixel.
  image = image.convertToFormat(QImage::Format_RGB32);
  // Starts inside out, so the first drawn pixel sets all four edges, and `right` still at -1
  // afterwards means a blank page.
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // The mask drops the top byte, which holds no colour. Anything short of pure white counts as
      // drawn, even the faint edge of a smoothed letter.
      if ((row[x] & 0xFFFFFFu) == 0xFFFFFFu) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return std::nullopt;
  // Pixel edges in points: a pixel covers 72 / dots-per-inch points.
  const double point = 72.0 / dotsPerInch;
  // The +1 takes the far edge of the last pixel: at 144 dots per inch, columns 10 to 19 span 5 to
  // 10 points.
  return PdfBox{left * point, top * point, (right + 1) * point, (bottom + 1) * point};
}

}  // namespace korv::testing
