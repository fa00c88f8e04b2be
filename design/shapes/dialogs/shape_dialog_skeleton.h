// The one procedure of the six shape dialogs. A dialog is described by a
// table: its record, its numeric fields, radio groups and check boxes, its
// sketch and its Check; the skeleton opens it (the copy Cancel puts back,
// every control shown from the record), paints it, routes its commands and
// closes it. A dialog's own code is only what differs: its Check with its
// messages and focus rules, and the rules of its few special controls.
#pragma once

#include <optional>
#include <span>

#include "common/program/program_state.h"
#include "design/shapes/dialogs/shape_dialog_common.h"
#include "platform/win/check_box.h"
#include "platform/win/gdi.h"

namespace korv {

// What a change of a numeric field does while the dialog is open.
enum class FieldChange {
  kNothing,
  kRedraw,          // the sketch is drawn again
  kReadAndRedraw,   // the field's value goes into the record, then a redraw
};

// A numeric field: a number of the record, or a whole number (`count`).
template <typename Record>
struct ShapeField {
  int id;
  double Record::*value = nullptr;
  int Record::*count = nullptr;
  FieldChange change = FieldChange::kNothing;
};

// A group of radio buttons whose checked id is the record's value; a click
// stores the id (and redraws when asked).
template <typename Record>
struct ShapeRadioGroup {
  int first;
  int last;
  int Record::*value;
  bool redraw = false;
};

template <typename Record>
struct ShapeCheckBox {
  int id;
  int Record::*value;
};

template <typename Record>
struct ShapeDialogTable {
  Record& (*record)();
  // The work copy a Cancel drops; null when the dialog keeps none.
  std::optional<Record>* (*workCopy)() = nullptr;
  // Before the controls are shown (lists filled).
  void (*prepare)(HWND dialog, const Record& shown) = nullptr;
  // Shown in this order: radio groups, check boxes, then the fields.
  std::span<const ShapeRadioGroup<Record>> radios{};
  std::span<const ShapeCheckBox<Record>> boxes{};
  std::span<const ShapeField<Record>> fields{};
  // After the controls are shown and before the focus goes to `focus`.
  void (*shown)(HWND dialog, const Record& shown) = nullptr;
  int focus = 0;
  // Commands queued once the dialog is open, as clicks would be.
  void (*opened)(HWND dialog, const Record& shown) = nullptr;
  void (*paint)(HWND dialog, HDC dc, const Record& record) = nullptr;
  // The dialog's own commands; true when handled.
  bool (*command)(HWND dialog, int id, Record& record) = nullptr;
  // Check (ok false) and OK (ok true).
  void (*check)(HWND dialog, bool ok) = nullptr;
};

// The open dialog's session of a record: the copy Cancel puts back.
template <typename Record>
ShapeDialogSession<Record>& ShapeSession() {
  return ProgramMember<ShapeDialogSession<Record>>();
}

namespace shape_dialog_detail {

template <typename Record>
void Open(const ShapeDialogTable<Record>& t, HWND dialog) {
  Record& record = t.record();
  ShapeSession<Record>().Open(dialog, record);
  // Showing a field may come back as its command and change the record, so
  // every control is shown from the record as it was at the opening.
  const Record shown = record;
  if (t.prepare != nullptr) t.prepare(dialog, shown);
  for (const ShapeRadioGroup<Record>& g : t.radios) CheckRadioButton(dialog, g.first, g.last, shown.*g.value);
  for (const ShapeCheckBox<Record>& b : t.boxes) SetChecked(dialog, b.id, shown.*b.value);
  for (const ShapeField<Record>& f : t.fields) {
    if (f.count != nullptr) {
      WriteIntField(dialog, f.id, shown.*f.count);
    } else {
      WriteField(dialog, f.id, shown.*f.value);
    }
  }
  if (t.shown != nullptr) t.shown(dialog, shown);
  FocusField(dialog, t.focus);
  if (t.opened != nullptr) t.opened(dialog, shown);
}

template <typename Record>
void Close(const ShapeDialogTable<Record>& t, HWND dialog) {
  ShapeSession<Record>().Cancel(dialog, t.record());
  if (t.workCopy != nullptr) t.workCopy()->reset();
}

template <typename Record>
void Command(const ShapeDialogTable<Record>& t, HWND dialog, int id) {
  Record& record = t.record();
  switch (id) {
    case kCheckButton: t.check(dialog, false); return;
    case IDOK: t.check(dialog, true); return;
    case IDCANCEL: Close(t, dialog); return;
    default: break;
  }
  if (t.command != nullptr && t.command(dialog, id, record)) return;
  for (const ShapeField<Record>& f : t.fields) {
    if (f.id != id || f.change == FieldChange::kNothing) continue;
    if (f.change == FieldChange::kReadAndRedraw) record.*f.value = ReadField(dialog, id);
    RedrawSketches(dialog);
    return;
  }
  for (const ShapeRadioGroup<Record>& g : t.radios) {
    if (id < g.first || id > g.last) continue;
    record.*g.value = id;
    if (g.redraw) RedrawSketches(dialog);
    return;
  }
}

}  // namespace shape_dialog_detail

// The dialog procedure of a table's dialog.
template <typename Record>
LRESULT RunShapeDialog(const ShapeDialogTable<Record>& t, HWND dialog, UINT message, WPARAM wParam) {
  switch (message) {
    case WM_INITDIALOG:
      shape_dialog_detail::Open(t, dialog);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(dialog, &paint);
      t.paint(dialog, dc, t.record());
      EndPaint(dialog, &paint);
      return 1;
    }
    case WM_COMMAND:
      // Not yet (or no longer) open.
      if (!ShapeSession<Record>().saved) return 0;
      shape_dialog_detail::Command(t, dialog, static_cast<int>(LOWORD(wParam)));
      return 1;
    case WM_CLOSE:
      shape_dialog_detail::Close(t, dialog);
      return 1;
    default:
      return 0;
  }
}

}  // namespace korv
