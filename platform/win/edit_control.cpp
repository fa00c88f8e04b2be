// The EDIT class: one-line and multi-line text fields.
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>

#include "platform/win/controls_internal.h"

namespace korv::controls {
namespace {

// Backs the EDIT window class with a Qt widget: a QPlainTextEdit for multi-line fields, a
// QLineEdit for the rest. EditProc makes the widget on the first creation message and attaches it
// to the window together with an EditState. Later messages reach the widget through
// window->control, and the helpers cast it to find out which of the two kinds they hold. Text
// crosses between the program's byte strings and Qt's strings on each get and set, with line
// breaks rewritten for the multi-line kind. Changes and focus moves travel the other way, as EN_
// notifications to the parent.
struct EditState : ControlState {
  bool multiLine = false;
};

// Gives an empty string when the window has neither kind of widget.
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
    // The caret goes before the first character, so the text shows from
    // its start (the toolkit would put it after the last and show the end).
    line->setCursorPosition(0);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(window->control.data())) {
    // Undoes the replacement in EditText: "a\r\nb" is stored as the three characters a, \n, b and
    // read back as four.
    QString text = ToQt(cp1252);
    text.replace("\r\n", "\n");
    plain->setPlainText(text);
  }
}

// A negative start drops the selection and leaves the caret where it is; a negative or too large
// end means the end of the text. In a text of 5 characters, 0 and -1 select all 5, while 9 and -1
// both become 5 and only place the caret.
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
      // The length may be negative: start 4 and end 1 give -3, and Qt then selects backwards from
      // 4.
      line->setSelection(start, end - start);
    }
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(window->control.data())) {
    QTextCursor cursor = plain->textCursor();
    int length = static_cast<int>(plain->toPlainText().size());
    if (start < 0) {
      cursor.clearSelection();
    } else {
      if (end < 0 || end > length) end = length;
      // The first call moves anchor and caret together, the second moves the caret alone, so the
      // caret ends up at end.
      cursor.setPosition(std::min(start, length));
      cursor.setPosition(end, QTextCursor::KeepAnchor);
    }
    // textCursor() handed out a copy; the field shows the change only once it is set back.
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
    // A cursor without a selection reports its position for both ends, so no separate case is
    // needed here.
    QTextCursor cursor = plain->textCursor();
    *start = cursor.selectionStart();
    *end = cursor.selectionEnd();
  }
}

}  // namespace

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
        // The widget is also the connection's context, so the connection ends with it. Filling in
        // the initial text can fire this signal too; the parent hears of a change only once the
        // state is attached and window->created is set.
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
        // With both alignment styles set, this later call wins.
        if (window->style & ES_RIGHT) line->setAlignment(Qt::AlignRight);
        line->setFrame(window->style & WS_BORDER);
        QObject::connect(line, &QLineEdit::textChanged, line, [window] {
          auto* s = StateOf<EditState>(window);
          if (s && window->created) NotifyParent(window, EN_CHANGE);
        });
        widget = line;
      }
      // SetEditText finds the widget through window->control, which nothing above sets, so
      // attaching must come first. The state is moved from here on.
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
      // Counts the converted text, as WM_GETTEXT copies it: "a\nb" in a multi-line field gives 4.
      return static_cast<LRESULT>(FromQt(EditText(window)).size());
    case EM_SETSEL:
      // The casts keep a -1 in either parameter negative, which SetEditSelection relies on.
      SetEditSelection(window, static_cast<int>(static_cast<std::intptr_t>(wParam)), static_cast<int>(lParam));
      return 0;
    case EM_GETSEL: {
      int start = 0, end = 0;
      GetEditSelection(window, &start, &end);
      if (wParam) *reinterpret_cast<std::uint32_t*>(wParam) = static_cast<std::uint32_t>(start);
      if (lParam) *reinterpret_cast<std::uint32_t*>(lParam) = static_cast<std::uint32_t>(end);
      // The packed answer has 16 bits for each end: 2 and 5 give 0x00050002. Larger positions come
      // back whole only through the optional pointers.
      return MAKELPARAM(static_cast<unsigned>(start), static_cast<unsigned>(end));
    }
    case EM_LIMITTEXT:
      if (auto* line = qobject_cast<QLineEdit*>(window->control.data())) {
        // 0 brings back the limit set at creation.
        line->setMaxLength(wParam == 0 ? 32767 : static_cast<int>(wParam));
      }
      return 0;
    case EM_REPLACESEL: {
      const char* text = reinterpret_cast<const char*>(lParam);
      QString q = ToQt(text ? text : "");
      if (auto* line = qobject_cast<QLineEdit*>(window->control.data())) {
        // Qt replaces the selected text, or inserts at the caret when nothing is selected.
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
      // An empty document still has one block, so the answer is at least 1, as for a one-line
      // field.
      if (auto* plain = qobject_cast<QPlainTextEdit*>(window->control.data())) return plain->blockCount();
      return 1;
    case EM_GETMODIFY:
      // Qt clears this flag in setText, so WM_SETTEXT also resets it.
      if (auto* line = qobject_cast<QLineEdit*>(window->control.data())) return line->isModified();
      return 0;
    case EM_SETMODIFY:
      if (auto* line = qobject_cast<QLineEdit*>(window->control.data())) line->setModified(wParam != 0);
      return 0;
    case WM_GETDLGCODE: {
      auto* state = StateOf<EditState>(window);
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // A multi-line field takes every key but Tab, which leaves it for the
      // dialog's next control as the system's own fields do: a field that
      // took Tab too would keep the keyboard in it for good.
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      // A null lParam names no key; tab is then false and a multi-line field asks for all keys.
      const bool tab = msg != nullptr && ((msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) ||
                                          (msg->message == WM_CHAR && msg->wParam == '\t'));
      if (state && state->multiLine && !tab) code |= DLGC_WANTALLKEYS;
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
  // Reached only by messages the switch did not answer; DefWindowProc gets those that
  // CommonMessage declines.
  if (CommonMessage(window, message, wParam, lParam, &result)) return result;
  return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace korv::controls

namespace korv {

using namespace controls;

// EditState is local to this source file and attached only by EditProc, so having one marks the
// window as an edit field.
bool IsEditControl(HWND window) { return StateOf<EditState>(window) != nullptr; }

}  // namespace korv
