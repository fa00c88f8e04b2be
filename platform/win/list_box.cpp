// The LISTBOX class: lists of texts, sorted or not, with tab stops.
#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QPainter>
#include <QPalette>
#include <QStyledItemDelegate>

#include <algorithm>

#include "platform/text/ansi_case.h"
#include "platform/win/controls_internal.h"
#include "platform/win/test_hooks.h"

namespace korv::controls {
namespace {

struct ListState : ControlState {
  std::vector<int> tabStops;
  // The first line the program asked for, and the scroll bar's position
  // just after (-1: none asked). Read back as long as the list has not
  // scrolled since: a list not yet laid out on screen (offscreen, or
  // before its dialog shows) may not have scrolled at all.
  int topIndex = 0;
  int positionAtSet = -1;
};

// A list that, like the system's, does not select anything just because it
// gets the focus.
class ListWidget : public QListWidget {
 public:
  ListWidget(HWND window, QWidget* parent) : QListWidget(parent), window_(window) {}

 protected:
  void focusInEvent(QFocusEvent* event) override {
    auto* state = StateOf<ListState>(window_);
    bool hadSelection = !selectedItems().isEmpty() || currentRow() >= 0;
    ProgrammaticChange change(state);
    QListWidget::focusInEvent(event);
    if (!hadSelection) {
      clearSelection();
      setCurrentRow(-1);
    }
  }

  // A list is laid out only once it is shown or resized: the first line the
  // program set beforehand is put at the top then.
  void resizeEvent(QResizeEvent* event) override {
    QListWidget::resizeEvent(event);
    auto* state = StateOf<ListState>(window_);
    // Only while the user has not scrolled since the program set it.
    if (!state || state->positionAtSet < 0 || state->topIndex >= count()) return;
    if (verticalScrollBar()->value() != state->positionAtSet) return;
    ProgrammaticChange change(state);
    scrollToItem(item(state->topIndex), QAbstractItemView::PositionAtTop);
    state->positionAtSet = verticalScrollBar()->value();
  }

 private:
  HWND window_;
};

QListWidget* ListOf(HWND window) { return qobject_cast<QListWidget*>(window->control.data()); }

std::string ItemText(QListWidgetItem* item) { return item ? item->data(kTextRole).toString().toStdString() : ""; }

QString ShownText(const std::string& cp1252) { return ToQt(cp1252); }

// Pixels per 4 dialog units of a list's tab stops: the average width of the
// letters of the font the list draws with, as the system measures a font's
// average character (the width of A to Z and a to z, halved and rounded). Not
// the dialog's base units: those are the nominal 8-point face the templates
// were laid out for, and the face drawn in its place is wider, so text would
// run past stops meant for it. Not the font's own figure for its average
// width either: for the face drawn it is narrower than its letters (6 pixels
// for 7 at the dialogs' size).
int TabUnitPixels(const QFontMetrics& metrics) {
  static const QString kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  return std::max((metrics.horizontalAdvance(kAlphabet) / 26 + 1) / 2, 1);
}

// The pixels from a line's text origin to the stop after `used` pixels:
// the list's tab stops are in quarters of `baseX`, every 32 when none were
// set, and one stop set means a stop every so many, as list boxes with tab
// stops have them.
int StopPixels(HWND window, int baseX, int index, int used) {
  auto* state = StateOf<ListState>(window);
  auto toPixels = [baseX](int units) { return units * baseX / 4; };
  if (!state || state->tabStops.empty()) {
    int step = std::max(toPixels(32), 1);
    return (used / step + 1) * step;
  }
  if (state->tabStops.size() == 1) {
    int step = std::max(toPixels(state->tabStops[0]), 1);
    return (used / step + 1) * step;
  }
  for (std::size_t i = static_cast<std::size_t>(std::max(index, 0)); i < state->tabStops.size(); ++i) {
    int stop = toPixels(state->tabStops[i]);
    if (stop > used) return stop;
  }
  return used + baseX;
}

// A line with tabs cut at them, each field placed at the next stop after
// the text before it, in pixels from the line's text origin.
struct PlacedField {
  QString text;
  int left = 0;
  int width = 0;
};
std::vector<PlacedField> LayOutTabbedLine(HWND window, const QString& text, const QFontMetrics& metrics) {
  std::vector<PlacedField> fields;
  int x = 0;
  int tab = 0;
  const int baseX = TabUnitPixels(metrics);
  const QStringList parts = text.split('\t');
  for (int i = 0; i < parts.size(); ++i) {
    if (i > 0) x = StopPixels(window, baseX, tab++, x);
    const int width = metrics.horizontalAdvance(parts[i]);
    fields.push_back({parts[i], x, width});
    x += width;
  }
  return fields;
}

// Pixels between an item's left edge and the text origin of a line with tabs.
constexpr int kTabbedTextIndent = 2;

// Draws a list's texts with their tabs at the list's tab stops, as list
// boxes with tab stops do.
class TabStopDelegate : public QStyledItemDelegate {
 public:
  TabStopDelegate(HWND window, QObject* parent) : QStyledItemDelegate(parent), window_(window) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QString text = index.data(Qt::DisplayRole).toString();
    if (!text.contains('\t')) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    plain.text.clear();
    QWidget* widget = qobject_cast<QWidget*>(parent());
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);
    painter->save();
    painter->setPen(option.palette.color(
        (option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    const int origin = option.rect.left() + kTabbedTextIndent;
    for (const PlacedField& field : LayOutTabbedLine(window_, text, option.fontMetrics)) {
      const int x = origin + field.left;
      painter->drawText(QRect(x, option.rect.top(), option.rect.right() - x, option.rect.height()),
                        Qt::AlignLeft | Qt::AlignVCenter, field.text);
    }
    painter->restore();
  }

 private:
  HWND window_;
};

int InsertListItem(QListWidget* list, int index, const std::string& text, bool sorted) {
  if (sorted) {
    index = 0;
    while (index < list->count() && CompareListOrder(ItemText(list->item(index)), text) <= 0) ++index;
  } else if (index < 0 || index > list->count()) {
    index = list->count();
  }
  auto* item = new QListWidgetItem(ShownText(text));
  item->setData(kTextRole, QString::fromStdString(text));
  list->insertItem(index, item);
  return index;
}

}  // namespace

LRESULT ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  QListWidget* list = window->control ? ListOf(window) : nullptr;
  auto* state = StateOf<ListState>(window);
  switch (message) {
    case WM_NCCREATE: {
      auto* widget = new ListWidget(window, window->widget);
      widget->setSelectionMode((window->style & LBS_EXTENDEDSEL) ? QAbstractItemView::ExtendedSelection
                                                                  : QAbstractItemView::SingleSelection);
      widget->setItemDelegate(new TabStopDelegate(window, widget));
      widget->setHorizontalScrollBarPolicy((window->style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
      widget->setVerticalScrollBarPolicy((window->style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
      auto newState = std::make_unique<ListState>();
      // The selection, not the current row: a click makes the clicked line
      // current before it selects it, and the parent reads the selection.
      QObject::connect(widget, &QListWidget::itemSelectionChanged, widget, [window] {
        auto* s = StateOf<ListState>(window);
        if (s && !s->programmatic && (window->style & LBS_NOTIFY)) NotifyParent(window, LBN_SELCHANGE);
      });
      // One line per step of the scroll bar: its position is the first line.
      widget->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
      QObject::connect(widget, &QListWidget::itemDoubleClicked, widget, [window](QListWidgetItem*) {
        auto* s = StateOf<ListState>(window);
        if (s && (window->style & LBS_NOTIFY)) NotifyParent(window, LBN_DBLCLK);
      });
      Attach(window, widget, std::move(newState));
      return 1;
    }
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      if (!list || !state) return LB_ERR;
      const char* text = reinterpret_cast<const char*>(lParam);
      ProgrammaticChange change(state);
      return InsertListItem(list, message == LB_ADDSTRING ? -1 : static_cast<int>(static_cast<std::intptr_t>(wParam)),
                            text ? text : "", message == LB_ADDSTRING && (window->style & LBS_SORT));
    }
    case LB_DELETESTRING: {
      if (!list || !state || static_cast<int>(wParam) >= list->count()) return LB_ERR;
      ProgrammaticChange change(state);
      delete list->takeItem(static_cast<int>(wParam));
      return list->count();
    }
    case LB_RESETCONTENT:
      if (list && state) {
        ProgrammaticChange change(state);
        state->topIndex = 0;
        state->positionAtSet = -1;
        list->clear();
      }
      return 0;
    case LB_GETCOUNT:
      return list ? list->count() : LB_ERR;
    case LB_SETCURSEL: {
      if (!list || !state) return LB_ERR;
      int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
      ProgrammaticChange change(state);
      if (index < 0 || index >= list->count()) {
        list->setCurrentRow(-1);
        list->clearSelection();
        return LB_ERR;
      }
      list->setCurrentRow(index);
      return index;
    }
    case LB_GETCURSEL: {
      if (!list) return LB_ERR;
      auto selected = list->selectedItems();
      return selected.isEmpty() ? LB_ERR : list->row(selected.front());
    }
    case LB_GETTEXT: {
      if (!list || static_cast<int>(wParam) >= list->count()) return LB_ERR;
      return CopyItemText(ItemText(list->item(static_cast<int>(wParam))), lParam, LB_ERR);
    }
    case LB_GETTEXTLEN:
      if (!list || static_cast<int>(wParam) >= list->count()) return LB_ERR;
      return static_cast<LRESULT>(ItemText(list->item(static_cast<int>(wParam))).size());
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
      if (!list) return LB_ERR;
      const char* wanted = reinterpret_cast<const char*>(lParam);
      int found = FindItem(list->count(), static_cast<int>(static_cast<std::intptr_t>(wParam)),
                           [list](int i) { return ItemText(list->item(i)); }, wanted ? wanted : "",
                           message == LB_FINDSTRINGEXACT);
      if (found < 0) return LB_ERR;
      if (message == LB_SELECTSTRING) ListProc(window, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
      return found;
    }
    case LB_SETTOPINDEX: {
      int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
      if (!list || !state || index < 0 || index >= list->count()) return LB_ERR;
      state->topIndex = index;
      {
        ProgrammaticChange change(state);
        list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
      }
      state->positionAtSet = list->verticalScrollBar()->value();
      return 0;
    }
    case LB_GETTOPINDEX: {
      if (!list || !state) return LB_ERR;
      const int last = std::max(list->count() - 1, 0);
      const int position = list->verticalScrollBar()->value();
      if (state->positionAtSet >= 0 && position == state->positionAtSet) return std::clamp(state->topIndex, 0, last);
      return std::clamp(position, 0, last);
    }
    case LB_SETTABSTOPS:
      if (state) {
        const int* stops = reinterpret_cast<const int*>(lParam);
        state->tabStops.assign(stops, stops + (stops ? wParam : 0));
      }
      return 1;
    case LB_SETITEMDATA:
      if (!list || static_cast<int>(wParam) >= list->count()) return LB_ERR;
      list->item(static_cast<int>(wParam))->setData(kDataRole, QVariant::fromValue<qlonglong>(lParam));
      return 0;
    case LB_GETITEMDATA:
      if (!list || static_cast<int>(wParam) >= list->count()) return LB_ERR;
      return static_cast<LRESULT>(list->item(static_cast<int>(wParam))->data(kDataRole).toLongLong());
    case LB_SETSEL: {
      if (!list || !state || !(window->style & LBS_EXTENDEDSEL)) return LB_ERR;
      const int index = static_cast<int>(static_cast<std::intptr_t>(lParam));
      const bool select = wParam != 0;
      ProgrammaticChange change(state);
      if (index == -1) {
        for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(select);
        return 0;
      }
      if (index < 0 || index >= list->count()) return LB_ERR;
      list->item(index)->setSelected(select);
      return 0;
    }
    case LB_GETSEL: {
      const int index = static_cast<int>(wParam);
      if (!list || index < 0 || index >= list->count()) return LB_ERR;
      return list->item(index)->isSelected() ? 1 : 0;
    }
    case LB_GETSELCOUNT: {
      if (!list || !(window->style & LBS_EXTENDEDSEL)) return LB_ERR;
      int n = 0;
      for (int i = 0; i < list->count(); ++i) n += list->item(i)->isSelected() ? 1 : 0;
      return n;
    }
    case LB_GETSELITEMS: {
      if (!list || !(window->style & LBS_EXTENDEDSEL)) return LB_ERR;
      int* out = reinterpret_cast<int*>(lParam);
      const int room = static_cast<int>(wParam);
      int n = 0;
      for (int i = 0; i < list->count() && n < room; ++i) {
        if (list->item(i)->isSelected() && out != nullptr) out[n++] = i;
      }
      return n;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
      break;
  }
  if (CommonMessage(window, message, wParam, lParam, &result)) return result;
  return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace korv::controls

namespace korv {

std::vector<ListLineField> ListLineFields(HWND window, int index) {
  std::vector<ListLineField> fields;
  QListWidget* list = IsLive(window) && window->control ? controls::ListOf(window) : nullptr;
  QListWidgetItem* item = list && index >= 0 ? list->item(index) : nullptr;
  if (!item) return fields;
  const QRect row = list->visualItemRect(item).translated(list->viewport()->pos());
  const QString text = item->text();
  const QFontMetrics metrics(list->font());
  auto add = [&](const QString& field, int left, int width) {
    fields.push_back({FromQt(field), {left, row.top(), left + width, row.bottom() + 1}});
  };
  if (!text.contains('\t')) {
    // The toolkit's own item drawing keeps its focus frame's margin and one
    // pixel before the text.
    add(text, row.left() + list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1,
        metrics.horizontalAdvance(text));
    return fields;
  }
  const int origin = row.left() + controls::kTabbedTextIndent;
  for (const auto& field : controls::LayOutTabbedLine(window, text, metrics)) {
    add(field.text, origin + field.left, field.width);
  }
  return fields;
}

RECT ListLinesArea(HWND window) {
  QListWidget* list = IsLive(window) && window->control ? controls::ListOf(window) : nullptr;
  if (!list) return {};
  const QRect area = list->viewport()->geometry();
  return {area.left(), area.top(), area.right() + 1, area.bottom() + 1};
}

}  // namespace korv
