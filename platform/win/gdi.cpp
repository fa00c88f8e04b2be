// Device contexts and drawing. Raster targets (window backing images) are
// drawn without antialiasing so that every pixel is predictable; raster
// operations other than copy-pen are applied pixel by pixel through a mask
// of the shape, so drawing an inverting shape twice gives back the image
// byte for byte.
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QScreen>
#include <QGuiApplication>

#include <algorithm>
#include <limits>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <set>
#include <tuple>

#include "platform/text/ansi_case.h"
#include "platform/win/dc_internal.h"
#include "platform/win/gdi_shape_stamps.h"
#include "platform/win/images.h"
#include "platform/win/resources.h"
#include "platform/win/text_stamps.h"
#include "platform/win/window_impl.h"

namespace korv {

// Pixels to the inch of every window and image device context.
constexpr double kScreenDpi = 96.0;

struct GdiObject {
  enum Kind { kPen, kBrush, kFont, kBitmap } kind = kPen;
  bool stock = false;
  int style = PS_SOLID;  // pens
  int width = 1;
  COLORREF colour = 0;
  bool hollow = false;  // brushes
  int height = 0;       // fonts
  int escapement = 0;
  int weight = FW_NORMAL;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  int pitchAndFamily = 0;
  std::string face;
  QImage bitmap;
  // The toolkit pen or brush drawn with, made when first drawn and made
  // again if the fields it was made from change: building one per shape
  // was a good part of a redraw's time.
  struct Made {
    bool made = false;
    int style = 0;
    int width = 0;
    COLORREF colour = 0;
    bool hollow = false;
    QPen pen;
    QBrush brush;
  };
  mutable Made made;
};

struct DcState {
  HGDIOBJ pen = nullptr;
  HGDIOBJ brush = nullptr;
  HGDIOBJ font = nullptr;
  int rop = R2_COPYPEN;
  int bkMode = OPAQUE;
  COLORREF bkColour = RGB(255, 255, 255);
  COLORREF textColour = RGB(0, 0, 0);
  UINT align = TA_LEFT | TA_TOP;
  POINT position;
  POINT windowOrg;
  POINT viewportOrg;
  int polyFillMode = ALTERNATE;
  int mapMode = MM_TEXT;
};

struct MetaRecord {
  std::string op;
  std::vector<int> args;
  std::string text;
  GdiObject object;
};

struct METAFILEOBJ {
  std::vector<MetaRecord> records;
};

struct DcObject {
  enum Kind { kWindow, kPrinter, kMetafile, kRecorder } kind = kWindow;
  HWND window = nullptr;
  bool paint = false;
  RECT clip;  // device pixels
  QPrinter* printer = nullptr;  // owned
  std::unique_ptr<QPainter> printerPainter;
  PrintJob job;
  bool extraClip = false;  // DrawText clips to its rectangle
  QRect extraClipRect;
  DcState state;
  std::vector<DcState> saved;
  bool boundsEnabled = false;  // SetBoundsRect
  QRect bounds;                // device pixels
  std::vector<MetaRecord> records;  // metafile and recorder
  int width = 0;
  int height = 0;
};

namespace {

// The device contexts not yet deleted, and the one found last: drawing
// asks about one device context many times.
struct Dcs {
  std::set<HDC> live;
  HDC last = nullptr;
};

Dcs& AllDcs() {
  static auto* dcs = new Dcs;  // lives to the end of the process
  return *dcs;
}

std::set<HDC>& LiveDcs() { return AllDcs().live; }

bool IsLiveDc(HDC dc) {
  if (!dc) return false;
  Dcs& dcs = AllDcs();
  if (dc == dcs.last) return true;
  if (dcs.live.count(dc) == 0) return false;
  dcs.last = dc;
  return true;
}

GdiObject* Stock(int which) {
  static GdiObject* objects[DEFAULT_GUI_FONT + 1] = {};
  if (which < 0 || which > DEFAULT_GUI_FONT) return nullptr;
  if (!objects[which]) {
    auto* o = new GdiObject;  // stock objects live to the end of the process
    o->stock = true;
    switch (which) {
      case WHITE_BRUSH:
      case LTGRAY_BRUSH:
      case GRAY_BRUSH:
      case DKGRAY_BRUSH:
      case BLACK_BRUSH: {
        static const COLORREF colours[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                           RGB(64, 64, 64), RGB(0, 0, 0)};
        o->kind = GdiObject::kBrush;
        o->colour = colours[which];
        break;
      }
      case NULL_BRUSH:
        o->kind = GdiObject::kBrush;
        o->hollow = true;
        break;
      case WHITE_PEN:
        o->kind = GdiObject::kPen;
        o->colour = RGB(255, 255, 255);
        break;
      case BLACK_PEN:
        o->kind = GdiObject::kPen;
        break;
      case NULL_PEN:
        o->kind = GdiObject::kPen;
        o->style = PS_NULL;
        break;
      case ANSI_VAR_FONT:
      case SYSTEM_FONT:
      case DEFAULT_GUI_FONT:
        o->kind = GdiObject::kFont;
        o->height = -11;
        o->face = "Arial";
        o->weight = which == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
        break;
      case ANSI_FIXED_FONT:
        o->kind = GdiObject::kFont;
        o->height = -11;
        o->face = "Courier New";
        o->pitchAndFamily = FF_MODERN;
        o->weight = FW_NORMAL;
        break;
      default:
        delete o;
        return nullptr;
    }
    objects[which] = o;
  }
  return objects[which];
}

void InitState(DcState* state) {
  *state = DcState{};
  state->pen = Stock(BLACK_PEN);
  state->brush = Stock(WHITE_BRUSH);
  state->font = Stock(SYSTEM_FONT);
}

HDC NewDc(DcObject::Kind kind) {
  auto* dc = new DcObject;
  dc->kind = kind;
  InitState(&dc->state);
  LiveDcs().insert(dc);
  return dc;
}

constexpr std::int64_t kCoordLimit = 1 << 24;

int Saturate(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -kCoordLimit, kCoordLimit)); }

int DevX(HDC dc, int x) {
  return Saturate(static_cast<std::int64_t>(x) - dc->state.windowOrg.x + dc->state.viewportOrg.x);
}
int DevY(HDC dc, int y) {
  return Saturate(static_cast<std::int64_t>(y) - dc->state.windowOrg.y + dc->state.viewportOrg.y);
}

QColor ToColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

QRgb ToRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

bool Recording(HDC dc) { return dc->kind == DcObject::kMetafile || dc->kind == DcObject::kRecorder; }

void Record(HDC dc, const char* op, std::initializer_list<int> args, const std::string& text = std::string(),
            const GdiObject* object = nullptr) {
  MetaRecord record;
  record.op = op;
  record.args = args;
  record.text = text;
  if (object) record.object = *object;
  dc->records.push_back(std::move(record));
}

QImage* TargetImage(HDC dc) {
  if (dc->kind != DcObject::kWindow || !IsLive(dc->window)) return nullptr;
  return &dc->window->backing;
}

// One painter stays open on the backing image drawn last, so a redraw of
// many small shapes does not begin and end a painter for each of them. It
// is finished before anything else touches that image's pixels or replaces
// it (FinishDrawingOn), and before another image is drawn on.
struct OpenPainter {
  QImage* image = nullptr;
  std::unique_ptr<QPainter> painter;
  // The painter's clip and whether text left a transform on it, so that
  // each shape sets only what differs from the shape before.
  bool clipKnown = false;
  bool clipOn = false;
  QRect clip;
  bool transformed = false;
  unsigned fontId = 0;  // the font set on it (see MadeFont), 0 for none
  // What was drawn through it: the window repaints it when drawing ends,
  // in one request instead of one per shape.
  HWND window = nullptr;
  QRect dirty;
};

OpenPainter& Open() {
  static auto* open = new OpenPainter;  // lives to the end of the process
  return *open;
}

void FinishOpenPainter() {
  OpenPainter& open = Open();
  if (open.painter) open.painter->end();
  open.painter.reset();
  open.image = nullptr;
  open.clipKnown = false;
  open.transformed = false;
  open.fontId = 0;
  if (!open.dirty.isEmpty() && IsLive(open.window) && open.window->widget) open.window->widget->update(open.dirty);
  open.window = nullptr;
  open.dirty = QRect();
}

// The painter on `image`, with no transform and no antialiasing; each
// caller sets the clip, pen, brush and font it draws with.
QPainter& PainterOn(QImage* image) {
  OpenPainter& open = Open();
  if (open.image != image) FinishOpenPainter();
  if (!open.painter) {
    // Short of memory the toolkit has no engine to draw on the image with:
    // the drawing ends here as any other that runs out of memory.
    auto painter = std::make_unique<QPainter>(image);
    if (!painter->isActive()) throw std::bad_alloc();
    open.painter = std::move(painter);
    open.image = image;
    open.painter->setRenderHint(QPainter::Antialiasing, false);
    open.painter->setRenderHint(QPainter::TextAntialiasing, false);
    open.clipKnown = false;
    open.transformed = false;
    open.fontId = 0;
  }
  QPainter& painter = *open.painter;
  if (open.transformed) {
    painter.resetTransform();
    open.transformed = false;
  }
  return painter;
}

// Clips the open painter to `rect` (device pixels; the painter has no
// transform when this is called), unless it is clipped to it already.
void ClipOpenPainter(QPainter& painter, const QRect& rect) {
  OpenPainter& open = Open();
  if (open.clipKnown && open.clipOn && open.clip == rect) return;
  painter.setClipRect(rect);
  open.clipKnown = true;
  open.clipOn = true;
  open.clip = rect;
}

void UnclipOpenPainter(QPainter& painter) {
  OpenPainter& open = Open();
  if (open.clipKnown && !open.clipOn) return;
  painter.setClipping(false);
  open.clipKnown = true;
  open.clipOn = false;
}

// A transform set on the open painter (text) is taken off by the next
// PainterOn.
void TransformOpenPainter(QPainter& painter, const QTransform& transform) {
  painter.setTransform(transform);
  Open().transformed = true;
}

QPen MakePen(const GdiObject* pen) {
  if (!pen || pen->style == PS_NULL) return Qt::NoPen;
  QPen qpen(ToColor(pen->colour));
  qpen.setWidth(pen->width <= 1 ? 0 : pen->width);  // 0: one pixel whatever the transform
  qpen.setCapStyle(pen->width <= 1 ? Qt::FlatCap : Qt::RoundCap);
  qpen.setJoinStyle(Qt::MiterJoin);
  switch (pen->style) {
    case PS_DASH:
      qpen.setStyle(Qt::DashLine);
      break;
    case PS_DOT:
      qpen.setStyle(Qt::DotLine);
      break;
    case PS_DASHDOT:
      qpen.setStyle(Qt::DashDotLine);
      break;
    default:
      break;
  }
  return qpen;
}

QBrush MakeBrush(const GdiObject* brush) {
  if (!brush || brush->hollow) return Qt::NoBrush;
  return QBrush(ToColor(brush->colour));
}

// The toolkit pen and brush of a pen or brush object, kept with it.
const GdiObject::Made& MadeOf(const GdiObject* object) {
  GdiObject::Made& made = object->made;
  if (!made.made || made.style != object->style || made.width != object->width || made.colour != object->colour ||
      made.hollow != object->hollow) {
    made.made = true;
    made.style = object->style;
    made.width = object->width;
    made.colour = object->colour;
    made.hollow = object->hollow;
    made.pen = MakePen(object);
    made.brush = MakeBrush(object);
  }
  return made;
}

const QPen& ToPen(const GdiObject* pen) {
  static const auto* none = new QPen(Qt::NoPen);  // lives to the end of the process
  return pen ? MadeOf(pen).pen : *none;
}

const QBrush& ToBrush(const GdiObject* brush) {
  static const auto* none = new QBrush(Qt::NoBrush);  // lives to the end of the process
  return brush ? MadeOf(brush).brush : *none;
}

QRect ClipRect(HDC dc, const QImage& image) {
  QRect whole(0, 0, image.width(), image.height());
  if (dc->extraClip) whole = whole.intersected(dc->extraClipRect);
  if (!dc->paint) return whole;
  return whole.intersected(QRect(QPoint(dc->clip.left, dc->clip.top), QPoint(dc->clip.right - 1, dc->clip.bottom - 1)));
}

std::uint32_t ApplyRop(std::uint32_t dst, std::uint32_t pen, int rop) {
  std::uint32_t d = dst & 0xFFFFFFu;
  std::uint32_t p = pen & 0xFFFFFFu;
  std::uint32_t r;
  switch (rop) {
    case R2_BLACK:
      r = 0;
      break;
    case R2_WHITE:
      r = 0xFFFFFFu;
      break;
    case R2_NOT:
      r = ~d;
      break;
    case R2_XORPEN:
      r = d ^ p;
      break;
    case R2_NOTXORPEN:
      r = ~(d ^ p);
      break;
    case R2_NOP:
      r = d;
      break;
    default:
      r = p;
      break;
  }
  return 0xFF000000u | (r & 0xFFFFFFu);
}

// Paints `path` into a mask the size of `bounds` and combines the covered
// pixels of the image with `colour` by the raster operation.
void MaskedRop(QImage* image, const QRect& bounds, int rop, COLORREF colour,
               const std::function<void(QPainter&)>& draw) {
  if (bounds.isEmpty()) return;
  QImage mask = NewImage(bounds.size(), QImage::Format_ARGB32_Premultiplied);
  mask.fill(0);
  {
    QPainter painter(&mask);
    if (!painter.isActive()) throw std::bad_alloc();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.translate(-bounds.topLeft());
    draw(painter);
  }
  FinishDrawingOn(image);
  std::uint32_t pen = ToRgb(colour);
  for (int y = 0; y < bounds.height(); ++y) {
    const auto* m = reinterpret_cast<const std::uint32_t*>(mask.constScanLine(y));
    auto* d = reinterpret_cast<std::uint32_t*>(image->scanLine(bounds.top() + y)) + bounds.left();
    for (int x = 0; x < bounds.width(); ++x) {
      if (m[x] >> 24) d[x] = ApplyRop(d[x], pen, rop);
    }
  }
}

void Changed(HDC dc, const QRect& area) {
  if (dc->boundsEnabled) dc->bounds |= area;
  if (dc->kind != DcObject::kWindow || !IsLive(dc->window) || !dc->window->widget) return;
  OpenPainter& open = Open();
  if (open.painter && open.image == &dc->window->backing) {
    open.window = dc->window;
    open.dirty |= area;
    return;
  }
  dc->window->widget->update(area);
}

// A shape to draw: a path, or (when `path` is null) a straight line of
// non-zero length between whole pixels, which the toolkit draws with the
// very pixels of the two-point path without building one.
struct Shape {
  Shape(const QPainterPath* shapePath, const QLineF& shapeLine) : path(shapePath), line(shapeLine) {}
  const QPainterPath* path = nullptr;
  QLineF line;
  // A shape that may be stamped (see DrawStampedShape): its kind and the
  // spots that shape it, its origin, and the box it is drawn in relative to
  // the origin, the pen left out.
  bool stampable = false;
  ShapeStampKey key;
  QPoint origin;
  QRect extent;
};

// Shapes bigger than this are drawn afresh: they are few, and their stamps big.
constexpr int kMaxStampedShape = 256;

QPainterPath LinePath(const QLineF& line) {
  QPainterPath path;
  path.moveTo(line.p1());
  path.lineTo(line.p2());
  return path;
}

// Whether a shape within `outer` (device pixels) on a window certainly
// draws nothing: DrawShape's own test with a bigger rectangle, made before
// the shape is built.
bool MissesClip(HDC dc, const QRectF& outer) {
  if (dc->kind != DcObject::kWindow) return false;
  QImage* image = TargetImage(dc);
  if (!image) return false;
  auto* pen = static_cast<GdiObject*>(dc->state.pen);
  const int margin = (pen ? pen->width : 1) + 2;
  return outer.toAlignedRect().adjusted(-margin, -margin, margin, margin).intersected(ClipRect(dc, *image)).isEmpty();
}

// Draws a shape: fill with the brush, outline with the pen.
void DrawShape(HDC dc, const Shape& shape, bool fill) {
  std::optional<QPainterPath> ownPath;
  auto pathOf = [&]() -> const QPainterPath& {
    if (shape.path) return *shape.path;
    if (!ownPath) ownPath = LinePath(shape.line);
    return *ownPath;
  };
  auto* pen = static_cast<GdiObject*>(dc->state.pen);
  auto* brush = static_cast<GdiObject*>(dc->state.brush);
  const QPen& qpen = ToPen(pen);
  const QBrush& qbrush = ToBrush(fill ? brush : nullptr);
  if (dc->kind == DcObject::kPrinter) {
    if (!dc->printerPainter || !PollAbort(dc) || !dc->printerPainter) return;
    QPainter& painter = *dc->printerPainter;
    painter.setPen(qpen);
    painter.setBrush(qbrush);
    painter.drawPath(pathOf());
    return;
  }
  QImage* image = TargetImage(dc);
  if (!image) return;
  QRect clip = ClipRect(dc, *image);
  int margin = (pen ? pen->width : 1) + 2;
  QRect aligned;
  if (shape.path) {
    aligned = shape.path->controlPointRect().toAlignedRect();
  } else {
    // A line's ends are whole pixels: its aligned box in whole numbers.
    const int x0 = static_cast<int>(std::min(shape.line.x1(), shape.line.x2()));
    const int x1 = static_cast<int>(std::max(shape.line.x1(), shape.line.x2()));
    const int y0 = static_cast<int>(std::min(shape.line.y1(), shape.line.y2()));
    const int y1 = static_cast<int>(std::max(shape.line.y1(), shape.line.y2()));
    aligned = QRect(x0, y0, x1 - x0, y1 - y0);
  }
  QRect bounds = aligned.adjusted(-margin, -margin, margin, margin).intersected(clip);
  if (bounds.isEmpty()) return;
  int rop = dc->state.rop;
  if (rop == R2_NOP) return;
  if (rop == R2_COPYPEN) {
    QPainter& painter = PainterOn(image);
    ClipOpenPainter(painter, clip);
    // Hollow shapes in solid pens are stamped: thick lines, and ellipses and
    // arcs in thin pens. Thin lines the toolkit draws fast enough; thick
    // curves it strokes with sums that a whole-pixel move can change.
    const bool thick = pen && pen->width > 1;
    if (shape.stampable && pen && pen->style == PS_SOLID && qbrush.style() == Qt::NoBrush &&
        thick == (shape.key.kind == ShapeStampKey::kLine) && shape.extent.width() <= kMaxStampedShape &&
        shape.extent.height() <= kMaxStampedShape && pen->width <= kMaxStampedShape) {
      ShapeStampKey key = shape.key;
      key.width = pen->width;
      key.rgb = ToRgb(pen->colour) & 0xFFFFFFu;
      const int m = pen->width + 2;
      const QRect area = shape.extent.adjusted(-m, -m, m + 1, m + 1);
      // Only shapes wholly inside the clip: the toolkit clips the curves and
      // lines of a shape across the clip's edge before it sets pixels, which
      // moves a pixel here and there on that edge.
      if (clip.contains(area.translated(shape.origin)) &&
          DrawStampedShape(painter, image->format(), shape.origin, key, area, [&](QPainter& p) {
            p.translate(-shape.origin);
            p.setPen(qpen);
            p.setBrush(Qt::NoBrush);
            if (shape.path) {
              p.drawPath(*shape.path);
            } else {
              p.drawLine(shape.line);
            }
          })) {
        Changed(dc, bounds);
        return;
      }
    }
    painter.setPen(qpen);
    painter.setBrush(qbrush);
    if (shape.path) {
      painter.drawPath(*shape.path);
    } else {
      painter.drawLine(shape.line);
    }
  } else {
    const QPainterPath& path = pathOf();
    if (qbrush.style() != Qt::NoBrush) {
      MaskedRop(image, bounds, rop, brush->colour, [&](QPainter& p) { p.fillPath(path, Qt::white); });
    }
    if (qpen.style() != Qt::NoPen) {
      QPen maskPen = qpen;
      maskPen.setColor(Qt::white);
      MaskedRop(image, bounds, rop, pen->colour, [&](QPainter& p) {
        p.setPen(maskPen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
      });
    }
  }
  Changed(dc, bounds);
}

// Text is drawn with the fonts of one folder of font files (by default the
// DejaVu fonts of the fonts-dejavu-core package; KORV_FONT_DIR names another
// folder), whatever face a program asks for: what is drawn then does not
// depend on which other fonts the machine has. The sans-serif family stands
// in for every face but the roman and fixed-pitch ones. When no file can be
// loaded, the face asked for is looked up as it stands.
struct PinnedFamilies {
  QString sans, serif, mono;
};

QString LoadFamily(const QString& folder, std::initializer_list<const char*> files) {
  QString family;
  for (const char* file : files) {
    const int id = QFontDatabase::addApplicationFont(folder + "/" + file);
    if (id >= 0 && family.isEmpty()) {
      const QStringList names = QFontDatabase::applicationFontFamilies(id);
      if (!names.isEmpty()) family = names.front();
    }
  }
  return family;
}

const PinnedFamilies& Pinned() {
  static const PinnedFamilies families = [] {
    const char* dir = std::getenv("KORV_FONT_DIR");
    const QString folder = QString::fromLocal8Bit(dir && *dir ? dir : "/usr/share/fonts/truetype/dejavu");
    PinnedFamilies f;
    f.sans = LoadFamily(folder, {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                 "DejaVuSans-BoldOblique.ttf"});
    f.serif = LoadFamily(folder, {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf",
                                  "DejaVuSerif-BoldItalic.ttf"});
    f.mono = LoadFamily(folder, {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf",
                                 "DejaVuSansMono-BoldOblique.ttf"});
    if (f.serif.isEmpty()) f.serif = f.sans;
    if (f.mono.isEmpty()) f.mono = f.sans;
    return f;
  }();
  return families;
}

QString FamilyFor(const GdiObject* font) {
  const PinnedFamilies& pinned = Pinned();
  if (pinned.sans.isEmpty()) {
    return QString::fromStdString(font && !font->face.empty() ? font->face : std::string("Arial"));
  }
  const unsigned family = font ? (font->pitchAndFamily & 0xF0) : 0;
  const std::string face = font ? UpperAnsi(font->face) : std::string();
  auto names = [&face](const char* word) { return face.find(word) != std::string::npos; };
  if (family == FF_MODERN || names("COURIER") || names("MONO")) return pinned.mono;
  if (family == FF_ROMAN || names("TIMES") || names("ROMAN") || (names("SERIF") && !names("SANS"))) {
    return pinned.serif;
  }
  return pinned.sans;
}

QFont ToFont(const GdiObject* font) {
  QFont qfont(FamilyFor(font));
  int height = font ? font->height : 0;
  int pixels = height == 0 ? 13 : std::abs(height);
  if (height > 0) {
    // A positive height is the cell height: ascent plus descent.
    QFont probe = qfont;
    probe.setPixelSize(std::max(pixels, 1));
    QFontMetrics metrics(probe);
    int cell = std::max(metrics.ascent() + metrics.descent(), 1);
    pixels = std::max(1, static_cast<int>(std::lround(static_cast<double>(pixels) * pixels / cell)));
  }
  qfont.setPixelSize(std::max(pixels, 1));
  if (font) {
    qfont.setWeight(static_cast<QFont::Weight>(std::clamp(font->weight == 0 ? 400 : font->weight, 100, 900)));
    qfont.setItalic(font->italic);
    qfont.setUnderline(font->underline);
    qfont.setStrikeOut(font->strikeOut);
    if ((font->pitchAndFamily & 0xF0) == FF_SWISS) qfont.setStyleHint(QFont::SansSerif);
    if ((font->pitchAndFamily & 0xF0) == FF_ROMAN) qfont.setStyleHint(QFont::Serif);
    if ((font->pitchAndFamily & 0xF0) == FF_MODERN) qfont.setStyleHint(QFont::TypeWriter);
  }
  qfont.setStyleStrategy(QFont::NoAntialias);
  return qfont;
}

// A font and its metrics, made once per distinct logical font: programs
// create a font for every text they draw (the height follows the zoom), and
// making the toolkit font afresh each time made redraws slow.
struct MadeFont {
  QFont font;
  QFontMetrics metrics;
  unsigned id = 0;  // never the same for two fonts made
};

unsigned& FontsMade() {
  static unsigned made = 0;
  return made;
}

// The reference stays good until the next call makes a font.
const MadeFont& FontOf(const GdiObject* font) {
  // The face compares last: most fonts of a redraw differ only in height.
  using Key = std::tuple<int, int, int, bool, bool, bool, int, std::string>;
  // Never destroyed: fonts must not outlive the toolkit's application.
  static auto* made = new std::map<Key, MadeFont>;
  Key key = font ? Key{font->height, font->escapement, font->weight, font->italic, font->underline,
                       font->strikeOut, font->pitchAndFamily, font->face}
                 : Key{0, 0, -1, false, false, false, -1, std::string()};
  auto found = made->find(key);
  if (found != made->end()) return found->second;
  // Zooming makes new heights: the cache starts afresh rather than grow.
  constexpr std::size_t kMaxFonts = 256;
  if (made->size() >= kMaxFonts) made->clear();
  QFont qfont = ToFont(font);
  const unsigned id = ++FontsMade();
  return made->emplace(key, MadeFont{qfont, QFontMetrics(qfont), id}).first->second;
}

// The stock fonts' heights are screen pixels (96 to the inch). On a printer
// they are taken at the printer's resolution, so that a text drawn there in
// the font a device context starts with is as tall on paper as on a screen
// rather than a few hundredths of an inch. The font a printer's device
// context starts with is the printer's own, a fixed-pitch one as a
// printer's resident font is: text the programs lay out in columns with
// blanks then lines up on paper as it does in their files.
const GdiObject* DeviceFont(HDC dc) {
  auto* font = static_cast<GdiObject*>(dc->state.font);
  if (dc->kind != DcObject::kPrinter || !dc->printer || !font || !font->stock) return font;
  const int dpi = dc->printer->resolution();
  static auto* scaled = new std::map<std::pair<const GdiObject*, int>, GdiObject*>;  // shared for the process
  GdiObject*& slot = (*scaled)[{font, dpi}];
  if (!slot) {
    const GdiObject* shape = font == Stock(SYSTEM_FONT) ? Stock(ANSI_FIXED_FONT) : font;
    slot = new GdiObject;  // lives as long as the stock font it stands for
    slot->kind = GdiObject::kFont;
    slot->stock = true;
    slot->height = static_cast<int>(std::lround(font->height * static_cast<double>(dpi) / kScreenDpi));
    slot->weight = shape->weight;
    slot->pitchAndFamily = shape->pitchAndFamily;
    slot->face = shape->face;
  }
  return slot;
}

const MadeFont& CurrentFont(HDC dc) { return FontOf(DeviceFont(dc)); }

std::string TextBytes(const char* text, int length) {
  if (!text) return {};
  if (length < 0) return std::string(text);
  return std::string(text, static_cast<std::size_t>(length));
}

HGDIOBJ NewObject(const GdiObject& desc) { return new GdiObject(desc); }

// The body of the simple state setters: records the call when the DC
// records, stores the value and hands back the one it replaces (0 for a
// DC that is not live).
template <typename T>
T ReplaceState(HDC dc, const char* op, T DcState::*field, T value) {
  if (!IsLiveDc(dc)) return 0;
  if (Recording(dc)) Record(dc, op, {static_cast<int>(value)});
  T old = dc->state.*field;
  dc->state.*field = value;
  return old;
}

// The body of the origin setters, whose calls only a recorder DC keeps.
bool ReplaceOrigin(HDC dc, const char* op, POINT DcState::*origin, int x, int y, POINT* old) {
  if (!IsLiveDc(dc)) return false;
  if (old) *old = dc->state.*origin;
  if (dc->kind == DcObject::kRecorder) Record(dc, op, {x, y});
  dc->state.*origin = {x, y};
  return true;
}

}  // namespace

unsigned FontsMadeCount() { return FontsMade(); }

bool SolidBrushColour(HBRUSH brush, COLORREF* colour) {
  if (!brush || brush->kind != GdiObject::kBrush || brush->hollow) return false;
  *colour = brush->colour;
  return true;
}

void FinishDrawingOn(const QImage* image) {
  if (Open().image == image) FinishOpenPainter();
}

void ForgetWindowDcs(HWND window) {
  if (IsLive(window)) FinishDrawingOn(&window->backing);
  for (HDC dc : LiveDcs()) {
    if (dc->window == window) dc->window = nullptr;
  }
}

COLORREF GetSysColor(int index) {
  switch (index) {
    case COLOR_WINDOW:
      return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT:
      return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT:
      return RGB(0, 0, 128);
    case COLOR_BTNFACE:
      return RGB(192, 192, 192);
    case COLOR_BTNSHADOW:
    case COLOR_GRAYTEXT:
      return RGB(128, 128, 128);
    case COLOR_BTNHIGHLIGHT:
      return RGB(255, 255, 255);
    default:
      return RGB(0, 0, 0);
  }
}

HBRUSH GetSysColorBrush(int index) {
  static auto* brushes = new std::map<int, GdiObject*>;  // shared for the process
  GdiObject*& slot = (*brushes)[index];
  if (!slot) {
    slot = new GdiObject;  // shared for the process, like stock objects
    slot->kind = GdiObject::kBrush;
    slot->stock = true;
    slot->colour = GetSysColor(index);
  }
  return slot;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  if (!IsLive(window) || !paint) return nullptr;
  EnsureApplication();
  RECT area = window->invalid ? window->invalidRect : RECT{0, 0, ClientWidth(window), ClientHeight(window)};
  bool erase = window->erase || !window->invalid;
  window->invalid = false;
  window->erase = false;
  HDC dc = NewDc(DcObject::kWindow);
  dc->window = window;
  dc->paint = true;
  dc->clip = area;
  paint->hdc = dc;
  paint->rcPaint = area;
  paint->fErase = 0;
  if (erase) {
    // The window procedure answers whether it erased; 0 leaves the erase
    // flag for the paint handler.
    paint->fErase = SendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? 0 : 1;
  }
  return dc;
}

bool EndPaint(HWND, const PAINTSTRUCT* paint) {
  if (!paint) return false;
  return DeleteDC(paint->hdc);
}

HDC GetDC(HWND window) {
  if (!IsLive(window)) return nullptr;
  EnsureApplication();
  HDC dc = NewDc(DcObject::kWindow);
  dc->window = window;
  return dc;
}

int ReleaseDC(HWND, HDC dc) { return DeleteDC(dc) ? 1 : 0; }

bool DeleteDC(HDC dc) {
  if (!IsLiveDc(dc)) return false;
  if (QImage* image = TargetImage(dc)) FinishDrawingOn(image);
  LiveDcs().erase(dc);
  if (AllDcs().last == dc) AllDcs().last = nullptr;
  if (dc->printerPainter && dc->printerPainter->isActive()) dc->printerPainter->end();
  dc->printerPainter.reset();
  delete dc->printer;
  delete dc;
  return true;
}

int SetPolyFillMode(HDC dc, int mode) {
  if (!IsLiveDc(dc) || (mode != ALTERNATE && mode != WINDING)) return 0;
  int old = dc->state.polyFillMode;
  dc->state.polyFillMode = mode;
  return old;
}

int GetPolyFillMode(HDC dc) { return IsLiveDc(dc) ? dc->state.polyFillMode : 0; }

int SetMapMode(HDC dc, int mode) {
  // Only the pixel mapping exists: one logical unit is one device pixel.
  if (!IsLiveDc(dc) || mode != MM_TEXT) return 0;
  int old = dc->state.mapMode;
  dc->state.mapMode = mode;
  return old;
}

int SaveDC(HDC dc) {
  if (!IsLiveDc(dc)) return 0;
  dc->saved.push_back(dc->state);
  return static_cast<int>(dc->saved.size());
}

bool RestoreDC(HDC dc, int saved) {
  if (!IsLiveDc(dc) || dc->saved.empty()) return false;
  // A positive number names a state SaveDC returned; -n the n-th last.
  if (saved == 0) return false;
  std::size_t count = dc->saved.size();
  std::size_t back = saved < 0 ? static_cast<std::size_t>(-static_cast<long long>(saved)) : 0;
  if (saved < 0 && back > count) return false;
  std::size_t index = saved < 0 ? count - back : static_cast<std::size_t>(saved - 1);
  if (index >= count) return false;
  dc->state = dc->saved[index];
  dc->saved.resize(index);
  return true;
}

HPEN CreatePen(int style, int width, COLORREF colour) {
  auto* pen = new GdiObject;
  pen->kind = GdiObject::kPen;
  pen->style = style;
  pen->width = std::max(width, 1);
  pen->colour = colour;
  return pen;
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  auto* brush = new GdiObject;
  brush->kind = GdiObject::kBrush;
  brush->colour = colour;
  return brush;
}

HFONT CreateFont(int height, int, int escapement, int, int weight, std::uint32_t italic, std::uint32_t underline,
                 std::uint32_t strikeOut, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                 std::uint32_t pitchAndFamily, const char* face) {
  auto* font = new GdiObject;
  font->kind = GdiObject::kFont;
  font->height = height;
  font->escapement = escapement;
  font->weight = weight;
  font->italic = italic != 0;
  font->underline = underline != 0;
  font->strikeOut = strikeOut != 0;
  font->pitchAndFamily = static_cast<int>(pitchAndFamily);
  if (face) font->face = face;
  return font;
}

HGDIOBJ GetStockObject(int which) { return Stock(which); }

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (!IsLiveDc(dc) || !object) return nullptr;
  HGDIOBJ* slot = nullptr;
  switch (object->kind) {
    case GdiObject::kPen:
      slot = &dc->state.pen;
      if (Recording(dc)) Record(dc, "SelectPen", {object->style, object->width, static_cast<int>(object->colour)}, {}, object);
      break;
    case GdiObject::kBrush:
      slot = &dc->state.brush;
      if (Recording(dc)) Record(dc, "SelectBrush", {object->hollow ? 1 : 0, static_cast<int>(object->colour)}, {}, object);
      break;
    case GdiObject::kFont:
      slot = &dc->state.font;
      if (Recording(dc)) Record(dc, "SelectFont", {object->height, object->escapement, object->weight}, object->face, object);
      break;
    default:
      return nullptr;
  }
  HGDIOBJ old = *slot;
  *slot = object;
  return old;
}

bool DeleteObject(HGDIOBJ object) {
  if (!object || object->stock) return false;
  // A deleted object still selected somewhere falls back to the stock one.
  for (HDC dc : LiveDcs()) {
    if (dc->state.pen == object) dc->state.pen = Stock(BLACK_PEN);
    if (dc->state.brush == object) dc->state.brush = Stock(WHITE_BRUSH);
    if (dc->state.font == object) dc->state.font = Stock(SYSTEM_FONT);
    for (DcState& s : dc->saved) {
      if (s.pen == object) s.pen = Stock(BLACK_PEN);
      if (s.brush == object) s.brush = Stock(WHITE_BRUSH);
      if (s.font == object) s.font = Stock(SYSTEM_FONT);
    }
  }
  delete object;
  return true;
}

int SetROP2(HDC dc, int mode) { return ReplaceState(dc, "SetROP2", &DcState::rop, mode); }

int GetROP2(HDC dc) { return IsLiveDc(dc) ? dc->state.rop : 0; }

int SetBkMode(HDC dc, int mode) { return ReplaceState(dc, "SetBkMode", &DcState::bkMode, mode); }

COLORREF SetBkColor(HDC dc, COLORREF colour) { return ReplaceState(dc, "SetBkColor", &DcState::bkColour, colour); }

COLORREF SetTextColor(HDC dc, COLORREF colour) { return ReplaceState(dc, "SetTextColor", &DcState::textColour, colour); }

UINT SetTextAlign(HDC dc, UINT align) { return ReplaceState(dc, "SetTextAlign", &DcState::align, align); }

UINT GetTextAlign(HDC dc) { return IsLiveDc(dc) ? dc->state.align : 0; }

bool SetWindowOrgEx(HDC dc, int x, int y, POINT* old) {
  return ReplaceOrigin(dc, "SetWindowOrgEx", &DcState::windowOrg, x, y, old);
}

bool SetViewportOrgEx(HDC dc, int x, int y, POINT* old) {
  return ReplaceOrigin(dc, "SetViewportOrgEx", &DcState::viewportOrg, x, y, old);
}

bool OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old) {
  if (!IsLiveDc(dc)) return false;
  POINT now = dc->state.viewportOrg;
  return SetViewportOrgEx(dc, Saturate(static_cast<std::int64_t>(now.x) + dx),
                          Saturate(static_cast<std::int64_t>(now.y) + dy), old);
}

bool MoveToEx(HDC dc, int x, int y, POINT* old) {
  if (!IsLiveDc(dc)) return false;
  if (old) *old = dc->state.position;
  if (Recording(dc)) Record(dc, "MoveToEx", {x, y});
  dc->state.position = {x, y};
  return true;
}

bool LineTo(HDC dc, int x, int y) {
  if (!IsLiveDc(dc)) return false;
  POINT from = dc->state.position;
  dc->state.position = {x, y};
  if (Recording(dc)) {
    Record(dc, "LineTo", {x, y});
    return true;
  }
  const int x1 = DevX(dc, from.x), y1 = DevY(dc, from.y), x2 = DevX(dc, x), y2 = DevY(dc, y);
  const QLineF line(x1, y1, x2, y2);
  if (line.p1() != line.p2()) {
    Shape shape{nullptr, line};
    shape.stampable = true;
    shape.key.kind = ShapeStampKey::kLine;
    shape.key.spots[0] = x2 - x1;
    shape.key.spots[1] = y2 - y1;
    shape.origin = QPoint(x1, y1);
    shape.extent = QRect(std::min(0, x2 - x1), std::min(0, y2 - y1), std::abs(x2 - x1), std::abs(y2 - y1));
    DrawShape(dc, shape, false);
  } else {
    const QPainterPath path = LinePath(line);
    DrawShape(dc, Shape{&path, {}}, false);
  }
  return true;
}

bool Rectangle(HDC dc, int left, int top, int right, int bottom) {
  if (!IsLiveDc(dc)) return false;
  if (Recording(dc)) {
    Record(dc, "Rectangle", {left, top, right, bottom});
    return true;
  }
  int l = DevX(dc, left), t = DevY(dc, top), r = DevX(dc, right), b = DevY(dc, bottom);
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  if (r - l < 1 || b - t < 1) return true;
  QPainterPath path;
  path.addRect(QRectF(l, t, r - l - 1, b - t - 1));
  DrawShape(dc, Shape{&path, {}}, true);
  return true;
}

bool Ellipse(HDC dc, int left, int top, int right, int bottom) {
  if (!IsLiveDc(dc)) return false;
  if (Recording(dc)) {
    Record(dc, "Ellipse", {left, top, right, bottom});
    return true;
  }
  int l = DevX(dc, left), t = DevY(dc, top), r = DevX(dc, right), b = DevY(dc, bottom);
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  const QRectF box(l, t, std::max(r - l - 1, 0), std::max(b - t - 1, 0));
  if (MissesClip(dc, box)) return true;
  QPainterPath path;
  path.addEllipse(box);
  Shape shape{&path, {}};
  shape.stampable = true;
  shape.key.kind = ShapeStampKey::kEllipse;
  shape.key.spots[0] = static_cast<int>(box.width());
  shape.key.spots[1] = static_cast<int>(box.height());
  shape.origin = QPoint(l, t);
  shape.extent = QRect(0, 0, static_cast<int>(box.width()), static_cast<int>(box.height()));
  DrawShape(dc, shape, true);
  return true;
}

bool Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
  if (!IsLiveDc(dc)) return false;
  if (Recording(dc)) {
    Record(dc, "Arc", {left, top, right, bottom, xStart, yStart, xEnd, yEnd});
    return true;
  }
  int l = DevX(dc, left), t = DevY(dc, top), r = DevX(dc, right), b = DevY(dc, bottom);
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  QRectF box(l, t, std::max(r - l - 1, 0), std::max(b - t - 1, 0));
  // The arc lies within the box of its ellipse.
  if (MissesClip(dc, box)) return true;
  double cx = box.center().x();
  double cy = box.center().y();
  // Angles measured counter-clockwise as seen on the screen (y grows down).
  double a0 = std::atan2(-(DevY(dc, yStart) - cy), DevX(dc, xStart) - cx) * 180.0 / std::numbers::pi;
  double a1 = std::atan2(-(DevY(dc, yEnd) - cy), DevX(dc, xEnd) - cx) * 180.0 / std::numbers::pi;
  double span = a1 - a0;
  while (span <= 0.0) span += 360.0;
  while (span > 360.0) span -= 360.0;
  QPainterPath path;
  path.arcMoveTo(box, a0);
  path.arcTo(box, a0, span);
  // The angles come from the ends relative to the box: the shape depends
  // on nothing else.
  Shape shape{&path, {}};
  shape.stampable = true;
  shape.key.kind = ShapeStampKey::kArc;
  shape.key.spots[0] = static_cast<int>(box.width());
  shape.key.spots[1] = static_cast<int>(box.height());
  shape.key.spots[2] = DevX(dc, xStart) - l;
  shape.key.spots[3] = DevY(dc, yStart) - t;
  shape.key.spots[4] = DevX(dc, xEnd) - l;
  shape.key.spots[5] = DevY(dc, yEnd) - t;
  shape.origin = QPoint(l, t);
  shape.extent = QRect(0, 0, static_cast<int>(box.width()), static_cast<int>(box.height()));
  DrawShape(dc, shape, false);
  return true;
}

namespace {

// Polyline and Polygon record the same way and trace the same path; the
// polygon closes it and fills it.
bool DrawPointPath(HDC dc, const char* op, const POINT* points, int count, bool closed) {
  if (!IsLiveDc(dc) || !points || count < 2) return false;
  if (Recording(dc)) {
    MetaRecord record;
    record.op = op;
    for (int i = 0; i < count; ++i) {
      record.args.push_back(points[i].x);
      record.args.push_back(points[i].y);
    }
    dc->records.push_back(std::move(record));
    return true;
  }
  QPainterPath path;
  if (closed) path.setFillRule(dc->state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  path.moveTo(DevX(dc, points[0].x), DevY(dc, points[0].y));
  for (int i = 1; i < count; ++i) path.lineTo(DevX(dc, points[i].x), DevY(dc, points[i].y));
  if (closed) path.closeSubpath();
  DrawShape(dc, Shape{&path, {}}, closed);
  return true;
}

}  // namespace

bool Polyline(HDC dc, const POINT* points, int count) { return DrawPointPath(dc, "Polyline", points, count, false); }

bool Polygon(HDC dc, const POINT* points, int count) { return DrawPointPath(dc, "Polygon", points, count, true); }

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (!IsLiveDc(dc) || !rect || !brush) return 0;
  if (Recording(dc)) {
    Record(dc, "FillRect", {rect->left, rect->top, rect->right, rect->bottom, static_cast<int>(brush->colour)}, {},
           brush);
    return 1;
  }
  if (brush->hollow) return 1;
  QRect area(QPoint(DevX(dc, rect->left), DevY(dc, rect->top)),
             QPoint(DevX(dc, rect->right) - 1, DevY(dc, rect->bottom) - 1));
  if (dc->kind == DcObject::kPrinter) {
    if (dc->printerPainter) dc->printerPainter->fillRect(area, ToColor(brush->colour));
    return 1;
  }
  QImage* image = TargetImage(dc);
  if (!image) return 0;
  area = area.intersected(ClipRect(dc, *image));
  if (area.isEmpty()) return 1;
  QPainter& painter = PainterOn(image);
  UnclipOpenPainter(painter);
  painter.fillRect(area, ToColor(brush->colour));
  Changed(dc, area);
  return 1;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
  if (!IsLiveDc(dc)) return static_cast<COLORREF>(-1);
  if (Recording(dc)) {
    Record(dc, "SetPixel", {x, y, static_cast<int>(colour)});
    return colour;
  }
  QImage* image = TargetImage(dc);
  int dx = DevX(dc, x), dy = DevY(dc, y);
  if (!image || !ClipRect(dc, *image).contains(dx, dy)) return static_cast<COLORREF>(-1);
  FinishDrawingOn(image);
  auto* line = reinterpret_cast<std::uint32_t*>(image->scanLine(dy));
  line[dx] = ApplyRop(line[dx], ToRgb(colour), dc->state.rop == R2_COPYPEN ? R2_COPYPEN : dc->state.rop);
  Changed(dc, QRect(dx, dy, 1, 1));
  return colour;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  if (!IsLiveDc(dc)) return static_cast<COLORREF>(-1);
  QImage* image = TargetImage(dc);
  int dx = DevX(dc, x), dy = DevY(dc, y);
  if (!image || !image->rect().contains(dx, dy)) return static_cast<COLORREF>(-1);
  QRgb p = image->pixel(dx, dy);
  return RGB(qRed(p), qGreen(p), qBlue(p));
}

namespace {

constexpr int kMaxStampWidth = 2048;

// Whether text in `font` drawn at `angle` may be stamped: straight, without
// lines through or under it, and small enough for the toolkit to draw from
// its glyph images (bigger glyphs are filled as outlines).
bool StampableText(const QFont& font, double angle) {
  static const bool glyphSizeSet = std::getenv("QT_MAX_CACHED_GLYPH_SIZE") != nullptr;
  return angle == 0.0 && !glyphSizeSet && !font.underline() && !font.strikeOut() && font.pixelSize() > 0 &&
         font.pixelSize() <= 48;
}

}  // namespace

bool TextOut(HDC dc, int x, int y, const char* text, int length) {
  if (!IsLiveDc(dc) || !text) return false;
  std::string bytes = TextBytes(text, length);
  if (dc->state.align & TA_UPDATECP) {
    x = dc->state.position.x;
    y = dc->state.position.y;
  }
  if (Recording(dc)) {
    Record(dc, "TextOut", {x, y}, bytes);
    return true;
  }
  auto* fontObject = static_cast<GdiObject*>(dc->state.font);
  const MadeFont& made = CurrentFont(dc);
  const QFont& font = made.font;
  const QFontMetrics& metrics = made.metrics;
  UINT align = dc->state.align;
  double angle = fontObject ? -fontObject->escapement / 10.0 : 0.0;
  COLORREF textColour = dc->state.textColour;
  bool opaque = dc->state.bkMode == OPAQUE;
  int rop = dc->state.rop;
  // Straight text moved by whole pixels draws the same pixels: a text drawn
  // again is stamped from where it was drawn before, its width kept with it.
  TextStamp* stamp = dc->kind == DcObject::kWindow && rop == R2_COPYPEN && !opaque && StampableText(font, angle)
                         ? &TextStampOf(TextStampKey(made.id, ToRgb(textColour), align, bytes))
                         : nullptr;
  const bool stamped = stamp && stamp->usable;
  QString qtext = stamped ? QString() : ToQt(bytes);
  // Measuring shapes the text as drawing it does again: plain left-aligned
  // text drawn transparently on a window needs only a bound of its width to
  // skip what lies outside the clip and to say what changed.
  const bool measure = (align & (TA_CENTER | TA_UPDATECP)) != 0 || opaque || rop != R2_COPYPEN ||
                       dc->kind == DcObject::kPrinter;
  int width = stamped   ? stamp->width
              : measure ? metrics.horizontalAdvance(qtext)
                        : static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(qtext.size()) *
                                                                      std::max(metrics.maxWidth(), 1),
                                                                  std::numeric_limits<int>::max()));
  double dx = 0;
  if ((align & TA_CENTER) == TA_CENTER) {
    dx = -width / 2.0;
  } else if (align & TA_RIGHT) {
    dx = -width;
  }
  double baseline = metrics.ascent();
  if ((align & TA_BASELINE) == TA_BASELINE) {
    baseline = 0;
  } else if (align & TA_BOTTOM) {
    baseline = -metrics.descent();
  }
  if (align & TA_UPDATECP) {
    dc->state.position.x = static_cast<int>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(dc->state.position.x) + width, std::numeric_limits<int>::min(),
        std::numeric_limits<int>::max()));
  }
  QTransform transform;
  transform.translate(DevX(dc, x), DevY(dc, y));
  transform.rotate(angle);
  QRectF box(dx, baseline - metrics.ascent(), width, metrics.height());
  if (dc->kind == DcObject::kPrinter) {
    if (!dc->printerPainter || !PollAbort(dc) || !dc->printerPainter) return false;
    QPainter& painter = *dc->printerPainter;
    painter.save();
    if (dc->extraClip) painter.setClipRect(dc->extraClipRect, Qt::IntersectClip);
    painter.setTransform(transform, true);
    if (opaque) painter.fillRect(box, ToColor(dc->state.bkColour));
    painter.setFont(font);
    painter.setPen(ToColor(textColour));
    painter.drawText(QPointF(dx, baseline), qtext);
    painter.restore();
    return true;
  }
  QImage* image = TargetImage(dc);
  if (!image) return false;
  QRect clip = ClipRect(dc, *image);
  QRect bounds = transform.mapRect(box).toAlignedRect().adjusted(-2, -2, 2, 2).intersected(clip);
  if (bounds.isEmpty()) return true;
  if (stamped) {
    QPainter& painter = PainterOn(image);
    ClipOpenPainter(painter, clip);
    painter.drawImage(QPoint(DevX(dc, x), DevY(dc, y)) + stamp->offset, stamp->image);
    Changed(dc, bounds);
    return true;
  }
  // A text is stamped the second time it is drawn: once is not worth it.
  if (stamp && stamp->seen < 2 && ++stamp->seen == 2) {
    const int pad = font.pixelSize() / 2 + 4;
    const int left = static_cast<int>(std::floor(dx)) - pad;
    const int top = static_cast<int>(std::floor(baseline - metrics.ascent())) - pad;
    if (width <= kMaxStampWidth) {
      const QRect area(left, top, width + 2 * pad + 1, metrics.height() + 2 * pad);
      MakeTextStamp(stamp, width, ToRgb(textColour), area, image->format(), [&](QPainter& p) {
        p.setFont(font);
        p.setPen(ToColor(textColour));
        p.drawText(QPointF(dx, baseline), qtext);
      });
    }
  }
  if (rop == R2_COPYPEN) {
    QPainter& painter = PainterOn(image);
    ClipOpenPainter(painter, clip);
    TransformOpenPainter(painter, transform);
    if (opaque) painter.fillRect(box, ToColor(dc->state.bkColour));
    // Setting a font makes a new toolkit font each time: skipped when the
    // painter has it already.
    if (Open().fontId != made.id) {
      painter.setFont(font);
      Open().fontId = made.id;
    }
    painter.setPen(ToColor(textColour));
    painter.drawText(QPointF(dx, baseline), qtext);
  } else {
    if (opaque) {
      MaskedRop(image, bounds, rop, dc->state.bkColour, [&](QPainter& p) {
        p.setTransform(transform, true);
        p.fillRect(box, Qt::white);
      });
    }
    // Only the raster operations need the glyphs as outlines.
    QPainterPath glyphs;
    glyphs.addText(QPointF(dx, baseline), font, qtext);
    MaskedRop(image, bounds, rop, textColour, [&](QPainter& p) {
      p.setTransform(transform, true);
      p.fillPath(glyphs, Qt::white);
    });
  }
  Changed(dc, bounds);
  return true;
}

namespace {

// Removes '&' prefixes ("&&" stays one '&').
std::string StripPrefixes(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
    } else if (text[i] == '&') {
      continue;
    }
    out += text[i];
  }
  return out;
}

int TabbedWidth(const QFontMetrics& metrics, const QString& text, int tabCount, const int* tabStops) {
  int x = 0;
  int tabIndex = 0;
  int defaultTab = 8 * std::max(metrics.averageCharWidth(), 1);
  QString run;
  auto flush = [&] {
    x += metrics.horizontalAdvance(run);
    run.clear();
  };
  for (QChar c : text) {
    if (c != '\t') {
      run += c;
      continue;
    }
    flush();
    int next = 0;
    if (tabCount == 1 && tabStops) {
      int step = std::max(tabStops[0], 1);
      next = (x / step + 1) * step;
    } else if (tabCount > 1 && tabStops) {
      while (tabIndex < tabCount && tabStops[tabIndex] <= x) ++tabIndex;
      next = tabIndex < tabCount ? tabStops[tabIndex] : x + metrics.horizontalAdvance(' ');
    } else {
      next = (x / defaultTab + 1) * defaultTab;
    }
    x = next;
  }
  flush();
  return x;
}

}  // namespace

int DrawText(HDC dc, const char* text, int length, RECT* rect, UINT format) {
  if (!IsLiveDc(dc) || !text || !rect) return 0;
  std::string bytes = TextBytes(text, length);
  if (!(format & DT_NOPREFIX)) bytes = StripPrefixes(bytes);
  const MadeFont made = CurrentFont(dc);
  const QFontMetrics& metrics = made.metrics;
  std::vector<std::string> lines;
  if (format & DT_SINGLELINE) {
    lines.push_back(bytes);
  } else {
    std::string line;
    for (char c : bytes) {
      if (c == '\r') continue;
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    lines.push_back(line);
  }
  // Logical coordinates may sit anywhere in the int range: every sum is
  // taken wide and saturated.
  auto clampInt = [](std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  };
  const std::int64_t lineHeight = metrics.height();
  int height = clampInt(lineHeight * static_cast<std::int64_t>(lines.size()));
  const std::int64_t left = rect->left, top = rect->top, right = rect->right, bottom = rect->bottom;
  // Measuring shapes a text as drawing it does again: texts are measured
  // only where a width decides something.
  if (format & DT_CALCRECT) {
    int width = 0;
    for (const std::string& line : lines) {
      QString q = ToQt(line);
      int w = (format & DT_EXPANDTABS) ? TabbedWidth(metrics, q, 0, nullptr) : metrics.horizontalAdvance(q);
      width = std::max(width, w);
    }
    rect->right = clampInt(left + width);
    rect->bottom = clampInt(top + height);
    return height;
  }
  std::int64_t y = top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = top + (bottom - top - lineHeight) / 2;
    if (format & DT_BOTTOM) y = bottom - lineHeight;
  }
  UINT oldAlign = dc->state.align;
  dc->state.align = TA_LEFT | TA_TOP;
  bool clipped = !(format & DT_NOCLIP) && !Recording(dc);
  if (clipped) {
    dc->extraClip = true;
    dc->extraClipRect = QRect(QPoint(DevX(dc, rect->left), DevY(dc, rect->top)),
                              QPoint(DevX(dc, clampInt(right - 1)), DevY(dc, clampInt(bottom - 1))));
  }
  for (const std::string& line : lines) {
    std::int64_t x = left;
    if (format & (DT_CENTER | DT_RIGHT)) {
      const std::int64_t w = metrics.horizontalAdvance(ToQt(line));
      if (format & DT_CENTER) x = left + (right - left - w) / 2;
      if (format & DT_RIGHT) x = right - w;
    }
    const int lineY = clampInt(y);
    if (format & DT_EXPANDTABS) {
      // Draw each tab-separated run at its stop.
      std::int64_t cursor = 0;
      std::string run;
      // The run before a tab is measured to find the next stop; the last
      // run of a line needs no width.
      auto flush = [&](bool measure) {
        if (!run.empty()) TextOut(dc, clampInt(x + cursor), lineY, run.c_str(), static_cast<int>(run.size()));
        if (measure) cursor += metrics.horizontalAdvance(ToQt(run));
        run.clear();
      };
      const std::int64_t tab = 8 * std::max(metrics.averageCharWidth(), 1);
      for (char c : line) {
        if (c == '\t') {
          flush(true);
          cursor = (cursor / tab + 1) * tab;
        } else {
          run += c;
        }
      }
      flush(false);
    } else {
      TextOut(dc, clampInt(x), lineY, line.c_str(), static_cast<int>(line.size()));
    }
    y += lineHeight;
  }
  dc->state.align = oldAlign;
  dc->extraClip = false;
  return height;
}

bool GetTextMetrics(HDC dc, TEXTMETRIC* metrics) {
  if (!IsLiveDc(dc) || !metrics) return false;
  EnsureApplication();
  const MadeFont made = CurrentFont(dc);
  const QFont& font = made.font;
  const QFontMetrics& m = made.metrics;
  metrics->tmAscent = m.ascent();
  metrics->tmDescent = m.descent();
  metrics->tmHeight = m.ascent() + m.descent();
  metrics->tmInternalLeading = std::max(metrics->tmHeight - font.pixelSize(), 0);
  metrics->tmExternalLeading = std::max(m.leading(), 0);
  metrics->tmAveCharWidth = m.averageCharWidth();
  metrics->tmMaxCharWidth = m.maxWidth();
  auto* f = static_cast<GdiObject*>(dc->state.font);
  metrics->tmWeight = f ? f->weight : FW_NORMAL;
  return true;
}

bool GetTextExtentPoint32(HDC dc, const char* text, int length, SIZE* size) {
  if (!IsLiveDc(dc) || !text || !size) return false;
  EnsureApplication();
  const QFontMetrics& m = CurrentFont(dc).metrics;
  size->cx = m.horizontalAdvance(ToQt(TextBytes(text, length)));
  size->cy = m.ascent() + m.descent();
  return true;
}

std::uint32_t GetTabbedTextExtent(HDC dc, const char* text, int length, int tabCount, const int* tabStops) {
  if (!IsLiveDc(dc) || !text) return 0;
  EnsureApplication();
  const QFontMetrics& m = CurrentFont(dc).metrics;
  int width = TabbedWidth(m, ToQt(TextBytes(text, length)), tabCount, tabStops);
  int height = m.ascent() + m.descent();
  return static_cast<std::uint32_t>((width & 0xFFFF) | ((height & 0xFFFF) << 16));
}

int GetDeviceCaps(HDC dc, int index) {
  if (!IsLiveDc(dc)) return 0;
  EnsureApplication();
  if (dc->kind == DcObject::kPrinter && dc->printer) {
    QPrinter* printer = dc->printer;
    int dpi = printer->resolution();
    QRect page = printer->pageLayout().paintRectPixels(dpi);
    QRect full = printer->pageLayout().fullRectPixels(dpi);
    switch (index) {
      case TECHNOLOGY:
        return DT_RASPRINTER;
      case HORZRES:
        return page.width();
      case VERTRES:
        return page.height();
      case HORZSIZE:
        return static_cast<int>(std::lround(page.width() * 25.4 / dpi));
      case VERTSIZE:
        return static_cast<int>(std::lround(page.height() * 25.4 / dpi));
      case LOGPIXELSX:
      case LOGPIXELSY:
        return dpi;
      case PHYSICALWIDTH:
        return full.width();
      case PHYSICALHEIGHT:
        return full.height();
      case PHYSICALOFFSETX:
        return page.left() - full.left();
      case PHYSICALOFFSETY:
        return page.top() - full.top();
      case BITSPIXEL:
        return 24;
      default:
        return 0;
    }
  }
  int width = GetSystemMetrics(SM_CXSCREEN);
  int height = GetSystemMetrics(SM_CYSCREEN);
  if (dc->kind == DcObject::kRecorder && dc->width > 0) {
    width = dc->width;
    height = dc->height;
  }
  switch (index) {
    case TECHNOLOGY:
      return dc->kind == DcObject::kMetafile ? DT_METAFILE : DT_RASDISPLAY;
    case HORZRES:
      return width;
    case VERTRES:
      return height;
    case HORZSIZE:
      return static_cast<int>(std::lround(width * 25.4 / kScreenDpi));
    case VERTSIZE:
      return static_cast<int>(std::lround(height * 25.4 / kScreenDpi));
    case LOGPIXELSX:
    case LOGPIXELSY:
      return static_cast<int>(kScreenDpi);
    case BITSPIXEL:
      return 32;
    default:
      return 0;
  }
}

int GetClipBox(HDC dc, RECT* rect) {
  if (!IsLiveDc(dc) || !rect) return 0;
  RECT device{0, 0, 0, 0};
  if (dc->kind == DcObject::kWindow && IsLive(dc->window)) {
    device = dc->paint ? dc->clip : RECT{0, 0, ClientWidth(dc->window), ClientHeight(dc->window)};
  } else if (dc->kind == DcObject::kPrinter) {
    device = {0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
  } else {
    device = {0, 0, dc->width, dc->height};
  }
  // Back to logical coordinates.
  int ox = dc->state.viewportOrg.x - dc->state.windowOrg.x;
  int oy = dc->state.viewportOrg.y - dc->state.windowOrg.y;
  *rect = {device.left - ox, device.top - oy, device.right - ox, device.bottom - oy};
  return 2;  // a simple rectangle
}

namespace {

UINT BoundsState(HDC dc) { return dc->bounds.isEmpty() ? DCB_RESET : DCB_SET; }

}  // namespace

UINT SetBoundsRect(HDC dc, const RECT* rect, UINT flags) {
  if (!IsLiveDc(dc)) return 0;
  const UINT before = BoundsState(dc) | (dc->boundsEnabled ? DCB_ENABLE : DCB_DISABLE);
  if ((flags & DCB_RESET) != 0) dc->bounds = QRect();
  if ((flags & DCB_ACCUMULATE) != 0 && rect != nullptr) {
    const int left = DevX(dc, rect->left);
    const int top = DevY(dc, rect->top);
    dc->bounds |= QRect(QPoint(left, top), QPoint(DevX(dc, rect->right) - 1, DevY(dc, rect->bottom) - 1));
  }
  if ((flags & DCB_ENABLE) != 0) dc->boundsEnabled = true;
  if ((flags & DCB_DISABLE) != 0) dc->boundsEnabled = false;
  return before;
}

UINT GetBoundsRect(HDC dc, RECT* rect, UINT flags) {
  if (!IsLiveDc(dc)) return 0;
  const UINT state = BoundsState(dc);
  if (rect != nullptr) {
    *rect = RECT{0, 0, 0, 0};
    if (!dc->bounds.isEmpty()) {
      // Device pixels back to logical coordinates, right and bottom exclusive.
      const int dx = dc->state.windowOrg.x - dc->state.viewportOrg.x;
      const int dy = dc->state.windowOrg.y - dc->state.viewportOrg.y;
      *rect = RECT{dc->bounds.left() + dx, dc->bounds.top() + dy, dc->bounds.right() + 1 + dx,
                   dc->bounds.bottom() + 1 + dy};
    }
  }
  if ((flags & DCB_RESET) != 0) dc->bounds = QRect();
  return state;
}

HBITMAP LoadBitmap(HINSTANCE instance, const char* name) {
  const BitmapResource* resource = FindBitmapResource(instance, name);
  if (!resource) return nullptr;
  QImage image = ImageFromData(resource->image);
  if (image.isNull()) return nullptr;
  auto* bitmap = new GdiObject;
  bitmap->kind = GdiObject::kBitmap;
  bitmap->bitmap = image;
  return bitmap;
}

bool GetBitmapSize(HBITMAP bitmap, SIZE* size) {
  if (!bitmap || bitmap->kind != GdiObject::kBitmap || !size) return false;
  size->cx = bitmap->bitmap.width();
  size->cy = bitmap->bitmap.height();
  return true;
}

bool DrawBitmap(HDC dc, HBITMAP bitmap, const RECT* rect) {
  if (!IsLiveDc(dc) || !bitmap || bitmap->kind != GdiObject::kBitmap || !rect) return false;
  QRect target(QPoint(DevX(dc, rect->left), DevY(dc, rect->top)),
               QPoint(DevX(dc, rect->right) - 1, DevY(dc, rect->bottom) - 1));
  if (Recording(dc)) {
    Record(dc, "DrawBitmap", {rect->left, rect->top, rect->right, rect->bottom});
    return true;
  }
  if (dc->kind == DcObject::kPrinter) {
    if (dc->printerPainter) dc->printerPainter->drawImage(target, bitmap->bitmap);
    return true;
  }
  QImage* image = TargetImage(dc);
  if (!image) return false;
  QPainter& painter = PainterOn(image);
  ClipOpenPainter(painter, ClipRect(dc, *image));
  painter.drawImage(target, bitmap->bitmap);
  Changed(dc, target);
  return true;
}

HDC CreateMetaFile(const char*) {
  EnsureApplication();
  return NewDc(DcObject::kMetafile);
}

HMETAFILE CloseMetaFile(HDC dc) {
  if (!IsLiveDc(dc) || dc->kind != DcObject::kMetafile) return nullptr;
  auto* metafile = new METAFILEOBJ;
  metafile->records = std::move(dc->records);
  DeleteDC(dc);
  return metafile;
}

bool DeleteMetaFile(HMETAFILE metafile) {
  delete metafile;
  return metafile != nullptr;
}

bool PlayMetaFile(HDC dc, HMETAFILE metafile) {
  if (!IsLiveDc(dc) || !metafile) return false;
  DcState saved = dc->state;
  std::vector<HGDIOBJ> made;
  for (const MetaRecord& r : metafile->records) {
    const auto& a = r.args;
    if (r.op == "MoveToEx") {
      MoveToEx(dc, a[0], a[1], nullptr);
    } else if (r.op == "LineTo") {
      LineTo(dc, a[0], a[1]);
    } else if (r.op == "Rectangle") {
      Rectangle(dc, a[0], a[1], a[2], a[3]);
    } else if (r.op == "Ellipse") {
      Ellipse(dc, a[0], a[1], a[2], a[3]);
    } else if (r.op == "Arc") {
      Arc(dc, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    } else if (r.op == "Polyline" || r.op == "Polygon") {
      std::vector<POINT> points;
      for (std::size_t i = 0; i + 1 < a.size(); i += 2) points.push_back({a[i], a[i + 1]});
      if (r.op == "Polyline") {
        Polyline(dc, points.data(), static_cast<int>(points.size()));
      } else {
        Polygon(dc, points.data(), static_cast<int>(points.size()));
      }
    } else if (r.op == "FillRect") {
      HGDIOBJ brush = NewObject(r.object);
      made.push_back(brush);
      RECT rect{a[0], a[1], a[2], a[3]};
      FillRect(dc, &rect, brush);
    } else if (r.op == "SelectPen" || r.op == "SelectBrush" || r.op == "SelectFont") {
      HGDIOBJ object = NewObject(r.object);
      object->stock = false;
      made.push_back(object);
      SelectObject(dc, object);
    } else if (r.op == "SetROP2") {
      SetROP2(dc, a[0]);
    } else if (r.op == "SetBkMode") {
      SetBkMode(dc, a[0]);
    } else if (r.op == "SetBkColor") {
      SetBkColor(dc, static_cast<COLORREF>(a[0]));
    } else if (r.op == "SetTextColor") {
      SetTextColor(dc, static_cast<COLORREF>(a[0]));
    } else if (r.op == "SetTextAlign") {
      SetTextAlign(dc, static_cast<UINT>(a[0]));
    } else if (r.op == "TextOut") {
      TextOut(dc, a[0], a[1], r.text.c_str(), static_cast<int>(r.text.size()));
    } else if (r.op == "SetPixel") {
      SetPixel(dc, a[0], a[1], static_cast<COLORREF>(a[2]));
    }
  }
  dc->state = saved;
  for (HGDIOBJ object : made) DeleteObject(object);
  return true;
}

HDC CreateRecorderDC(int width, int height) {
  EnsureApplication();
  HDC dc = NewDc(DcObject::kRecorder);
  dc->width = width;
  dc->height = height;
  return dc;
}

std::vector<std::string> RecordedCalls(HDC dc) {
  std::vector<std::string> calls;
  if (!IsLiveDc(dc)) return calls;
  for (const MetaRecord& r : dc->records) {
    std::string line = r.op;
    for (int a : r.args) line += " " + std::to_string(a);
    if (!r.text.empty() || r.op == "TextOut") line += " \"" + r.text + "\"";
    calls.push_back(line);
  }
  return calls;
}

namespace {
// The printable area of a printer's page in the device's pixels, where the
// painter's origin lies.
QRect PrintableArea(HDC dc) { return QRect(0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)); }
}  // namespace

HDC CreatePrinterDC(QPrinter* printer) {
  EnsureApplication();
  HDC dc = NewDc(DcObject::kPrinter);
  dc->printer = printer;
  return dc;
}

QPrinter* PrinterOfDC(HDC dc) { return IsLiveDc(dc) ? dc->printer : nullptr; }

void AbandonPrintJob(HDC dc) {
  PrintJob* job = PrintJobOf(dc);
  if (!job || job->aborted) return;
  job->aborted = true;
  EndPrinterPainting(dc);
  // An abandoned job leaves no half-written file behind.
  if (dc->printer && dc->printer->outputFormat() == QPrinter::PdfFormat && !dc->printer->outputFileName().isEmpty()) {
    QFile::remove(dc->printer->outputFileName());
  }
}

PrintJob* PrintJobOf(HDC dc) { return IsLiveDc(dc) && dc->kind == DcObject::kPrinter ? &dc->job : nullptr; }

bool PollAbort(HDC dc) {
  PrintJob* job = PrintJobOf(dc);
  if (!job) return false;
  if (job->aborted) return false;
  // Every few drawing calls, as a spooler would between its buffers.
  if (job->abortProc && (job->drawCalls++ % 16) == 0) {
    if (!job->abortProc(dc, 0)) {
      AbandonPrintJob(dc);
      return false;
    }
  }
  return IsLiveDc(dc) && !job->aborted;
}

bool BeginPrinterPainting(HDC dc) {
  if (!IsLiveDc(dc) || !dc->printer) return false;
  dc->printerPainter = std::make_unique<QPainter>();
  if (!dc->printerPainter->begin(dc->printer)) {
    dc->printerPainter.reset();
    return false;
  }
  dc->printerPainter->setRenderHint(QPainter::Antialiasing, false);
  dc->printerPainter->setClipRect(PrintableArea(dc));
  return true;
}

void NewPrinterPage(HDC dc) {
  if (IsLiveDc(dc) && dc->printer && dc->printerPainter) {
    dc->printer->newPage();
    dc->printerPainter->setClipRect(PrintableArea(dc));
  }
}

bool EndPrinterPainting(HDC dc) {
  if (!IsLiveDc(dc) || !dc->printerPainter) return false;
  const bool ended = dc->printerPainter->end();
  dc->printerPainter.reset();
  return ended;
}

}  // namespace korv
