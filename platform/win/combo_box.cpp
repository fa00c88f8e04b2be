// The COMBOBOX class: drop-down lists, with or without an edit field.
#include <QComboBox>
#include <QLineEdit>

#include "platform/text/ansi_case.h"
#include "platform/win/controls_internal.h"

namespace korv::controls {
namespace {

// Has no fields of its own, but the separate type lets StateOf<ComboState> tell a combo box from
// the other controls.
struct ComboState : ControlState {};

QComboBox* ComboOf(HWND window) { return qobject_cast<QComboBox*>(window->control.data()); }

// Reads the text stored with the item, not the one displayed; an index without an item gives an
// empty string.
std::string ComboText(QComboBox* combo, int index) {
  return combo->itemData(index, kTextRole).toString().toStdString();
}

}  // namespace

LRESULT ComboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  QComboBox* combo = window->control ? ComboOf(window) : nullptr;
  auto* state = StateOf<ComboState>(window);
  switch (message) {
    case WM_NCCREATE: {
      auto* widget = new QComboBox(window->widget);
      std::uint32_t kind = window->style & 0x3;
      widget->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
      // Otherwise Qt would add typed text to the list when Enter is pressed.
      widget->setInsertPolicy(QComboBox::NoInsert);
      // The activated signal comes from a choice by the user, even of the item already current,
      // and not from setCurrentIndex.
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
      // Gives the host widget the same size as the rectangle just changed, so that the two agree.
      window->widget->setGeometry(window->rect.left, window->rect.top, window->rect.right - window->rect.left, 22);
      return 1;
    }
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      if (!combo || !state) return CB_ERR;
      const char* text = reinterpret_cast<const char*>(lParam);
      std::string bytes = text ? text : "";
      int index = message == CB_ADDSTRING ? combo->count() : static_cast<int>(static_cast<std::intptr_t>(wParam));
      // CB_INSERTSTRING keeps the caller's place even in a sorted list. A sorted add stops at the
      // first item that comes after the new text, so an equal text goes behind those already
      // there: a second "pear" added to apple, pear, plum gets index 2.
      if (message == CB_ADDSTRING && (window->style & CBS_SORT)) {
        index = 0;
        while (index < combo->count() && CompareListOrder(ComboText(combo, index), bytes) <= 0) ++index;
      }
      // An index of -1 or past the end appends.
      if (index < 0 || index > combo->count()) index = combo->count();
      ProgrammaticChange change(state);
      // Read before the insertion, to be adjusted after it: with item 2 current, inserting at 1
      // makes it 3, inserting at 4 leaves it 2, and -1 (nothing chosen) stays -1.
      int current = combo->currentIndex();
      // The toolkit makes the first item of an empty list the current one
      // and shows it in the edit field, and taking the choice away again
      // empties the field: the text typed there stays as it was.
      const QString typed = combo->isEditable() ? combo->currentText() : QString();
      combo->insertItem(index, ToQt(bytes));
      combo->setItemData(index, QString::fromStdString(bytes), kTextRole);
      // Adding never selects: the selection stays where it was.
      combo->setCurrentIndex(current >= index && current >= 0 ? current + 1 : current);
      // Skipped when nothing changed, as setting the text moves the cursor to the end.
      if (combo->isEditable() && combo->currentText() != typed) combo->setEditText(typed);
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
      // An invalid index such as -1 clears the selection and still returns CB_ERR, so that result
      // does not mean nothing was changed.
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
      // wParam is the item before the first one tried: with 3 items and a wParam of 1 the order is
      // 2, 0, 1, and with -1 the search begins at 0.
      int found = FindItem(combo->count(), static_cast<int>(static_cast<std::intptr_t>(wParam)),
                           [combo](int i) { return ComboText(combo, i); }, wanted ? wanted : "",
                           message == CB_FINDSTRINGEXACT);
      if (found < 0) return CB_ERR;
      // Handled as CB_SETCURSEL, so the choice sends the parent no CBN_SELCHANGE.
      if (message == CB_SELECTSTRING) ComboProc(window, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
      return found;
    }
    case CB_SETITEMDATA:
      if (!combo || static_cast<int>(wParam) >= combo->count()) return CB_ERR;
      combo->setItemData(static_cast<int>(wParam), QVariant::fromValue<qlonglong>(lParam), kDataRole);
      return 0;
    case CB_GETITEMDATA:
      if (!combo || static_cast<int>(wParam) >= combo->count()) return CB_ERR;
      // An item that was never given data yields 0.
      return static_cast<LRESULT>(combo->itemData(static_cast<int>(wParam), kDataRole).toLongLong());
    case CB_LIMITTEXT:
      // A list without an edit field ignores the limit; 0 sets 32767 characters rather than none.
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
        // An edit field may hold text that matches no item, so the field itself is read; a plain
        // list gives the chosen item's text, or an empty one when nothing is chosen.
        if (combo->isEditable()) {
          text = FromQt(combo->currentText());
        } else if (combo->currentIndex() >= 0) {
          text = ComboText(combo, combo->currentIndex());
        }
      }
      if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
      // Cut to fit: for "Paris" and a wParam of 4 the buffer gets "Par" and a NUL, and 3 is
      // returned.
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

}  // namespace korv::controls
