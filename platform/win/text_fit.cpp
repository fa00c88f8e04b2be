#include "platform/win/text_fit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>

#include <algorithm>

#include "platform/win/controls_internal.h"
#include "platform/win/title_bar.h"
#include "platform/win/window_impl.h"

namespace korv {
namespace {

// Pixels a push button keeps between its border and its text on each side.
constexpr int kButtonTextMargin = 3;
// Pixels of a group box title's indent and the gap after it.
constexpr int kGroupTitleMargin = 8;

QString Shown(const QString& text) {
  // The mnemonic's '&' takes no room; "&&" shows as one '&'.
  QString shown;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

void Check(std::vector<UnfitText>& unfit, const std::string& text, int needed, int available) {
  if (needed > available) unfit.push_back({text, needed, available});
}

void CheckLabel(std::vector<UnfitText>& unfit, const std::string& raw, QLabel* label) {
  if (label->text().isEmpty() || !label->pixmap().isNull()) return;
  QFontMetrics metrics(label->font());
  QString text = label->textFormat() == Qt::RichText ? label->text() : label->text();
  int margin = label->frameWidth() * 2 + label->margin() * 2;
  int width = label->width() - margin;
  if (label->wordWrap()) {
    // Wrapped: every word must fit a line, and the lines the height.
    QRect needed = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap | Qt::TextShowMnemonic, text);
    Check(unfit, raw, needed.width(), width);
    Check(unfit, raw, needed.height(), label->height() - margin);
  } else {
    // Unwrapped: the longest line must fit the width, and the lines the
    // height (a label a few pixels high shows only the tops of its letters).
    QRect needed = metrics.boundingRect(QRect(0, 0, 100000, 100000), Qt::TextShowMnemonic, text);
    int widest = 0;
    for (const QString& line : Shown(text).split('\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
    Check(unfit, raw, widest, width);
    Check(unfit, raw, needed.height(), label->height() - margin);
  }
}

void CheckButton(std::vector<UnfitText>& unfit, const std::string& raw, QAbstractButton* button) {
  if (button->text().isEmpty()) return;
  QFontMetrics metrics(button->font());
  int textWidth = metrics.horizontalAdvance(Shown(button->text()));
  QStyle* style = button->style();
  if (qobject_cast<QCheckBox*>(button)) {
    textWidth += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
                 style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
  } else if (qobject_cast<QRadioButton*>(button)) {
    textWidth += style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button) +
                 style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, button);
  } else {
    textWidth += 2 * (kButtonTextMargin + style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
  }
  Check(unfit, raw, textWidth, button->width());
}

void CheckGroup(std::vector<UnfitText>& unfit, const std::string& raw, QGroupBox* group) {
  if (group->title().isEmpty()) return;
  QFontMetrics metrics(group->font());
  Check(unfit, raw, metrics.horizontalAdvance(Shown(group->title())) + 2 * kGroupTitleMargin, group->width());
}

// The first row of pixels below a group box's title, in its own pixels.
int BelowGroupTitle(QGroupBox* group) {
  QStyleOptionGroupBox option;
  option.initFrom(group);
  option.text = group->title();
  option.lineWidth = 1;
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  option.textAlignment = group->alignment();
  return group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group).bottom() + 1;
}

// A control inside a group box that starts beside or above the end of the
// box's title covers the title's foot and the box's top line: the title
// does not fit above what the box holds. The controls are the box's
// siblings lying inside it (dialog templates and forms place them so) or
// its own children.
void CheckGroupContents(std::vector<UnfitText>& unfit, HWND groupWindow, QGroupBox* group) {
  if (group->title().isEmpty()) return;
  const int firstRow = BelowGroupTitle(group);
  auto check = [&](HWND control, int top) {
    if (!IsLive(control) || !(control->style & WS_VISIBLE)) return;
    Check(unfit, control->text + " in the group " + groupWindow->text, firstRow, top);
  };
  for (HWND child : groupWindow->children) check(child, child->rect.top);
  if (!IsLive(groupWindow->parent)) return;
  const RECT& box = groupWindow->rect;
  for (HWND sibling : groupWindow->parent->children) {
    const RECT& r = sibling->rect;
    bool inside = r.left >= box.left && r.right <= box.right && r.top >= box.top && r.bottom <= box.bottom;
    if (sibling != groupWindow && inside) check(sibling, r.top - box.top);
  }
}

// Every item of a drop-down list shows whole in the closed box: the box's
// text area is what is left beside the arrow.
void CheckCombo(std::vector<UnfitText>& unfit, QComboBox* combo) {
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.editable = combo->isEditable();
  const int available =
      combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
  QFontMetrics metrics(combo->font());
  for (int i = 0; i < combo->count(); ++i) {
    const QString text = combo->itemText(i);
    Check(unfit, FromQt(text), metrics.horizontalAdvance(text), available);
  }
}

void CheckCaption(std::vector<UnfitText>& unfit, HWND window) {
  if ((window->style & WS_CAPTION) != WS_CAPTION || window->text.empty() || !window->frame) return;
  Check(unfit, window->text, TitleBarWidthNeeded(ToQt(window->text), window->frame->font()), window->frame->width());
}

void CheckTree(std::vector<UnfitText>& unfit, HWND window) {
  if (QWidget* control = window->control.data()) {
    if (auto* label = qobject_cast<QLabel*>(control)) CheckLabel(unfit, window->text, label);
    if (auto* button = qobject_cast<QAbstractButton*>(control)) CheckButton(unfit, window->text, button);
    if (auto* group = qobject_cast<QGroupBox*>(control)) {
      CheckGroup(unfit, window->text, group);
      CheckGroupContents(unfit, window, group);
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) CheckCombo(unfit, combo);
  }
  for (HWND child : window->children) {
    if (IsLive(child)) CheckTree(unfit, child);
  }
}

}  // namespace

std::string UnfitText::Describe() const {
  return "\"" + text + "\" needs " + std::to_string(needed) + " px, has " + std::to_string(available);
}

std::vector<UnfitText> TextsThatDoNotFit(HWND window) {
  std::vector<UnfitText> unfit;
  if (!IsLive(window)) return unfit;
  if (!(window->style & WS_CHILD)) CheckCaption(unfit, window);
  CheckTree(unfit, window);
  return unfit;
}

}  // namespace korv
