// The built-in control classes: STATIC, BUTTON, EDIT, LISTBOX and
// COMBOBOX. Each is a toolkit widget inside the window's client area; the
// class procedure answers the messages and hands input on to the widget.
#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QStyledItemDelegate>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/text/ansi_case.h"
#include "platform/win/controls_internal.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"

namespace korv {

namespace {

struct ControlState : WindowExtension {
  int programmatic = 0;  // >0 while the layer itself changes the widget
};

// Marks the widget changes made in its scope as the layer's own, so the
// signals they raise send no notification to the parent; the mark goes
// however the scope is left.
class ProgrammaticChange {
 public:
  explicit ProgrammaticChange(ControlState* state) : state_(state) {
    if (state_) ++state_->programmatic;
  }
  ~ProgrammaticChange() {
    if (state_) --state_->programmatic;
  }
  ProgrammaticChange(const ProgrammaticChange&) = delete;
  ProgrammaticChange& operator=(const ProgrammaticChange&) = delete;

 private:
  ControlState* state_;
};

struct StaticState : ControlState {
  HICON icon = nullptr;
  ~StaticState() override { DestroyIcon(icon); }
};

struct ButtonState : ControlState {
  int kind = BS_PUSHBUTTON;
  int check = BST_UNCHECKED;  // as last set: the toolkit flips check boxes before we hear of a click
  bool spaceDown = false;
};

struct EditState : ControlState {
  bool multiLine = false;
};

struct ListState : ControlState {
  std::vector<int> tabStops;
  // The first line the program asked for, and the scroll bar's position
  // just after (-1: none asked). Read back as long as the list has not
  // scrolled since: a list not yet laid out on screen (offscreen, or
  // before its dialog shows) may not have scrolled at all.
  int topIndex = 0;
  int positionAtSet = -1;
};

struct ComboState : ControlState {};

// Sorted lists order their texts as the system's string comparison does:
// letters without regard to case, and punctuation before digits before
// letters ("[..]" and "[-c-]" come before file names).
int SortRank(unsigned char c) {
  if (c >= 128) return 3;
  if (std::isalpha(c)) return 2;
  if (std::isdigit(c)) return 1;
  return 0;
}

int CompareListTexts(const std::string& a, const std::string& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(UpperAnsiChar(a[i]));
    auto y = static_cast<unsigned char>(UpperAnsiChar(b[i]));
    if (x == y) continue;
    int rx = SortRank(x), ry = SortRank(y);
    if (rx != ry) return rx < ry ? -1 : 1;
    return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && CompareListTexts(text.substr(0, prefix.size()), prefix) == 0;
}

// Copies a Windows-1252 text into a caller's buffer of `size` bytes.
LRESULT CopyOut(const std::string& text, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return 0;
  std::size_t length = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return static_cast<LRESULT>(length);
}

// Shows "&File" as the toolkit would (it uses '&' the same way), and a
// label's "&&" as one '&'.
QString LabelText(const std::string& text, bool noPrefix) {
  if (noPrefix) return ToQt(text);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return ToQt(out);
}

template <typename T>
T* StateOf(HWND window) {
  return IsLive(window) ? dynamic_cast<T*>(window->controlState.get()) : nullptr;
}

void Attach(HWND window, QWidget* control, std::unique_ptr<ControlState> state) {
  // The control paints itself; around it (a label's or check box's
  // background) the parent shows through.
  window->widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
  window->control = control;
  // Disabled texts in the system's grey: the toolkit's own disabled colour
  // is nearly the dialog face, so greyed labels would vanish.
  QPalette palette = control->palette();
  const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, QColor(GetRValue(grey), GetGValue(grey), GetBValue(grey)));
  }
  control->setPalette(palette);
  control->setGeometry(window->widget->rect());
  control->setMouseTracking(true);
  control->show();
  window->controlState = std::move(state);
}

// Messages every built-in control answers the same way.
bool CommonMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_ENABLE:
      if (window->control) window->control->setEnabled(wParam != 0);
      *result = 0;
      return true;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        if (GetFocus() != window && IsWindowEnabled(window)) {
          SetFocus(window);
          // The field that had the focus refused to let it go: the click
          // does nothing here.
          if (IsLive(window) && GetFocus() != window) {
            *result = 0;
            return true;
          }
        }
      }
      if (IsLive(window)) ReplayMouse(window, message, wParam, lParam);
      *result = 0;
      return true;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      ReplayKey(window, message, wParam, lParam);
      *result = 0;
      return true;
    default:
      return false;
  }
}

// STATIC ----------------------------------------------------------------

void ShowStatic(HWND window) {
  auto* label = qobject_cast<QLabel*>(window->control.data());
  auto* state = StateOf<StaticState>(window);
  if (!label || !state) return;
  std::uint32_t type = window->style & SS_TYPEMASK;
  if (type == SS_ICON) {
    if (state->icon) label->setPixmap(QPixmap::fromImage(IconImage(state->icon)));
    return;
  }
  if (type == SS_BLACKRECT || type == SS_BLACKFRAME) return;
  label->setText(LabelText(window->text, window->style & SS_NOPREFIX));
}

LRESULT StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      auto* label = new QLabel(window->widget);
      auto state = std::make_unique<StaticState>();
      std::uint32_t type = window->style & SS_TYPEMASK;
      if (type == SS_CENTER) label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
      if (type == SS_RIGHT) label->setAlignment(Qt::AlignRight | Qt::AlignTop);
      if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) label->setWordWrap(true);
      if (type == SS_BLACKRECT) label->setStyleSheet("background: black");
      if (type == SS_BLACKFRAME) label->setFrameStyle(QFrame::Box | QFrame::Plain);
      if (window->style & SS_SUNKEN) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      if (type == SS_ICON) {
        state->icon = LoadIcon(window->instance, window->text.c_str());
        if (state->icon) {
          QImage image = IconImage(state->icon);
          // An icon static takes the icon's size.
          window->rect.right = window->rect.left + image.width();
          window->rect.bottom = window->rect.top + image.height();
          window->widget->setGeometry(window->rect.left, window->rect.top, image.width(), image.height());
        }
      }
      Attach(window, label, std::move(state));
      ShowStatic(window);
      return 1;
    }
    case WM_SETTEXT:
      DefWindowProc(window, message, wParam, lParam);
      if ((window->style & SS_TYPEMASK) == SS_ICON) {
        if (auto* state = StateOf<StaticState>(window)) {
          DestroyIcon(state->icon);
          state->icon = LoadIcon(window->instance, window->text.c_str());
        }
      }
      ShowStatic(window);
      return 1;
    case STM_SETICON: {
      auto* state = StateOf<StaticState>(window);
      if (!state) return 0;
      HICON old = state->icon;
      state->icon = reinterpret_cast<HICON>(wParam);
      ShowStatic(window);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON: {
      auto* state = StateOf<StaticState>(window);
      return state ? reinterpret_cast<LRESULT>(state->icon) : 0;
    }
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_ENABLE:
      if (window->control) window->control->setEnabled(wParam != 0);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

// BUTTON ----------------------------------------------------------------

void SetButtonCheck(HWND window, int check) {
  auto* button = qobject_cast<QAbstractButton*>(window->control.data());
  auto* state = StateOf<ButtonState>(window);
  if (!button || !state) return;
  state->check = check;
  ProgrammaticChange change(state);
  if (auto* box = qobject_cast<QCheckBox*>(button)) {
    box->setCheckState(check == BST_CHECKED ? Qt::Checked : check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                                                         : Qt::Unchecked);
  } else {
    button->setChecked(check == BST_CHECKED);
  }
}

int GetButtonCheck(HWND window) {
  auto* button = qobject_cast<QAbstractButton*>(window->control.data());
  if (!button) return BST_UNCHECKED;
  if (auto* box = qobject_cast<QCheckBox*>(button)) {
    switch (box->checkState()) {
      case Qt::Checked:
        return BST_CHECKED;
      case Qt::PartiallyChecked:
        return BST_INDETERMINATE;
      default:
        return BST_UNCHECKED;
    }
  }
  return button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

// The radio buttons of the group `window` is in: from the control that
// starts the group up to the next one that starts a group.
std::vector<HWND> RadioGroup(HWND window) {
  std::vector<HWND> group;
  HWND parent = window->parent;
  if (!IsLive(parent)) return group;
  const auto& siblings = parent->children;
  auto self = std::find(siblings.begin(), siblings.end(), window);
  if (self == siblings.end()) return group;
  auto first = self;
  while (first != siblings.begin() && !((*first)->style & WS_GROUP)) --first;
  for (auto it = first; it != siblings.end(); ++it) {
    if (it != first && ((*it)->style & WS_GROUP)) break;
    int kind = ButtonKind(*it);
    if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) group.push_back(*it);
  }
  return group;
}

void AfterUserClick(HWND window, int previousCheck) {
  auto* state = StateOf<ButtonState>(window);
  if (!state) return;
  switch (state->kind) {
    case BS_AUTOCHECKBOX:
      SetButtonCheck(window, previousCheck == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
      break;
    case BS_AUTO3STATE:
      SetButtonCheck(window, (previousCheck + 1) % 3);
      break;
    case BS_AUTORADIOBUTTON:
      for (HWND other : RadioGroup(window)) {
        if (other != window) SetButtonCheck(other, BST_UNCHECKED);
      }
      SetButtonCheck(window, BST_CHECKED);
      break;
    case BS_CHECKBOX:
    case BS_3STATE:
    case BS_RADIOBUTTON:
      // The program decides the new state itself.
      SetButtonCheck(window, previousCheck);
      break;
    default:
      break;
  }
  NotifyParent(window, BN_CLICKED);
}

LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  switch (message) {
    case WM_NCCREATE: {
      auto state = std::make_unique<ButtonState>();
      state->kind = static_cast<int>(window->style & BS_TYPEMASK);
      QWidget* widget = nullptr;
      QString text = ToQt(window->text);
      switch (state->kind) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE: {
          auto* box = new QCheckBox(text, window->widget);
          box->setTristate(state->kind == BS_3STATE || state->kind == BS_AUTO3STATE);
          widget = box;
          break;
        }
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: {
          auto* radio = new QRadioButton(text, window->widget);
          radio->setAutoExclusive(false);
          widget = radio;
          break;
        }
        case BS_GROUPBOX:
          widget = new QGroupBox(LabelText(window->text, false), window->widget);
          widget->setAttribute(Qt::WA_TransparentForMouseEvents);
          break;
        default: {
          auto* push = new QPushButton(text, window->widget);
          push->setDefault(state->kind == BS_DEFPUSHBUTTON);
          push->setAutoDefault(false);
          widget = push;
          break;
        }
      }
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QObject::connect(button, &QAbstractButton::clicked, button, [window, button] {
          auto* s = StateOf<ButtonState>(window);
          if (!s || s->programmatic) return;
          // The toolkit has already flipped a check box; the button's own
          // rule decides from the state before the click.
          (void)button;
          AfterUserClick(window, s->check);
        });
      }
      Attach(window, widget, std::move(state));
      return 1;
    }
    case WM_SETTEXT: {
      DefWindowProc(window, message, wParam, lParam);
      if (auto* group = qobject_cast<QGroupBox*>(window->control.data())) {
        group->setTitle(LabelText(window->text, false));
      } else if (auto* button = qobject_cast<QAbstractButton*>(window->control.data())) {
        button->setText(ToQt(window->text));
      }
      return 1;
    }
    case BM_GETCHECK:
      return GetButtonCheck(window);
    case BM_SETCHECK:
      SetButtonCheck(window, static_cast<int>(wParam));
      return 0;
    case BM_GETSTATE:
      return GetButtonCheck(window) | (GetFocus() == window ? 0x8 : 0);
    case BM_SETSTYLE: {
      auto* state = StateOf<ButtonState>(window);
      window->style = (window->style & ~BS_TYPEMASK) | (static_cast<std::uint32_t>(wParam) & BS_TYPEMASK);
      if (state) state->kind = static_cast<int>(wParam & BS_TYPEMASK);
      if (auto* push = qobject_cast<QPushButton*>(window->control.data())) {
        push->setDefault((wParam & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
      }
      return 0;
    }
    case BM_CLICK:
      ClickButton(window);
      return 0;
    case WM_GETDLGCODE: {
      auto* state = StateOf<ButtonState>(window);
      int kind = state ? state->kind : BS_PUSHBUTTON;
      if (kind == BS_GROUPBOX) return DLGC_STATIC;
      if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (kind == BS_PUSHBUTTON || kind == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      return DLGC_BUTTON;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) {
        if (auto* state = StateOf<ButtonState>(window)) state->spaceDown = true;
        return 0;
      }
      break;
    case WM_KEYUP:
      if (wParam == VK_SPACE) {
        auto* state = StateOf<ButtonState>(window);
        if (state && state->spaceDown) {
          state->spaceDown = false;
          ClickButton(window);
        }
        return 0;
      }
      break;
    case WM_CHAR:
      return 0;
    default:
      break;
  }
  if (CommonMessage(window, message, wParam, lParam, &result)) return result;
  return DefWindowProc(window, message, wParam, lParam);
}

// EDIT ------------------------------------------------------------------

QString EditText(HWND window) {
  if (auto* line = qobject_cast<QLineEdit*>(window->control.data())) return line->text();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(window->control.data())) {
    QString text = plain->toPlainText();
    text.replace("\n", "\r\n");
    return text;
  }
  return {};
}

void SetEditText(HWND window, const std::string& cp1252) {
  if (auto* line = qobject_cast<QLineEdit*>(window->control.data())) {
    line->setText(ToQt(cp1252));
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(window->control.data())) {
    QString text = ToQt(cp1252);
    text.replace("\r\n", "\n");
    plain->setPlainText(text);
  }
}

void SetEditSelection(HWND window, int start, int end) {
  if (auto* line = qobject_cast<QLineEdit*>(window->control.data())) {
    int length = static_cast<int>(line->text().size());
    if (start < 0) {
      line->deselect();
      return;
    }
    if (end < 0 || end > length) end = length;
    start = std::min(start, length);
    if (start == end) {
      line->setCursorPosition(start);
    } else {
      line->setSelection(start, end - start);
    }
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(window->control.data())) {
    QTextCursor cursor = plain->textCursor();
    int length = static_cast<int>(plain->toPlainText().size());
    if (start < 0) {
      cursor.clearSelection();
    } else {
      if (end < 0 || end > length) end = length;
      cursor.setPosition(std::min(start, length));
      cursor.setPosition(end, QTextCursor::KeepAnchor);
    }
    plain->setTextCursor(cursor);
  }
}

void GetEditSelection(HWND window, int* start, int* end) {
  *start = *end = 0;
  if (auto* line = qobject_cast<QLineEdit*>(window->control.data())) {
    if (line->hasSelectedText()) {
      *start = line->selectionStart();
      *end = line->selectionEnd();
    } else {
      *start = *end = line->cursorPosition();
    }
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(window->control.data())) {
    QTextCursor cursor = plain->textCursor();
    *start = cursor.selectionStart();
    *end = cursor.selectionEnd();
  }
}

LRESULT EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  switch (message) {
    case WM_NCCREATE:
    case WM_CREATE: {
      // A superclass may pass either creation message on; the first makes
      // the control, and WM_CREATE answers 0 (go on).
      if (window->control) return message == WM_CREATE ? 0 : 1;
      auto state = std::make_unique<EditState>();
      state->multiLine = window->style & ES_MULTILINE;
      QWidget* widget;
      if (state->multiLine) {
        auto* plain = new QPlainTextEdit(window->widget);
        plain->setReadOnly(window->style & ES_READONLY);
        QObject::connect(plain, &QPlainTextEdit::textChanged, plain, [window] {
          auto* s = StateOf<EditState>(window);
          if (s && window->created) NotifyParent(window, EN_CHANGE);
        });
        widget = plain;
      } else {
        auto* line = new QLineEdit(window->widget);
        line->setReadOnly(window->style & ES_READONLY);
        line->setMaxLength(32767);
        if (window->style & ES_PASSWORD) line->setEchoMode(QLineEdit::Password);
        if (window->style & ES_CENTER) line->setAlignment(Qt::AlignHCenter);
        if (window->style & ES_RIGHT) line->setAlignment(Qt::AlignRight);
        line->setFrame(window->style & WS_BORDER);
        QObject::connect(line, &QLineEdit::textChanged, line, [window] {
          auto* s = StateOf<EditState>(window);
          if (s && window->created) NotifyParent(window, EN_CHANGE);
        });
        widget = line;
      }
      Attach(window, widget, std::move(state));
      SetEditText(window, window->text);
      return message == WM_CREATE ? 0 : 1;
    }
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      SetEditText(window, text ? text : "");
      return 1;
    }
    case WM_GETTEXT:
      return CopyOut(FromQt(EditText(window)), reinterpret_cast<char*>(lParam), static_cast<std::size_t>(wParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(FromQt(EditText(window)).size());
    case EM_SETSEL:
      SetEditSelection(window, static_cast<int>(static_cast<std::intptr_t>(wParam)), static_cast<int>(lParam));
      return 0;
    case EM_GETSEL: {
      int start = 0, end = 0;
      GetEditSelection(window, &start, &end);
      if (wParam) *reinterpret_cast<std::uint32_t*>(wParam) = static_cast<std::uint32_t>(start);
      if (lParam) *reinterpret_cast<std::uint32_t*>(lParam) = static_cast<std::uint32_t>(end);
      return MAKELPARAM(static_cast<unsigned>(start), static_cast<unsigned>(end));
    }
    case EM_LIMITTEXT:
      if (auto* line = qobject_cast<QLineEdit*>(window->control.data())) {
        line->setMaxLength(wParam == 0 ? 32767 : static_cast<int>(wParam));
      }
      return 0;
    case EM_REPLACESEL: {
      const char* text = reinterpret_cast<const char*>(lParam);
      QString q = ToQt(text ? text : "");
      if (auto* line = qobject_cast<QLineEdit*>(window->control.data())) {
        line->insert(q);
      } else if (auto* plain = qobject_cast<QPlainTextEdit*>(window->control.data())) {
        plain->insertPlainText(q);
      }
      return 0;
    }
    case EM_SCROLLCARET:
      if (auto* plain = qobject_cast<QPlainTextEdit*>(window->control.data())) plain->ensureCursorVisible();
      return 1;
    case EM_SETREADONLY:
      if (auto* line = qobject_cast<QLineEdit*>(window->control.data())) line->setReadOnly(wParam != 0);
      if (auto* plain = qobject_cast<QPlainTextEdit*>(window->control.data())) plain->setReadOnly(wParam != 0);
      return 1;
    case EM_GETLINECOUNT:
      if (auto* plain = qobject_cast<QPlainTextEdit*>(window->control.data())) return plain->blockCount();
      return 1;
    case EM_GETMODIFY:
      if (auto* line = qobject_cast<QLineEdit*>(window->control.data())) return line->isModified();
      return 0;
    case EM_SETMODIFY:
      if (auto* line = qobject_cast<QLineEdit*>(window->control.data())) line->setModified(wParam != 0);
      return 0;
    case WM_GETDLGCODE: {
      auto* state = StateOf<EditState>(window);
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (state && state->multiLine) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETFOCUS:
      NotifyParent(window, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      if (IsLive(window)) NotifyParent(window, EN_KILLFOCUS);
      return 0;
    default:
      break;
  }
  if (CommonMessage(window, message, wParam, lParam, &result)) return result;
  return DefWindowProc(window, message, wParam, lParam);
}

// LISTBOX ---------------------------------------------------------------

constexpr int kTextRole = Qt::UserRole;
constexpr int kDataRole = Qt::UserRole + 1;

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

// Draws a list's texts with their tabs at the list's tab stops (dialog
// units; every 32 when none were set), as list boxes with tab stops do.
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
    int x = option.rect.left() + 2;
    int tab = 0;
    const QStringList parts = text.split('\t');
    for (int i = 0; i < parts.size(); ++i) {
      if (i > 0) x = option.rect.left() + 2 + StopPixels(tab++, x - option.rect.left() - 2);
      painter->drawText(QRect(x, option.rect.top(), option.rect.right() - x, option.rect.height()),
                        Qt::AlignLeft | Qt::AlignVCenter, parts[i]);
      x += option.fontMetrics.horizontalAdvance(parts[i]);
    }
    painter->restore();
  }

 private:
  // The pixel position of the next stop after `used` pixels.
  int StopPixels(int index, int used) const {
    auto* state = StateOf<ListState>(window_);
    RECT unit{0, 0, 4, 8};
    HWND dialog = IsLive(window_) ? window_->parent : nullptr;
    int baseX = (dialog && MapDialogRect(dialog, &unit)) ? unit.right : 6;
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
  HWND window_;
};


int InsertListItem(QListWidget* list, int index, const std::string& text, bool sorted) {
  if (sorted) {
    index = 0;
    while (index < list->count() && CompareListTexts(ItemText(list->item(index)), text) <= 0) ++index;
  } else if (index < 0 || index > list->count()) {
    index = list->count();
  }
  auto* item = new QListWidgetItem(ShownText(text));
  item->setData(kTextRole, QString::fromStdString(text));
  list->insertItem(index, item);
  return index;
}

// Prefix (or exact) search after `start`, wrapping round, without regard to case.
int FindItem(int count, int start, const std::function<std::string(int)>& textAt, const std::string& wanted,
             bool exact) {
  if (count <= 0) return -1;
  int first = (start < 0 || start >= count) ? 0 : start + 1;
  for (int n = 0; n < count; ++n) {
    int i = (first + n) % count;
    std::string text = textAt(i);
    if (exact ? CompareListTexts(text, wanted) == 0 : StartsWithNoCase(text, wanted)) return i;
  }
  return -1;
}

// Copies an item's text with its NUL into the caller's buffer, which must
// hold the text's length + 1 bytes; gives the length, or `error` when there
// is no buffer.
LRESULT CopyItemText(const std::string& text, LPARAM lParam, LRESULT error) {
  char* buffer = reinterpret_cast<char*>(lParam);
  if (!buffer) return error;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<LRESULT>(text.size());
}

LRESULT ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  QListWidget* list = window->control ? ListOf(window) : nullptr;
  auto* state = StateOf<ListState>(window);
  switch (message) {
    case WM_NCCREATE: {
      auto* widget = new ListWidget(window, window->widget);
      widget->setSelectionMode(QAbstractItemView::SingleSelection);
      widget->setItemDelegate(new TabStopDelegate(window, widget));
      widget->setHorizontalScrollBarPolicy((window->style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
      widget->setVerticalScrollBarPolicy((window->style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
      auto newState = std::make_unique<ListState>();
      QObject::connect(widget, &QListWidget::currentRowChanged, widget, [window](int) {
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
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
      break;
  }
  if (CommonMessage(window, message, wParam, lParam, &result)) return result;
  return DefWindowProc(window, message, wParam, lParam);
}

// COMBOBOX --------------------------------------------------------------

QComboBox* ComboOf(HWND window) { return qobject_cast<QComboBox*>(window->control.data()); }

std::string ComboText(QComboBox* combo, int index) {
  return combo->itemData(index, kTextRole).toString().toStdString();
}

LRESULT ComboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  QComboBox* combo = window->control ? ComboOf(window) : nullptr;
  auto* state = StateOf<ComboState>(window);
  switch (message) {
    case WM_NCCREATE: {
      auto* widget = new QComboBox(window->widget);
      std::uint32_t kind = window->style & 0x3;
      widget->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
      widget->setInsertPolicy(QComboBox::NoInsert);
      QObject::connect(widget, &QComboBox::activated, widget, [window](int) {
        auto* s = StateOf<ComboState>(window);
        if (s && !s->programmatic) NotifyParent(window, CBN_SELCHANGE);
      });
      if (widget->isEditable()) {
        QObject::connect(widget->lineEdit(), &QLineEdit::textEdited, widget, [window](const QString&) {
          auto* s = StateOf<ComboState>(window);
          if (s && !s->programmatic) NotifyParent(window, CBN_EDITCHANGE);
        });
      }
      Attach(window, widget, std::make_unique<ComboState>());
      // The template's height includes the dropped list; the window is one
      // line high.
      window->rect.bottom = window->rect.top + 22;
      window->widget->setGeometry(window->rect.left, window->rect.top, window->rect.right - window->rect.left, 22);
      return 1;
    }
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      if (!combo || !state) return CB_ERR;
      const char* text = reinterpret_cast<const char*>(lParam);
      std::string bytes = text ? text : "";
      int index = message == CB_ADDSTRING ? combo->count() : static_cast<int>(static_cast<std::intptr_t>(wParam));
      if (message == CB_ADDSTRING && (window->style & CBS_SORT)) {
        index = 0;
        while (index < combo->count() && CompareListTexts(ComboText(combo, index), bytes) <= 0) ++index;
      }
      if (index < 0 || index > combo->count()) index = combo->count();
      ProgrammaticChange change(state);
      int current = combo->currentIndex();
      combo->insertItem(index, ToQt(bytes));
      combo->setItemData(index, QString::fromStdString(bytes), kTextRole);
      // Adding never selects: the selection stays where it was.
      combo->setCurrentIndex(current >= index && current >= 0 ? current + 1 : current);
      return index;
    }
    case CB_DELETESTRING:
      if (!combo || !state || static_cast<int>(wParam) >= combo->count()) return CB_ERR;
      {
        ProgrammaticChange change(state);
        combo->removeItem(static_cast<int>(wParam));
      }
      return combo->count();
    case CB_RESETCONTENT:
      if (combo && state) {
        ProgrammaticChange change(state);
        combo->clear();
        if (combo->isEditable()) combo->setEditText(QString());
      }
      return 0;
    case CB_GETCOUNT:
      return combo ? combo->count() : CB_ERR;
    case CB_SETCURSEL: {
      if (!combo || !state) return CB_ERR;
      int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
      ProgrammaticChange change(state);
      bool valid = index >= 0 && index < combo->count();
      combo->setCurrentIndex(valid ? index : -1);
      return valid ? index : CB_ERR;
    }
    case CB_GETCURSEL:
      return combo && combo->currentIndex() >= 0 ? combo->currentIndex() : CB_ERR;
    case CB_GETLBTEXT: {
      if (!combo || static_cast<int>(wParam) >= combo->count()) return CB_ERR;
      return CopyItemText(ComboText(combo, static_cast<int>(wParam)), lParam, CB_ERR);
    }
    case CB_GETLBTEXTLEN:
      if (!combo || static_cast<int>(wParam) >= combo->count()) return CB_ERR;
      return static_cast<LRESULT>(ComboText(combo, static_cast<int>(wParam)).size());
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
      if (!combo) return CB_ERR;
      const char* wanted = reinterpret_cast<const char*>(lParam);
      int found = FindItem(combo->count(), static_cast<int>(static_cast<std::intptr_t>(wParam)),
                           [combo](int i) { return ComboText(combo, i); }, wanted ? wanted : "",
                           message == CB_FINDSTRINGEXACT);
      if (found < 0) return CB_ERR;
      if (message == CB_SELECTSTRING) ComboProc(window, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
      return found;
    }
    case CB_SETITEMDATA:
      if (!combo || static_cast<int>(wParam) >= combo->count()) return CB_ERR;
      combo->setItemData(static_cast<int>(wParam), QVariant::fromValue<qlonglong>(lParam), kDataRole);
      return 0;
    case CB_GETITEMDATA:
      if (!combo || static_cast<int>(wParam) >= combo->count()) return CB_ERR;
      return static_cast<LRESULT>(combo->itemData(static_cast<int>(wParam), kDataRole).toLongLong());
    case CB_LIMITTEXT:
      if (combo && combo->lineEdit()) combo->lineEdit()->setMaxLength(wParam == 0 ? 32767 : static_cast<int>(wParam));
      return 1;
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      if (combo && combo->isEditable() && state) {
        ProgrammaticChange change(state);
        combo->setEditText(ToQt(text ? text : ""));
        return 1;
      }
      return CB_ERR;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      std::string text;
      if (combo) {
        if (combo->isEditable()) {
          text = FromQt(combo->currentText());
        } else if (combo->currentIndex() >= 0) {
          text = ComboText(combo, combo->currentIndex());
        }
      }
      if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
      return CopyOut(text, reinterpret_cast<char*>(lParam), static_cast<std::size_t>(wParam));
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
      break;
  }
  if (CommonMessage(window, message, wParam, lParam, &result)) return result;
  return DefWindowProc(window, message, wParam, lParam);
}

// SCROLLBAR -------------------------------------------------------------

struct ScrollState : ControlState {
  int position = 0;  // the program's: arrows only report, the program moves the thumb
};

unsigned ScrollCode(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
      return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
      return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
      return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
      return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
      return SB_BOTTOM;
    default:
      return SB_THUMBTRACK;
  }
}

void NotifyScroll(HWND window, unsigned code, int position) {
  if (!IsLive(window) || !IsLive(window->parent)) return;
  UINT message = (window->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  SendMessage(window->parent, message, MAKEWPARAM(code, static_cast<unsigned>(position)),
              reinterpret_cast<LPARAM>(window));
}

LRESULT ScrollProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  auto* bar = window->control ? qobject_cast<QScrollBar*>(window->control.data()) : nullptr;
  auto* state = StateOf<ScrollState>(window);
  switch (message) {
    case WM_NCCREATE: {
      auto* widget = new QScrollBar((window->style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, window->widget);
      widget->setRange(0, 100);
      QObject::connect(widget, &QAbstractSlider::actionTriggered, widget, [window, widget](int action) {
        auto* s = StateOf<ScrollState>(window);
        if (!s || s->programmatic) return;
        unsigned code = ScrollCode(action);
        NotifyScroll(window, code, code == SB_THUMBTRACK ? widget->sliderPosition() : s->position);
        if (!IsLive(window)) return;
        if (code != SB_THUMBTRACK) {
          widget->setSliderPosition(s->position);
          NotifyScroll(window, SB_ENDSCROLL, 0);
        }
      });
      QObject::connect(widget, &QAbstractSlider::sliderReleased, widget, [window, widget] {
        auto* s = StateOf<ScrollState>(window);
        if (!s) return;
        NotifyScroll(window, SB_THUMBPOSITION, widget->sliderPosition());
        if (IsLive(window)) NotifyScroll(window, SB_ENDSCROLL, 0);
      });
      Attach(window, widget, std::make_unique<ScrollState>());
      return 1;
    }
    case SBM_SETPOS: {
      if (!bar || !state) return 0;
      int old = state->position;
      state->position = std::clamp(static_cast<int>(static_cast<std::intptr_t>(wParam)), bar->minimum(), bar->maximum());
      ProgrammaticChange change(state);
      bar->setValue(state->position);
      return old;
    }
    case SBM_GETPOS:
      return state ? state->position : 0;
    case SBM_SETRANGE:
      if (!bar || !state) return 0;
      {
        ProgrammaticChange change(state);
        bar->setRange(static_cast<int>(static_cast<std::intptr_t>(wParam)), static_cast<int>(lParam));
        state->position = std::clamp(state->position, bar->minimum(), bar->maximum());
        bar->setValue(state->position);
      }
      return 1;
    case SBM_GETRANGE:
      if (bar) {
        if (wParam) *reinterpret_cast<int*>(wParam) = bar->minimum();
        if (lParam) *reinterpret_cast<int*>(lParam) = bar->maximum();
      }
      return 0;
    default:
      break;
  }
  if (CommonMessage(window, message, wParam, lParam, &result)) return result;
  return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

void NotifyParent(HWND control, unsigned code) {
  if (!IsLive(control) || !IsLive(control->parent)) return;
  SendMessage(control->parent, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(control->id), code),
              reinterpret_cast<LPARAM>(control));
}

int ButtonKind(HWND window) {
  auto* state = StateOf<ButtonState>(window);
  return state ? state->kind : -1;
}

bool IsEditControl(HWND window) { return StateOf<EditState>(window) != nullptr; }

void ClickButton(HWND button) {
  if (!IsLive(button) || !IsWindowEnabled(button)) return;
  auto* state = StateOf<ButtonState>(button);
  AfterUserClick(button, state ? state->check : BST_UNCHECKED);
}

void RegisterSystemClasses() {
  struct SystemClass {
    const char* name;
    WNDPROC proc;
  } classes[] = {
      {"STATIC", StaticProc}, {"BUTTON", ButtonProc}, {"EDIT", EditProc}, {"LISTBOX", ListProc},
      {"COMBOBOX", ComboProc}, {"SCROLLBAR", ScrollProc},
  };
  for (const SystemClass& c : classes) {
    WNDCLASS wc;
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = c.proc;
    wc.hCursor = LoadCursor(nullptr, c.proc == EditProc ? IDC_IBEAM : IDC_ARROW);
    wc.cbWndExtra = 0;
    wc.lpszClassName = c.name;
    RegisterClass(wc);
  }
  RegisterDialogClass();
}

}  // namespace korv
