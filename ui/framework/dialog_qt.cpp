// The dialog layer over Qt: a dialog is a QDialog, its controls the widgets of dialog_window.h.
#include <QCheckBox>
#include <QFontMetrics>
#include <QIcon>
#include <QPushButton>

#include "platform/text.h"
#include "ui/framework/dialog.h"
#include "ui/framework/dialog_units.h"
#include "ui/framework/dialog_window.h"

namespace tc {

namespace {

// The platform's icon size; an icon control takes it whatever its template says.
constexpr int kIconPixels = 32;

// The horizontal unit is an average over the 52 letters, the vertical one the font's height. Every
// template measure is scaled by these, so they must come from the font the dialog really uses.
BaseUnits DialogBaseUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  return {AverageCharWidth(metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")),
          metrics.height()};
}

Qt::WindowFlags WindowFlags(unsigned styles) {
  // CustomizeWindowHint switches off Qt's default title bar buttons, so close and minimise appear
  // only when the template's styles ask for them.
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (styles & kStyleSysMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (styles & kStyleMinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
  return flags;
}

QIcon LoadIcon(const CResourceScript* resources, int iconId) {
  if (!resources) return QIcon();
  const std::string file = resources->IconFile(iconId);
  // A missing icon gives an empty QIcon, which callers can use like any other.
  return file.empty() ? QIcon() : QIcon(ToQt(file));
}

}  // namespace

void CDialog::EndDialog(int result) {
  // Recorded even when there is no window, and before done() ends the modal loop, so DoModal finds
  // the result on return. The window itself is deleted later, by DestroyWindow.
  ended_ = true;
  result_ = result;
  if (window_) window_->done(result);
}

// Builds the window and its controls from template_, which DoModal has set. Font and units come
// first because each control's place depends on them.
void CDialog::CreateFromTemplate() {
  DestroyWindow();
  window_ = new CDialogWindow(*this, parent_ ? parent_->Window() : nullptr);
  // Set before the window is shown, as Qt hides a widget whose window flags change.
  window_->setWindowFlags(WindowFlags(template_->styles));
  QFont font = window_->font();
  if (!template_->fontFamily.empty()) font.setFamily(ToQt(template_->fontFamily));
  font.setPointSize(template_->fontPoints);
  window_->setFont(font);
  window_->setWindowTitle(ToQt(template_->caption));
  const BaseUnits units = DialogBaseUnits(font);
  const DialogRect size = MapDialogRect({0, 0, template_->width, template_->height}, units);
  // The controls sit at fixed places with no layout, so the window does not resize.
  window_->setFixedSize(size.width, size.height);

  // Starts the menu anew on each run, so entries that OnInitDialog appends follow the standard
  // ones and do not pile up when the dialog is run again.
  systemMenu_.clear();
  if (template_->styles & kStyleMinimizeBox) systemMenu_.push_back({kScMinimize, "Mi&nimize"});
  systemMenu_.push_back({kScClose, "&Close"});

  for (const ControlTemplate& c : template_->controls) {
    const DialogRect r = MapDialogRect(c.rect, units);
    // The handlers below outlive the loop, so they capture a copy of the id.
    const int id = c.id;
    QWidget* widget = nullptr;
    switch (c.kind) {
      case ControlKind::PushButton:
      case ControlKind::DefPushButton: {
        auto* button = new QPushButton(ToQt(c.text), window_);
        button->setDefault(c.kind == ControlKind::DefPushButton);
        QObject::connect(button, &QPushButton::clicked, window_, [this, id] { Command(id); });
        widget = button;
        break;
      }
      case ControlKind::AutoCheckBox: {
        auto* check = new QCheckBox(ToQt(c.text), window_);
        // clicked comes from the user or from click(), not from setChecked, so loading members
        // into the controls triggers no command.
        QObject::connect(check, &QCheckBox::clicked, window_, [this, id] { Command(id); });
        widget = check;
        break;
      }
      case ControlKind::LeftText:
      case ControlKind::CentreText: {
        auto* label = new CStaticWidget(window_, c.kind == ControlKind::CentreText ? Qt::AlignHCenter : Qt::AlignLeft);
        label->SetText(c.text);
        widget = label;
        break;
      }
      case ControlKind::ListBox: {
        std::function<void()> notify;
        // A list without the notify style gets an empty function, so its selection changes reach
        // no handler. Combo boxes are given one whatever their style.
        if (c.styles & kStyleNotify) notify = [this, id] { Notify(id); };
        auto* list = new CListBoxWidget(window_, (c.styles & kStyleSort) != 0, std::move(notify));
        list->setVerticalScrollBarPolicy(c.styles & kStyleVScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        if (!(c.styles & kStyleBorder)) list->setFrameShape(QFrame::NoFrame);
        widget = list;
        break;
      }
      case ControlKind::ComboBox: {
        auto* combo = new CComboBoxWidget(window_, (c.styles & kStyleSort) != 0, (c.styles & kStyleDropDown) != 0,
                                          [this, id] { Notify(id); });
        // The template's height is that of the dropped-down list; the closed box is one line.
        combo->setGeometry(r.x, r.y, r.width, combo->sizeHint().height());
        // The rows that fit the template's height, less one for the closed box: 120 pixels at 24 a
        // line give 120 / 24 - 1 = 4. A height of 20 gives -1, which is raised to 1. The inner max
        // prevents a division by zero.
        combo->setMaxVisibleItems(std::max(1, r.height / std::max(1, combo->sizeHint().height()) - 1));
        widget = combo;
        break;
      }
      case ControlKind::Edit: {
        auto* edit = new CEditWidget(window_);
        edit->setFrame((c.styles & kStyleBorder) != 0);
        widget = edit;
        break;
      }
      case ControlKind::Icon: {
        auto* label = new QLabel(window_);
        // With no icon file the pixmap is empty and the control stays blank.
        label->setPixmap(LoadIcon(ui_.resources, c.iconId).pixmap(kIconPixels, kIconPixels));
        label->setGeometry(r.x, r.y, kIconPixels, kIconPixels);
        widget = label;
        break;
      }
      case ControlKind::Progress:
        widget = new CProgressWidget(window_);
        break;
    }
    // Combo boxes and icons were placed above, because their height or size does not come from the
    // template.
    if (c.kind != ControlKind::ComboBox && c.kind != ControlKind::Icon)
      widget->setGeometry(r.x, r.y, r.width, r.height);
    if (c.styles & kStyleHidden) widget->hide();
    // Tab reaches only the controls marked as tab stops; a click still gives the focus.
    if ((widget->focusPolicy() & Qt::TabFocus) && !(c.styles & kStyleTabStop)) widget->setFocusPolicy(Qt::ClickFocus);
    // Controls with id -1 cannot be addressed later, though the window still owns them. If two
    // controls share another id, the later one is found.
    if (id != -1) window_->controls[id] = widget;
  }
}

void CDialog::Minimize() {
  if (window_) window_->showMinimized();
}

// The window menu is the context menu the window builds from SystemMenu() when it opens.
void CDialog::AddToWindowMenu(const MenuEntry&) {}

bool CDialog::HasItem(int id) const { return Control(id) != nullptr; }

// Deleting the window deletes its child widgets too, so handles from ListBox, ComboBox or
// ProgressBar are dead afterwards. The null pointer turns later calls by id into no-ops; calling
// this twice does no harm.
void CDialog::DestroyWindow() {
  delete window_;
  window_ = nullptr;
}

QWidget* CDialog::Window() const { return window_; }

// Every access by id comes through here. It yields null for an unknown id and whenever no window
// exists, and callers take both as an absent control.
QWidget* CDialog::Control(int id) const {
  if (!window_) return nullptr;
  const auto c = window_->controls.find(id);
  return c == window_->controls.end() ? nullptr : c->second;
}

void CDialog::SetWindowText(const std::string& text) {
  if (window_) window_->setWindowTitle(ToQt(text));
}

std::string CDialog::GetWindowText() const { return window_ ? FromQt(window_->windowTitle()) : std::string(); }

void CDialog::SetIcon(int iconId, bool big) {
  (void)big;
  if (window_) window_->setWindowIcon(LoadIcon(ui_.resources, iconId));
}

void CDialog::UpdateWindow() {
  if (!window_) return;
  window_->repaint();
  KeepPainted();
}

// dynamic_cast passes a null on as null, so a missing id falls through to the empty string, as do
// controls without a text of their own, such as lists.
std::string CDialog::GetItemText(int id) const {
  QWidget* w = Control(id);
  if (auto* s = dynamic_cast<CStaticWidget*>(w)) return s->Text();
  if (auto* e = dynamic_cast<CEditWidget*>(w)) return e->Text();
  if (auto* b = dynamic_cast<QAbstractButton*>(w)) return FromQt(b->text());
  if (auto* c = dynamic_cast<CComboBoxWidget*>(w)) return FromQt(c->currentText());
  return std::string();
}

// Covers labels, edits and buttons. A combo box's text can be read above, but here it is left
// alone.
void CDialog::SetItemText(int id, const std::string& text) {
  QWidget* w = Control(id);
  if (auto* s = dynamic_cast<CStaticWidget*>(w))
    s->SetText(text);
  else if (auto* e = dynamic_cast<CEditWidget*>(w))
    e->SetText(text);
  else if (auto* b = dynamic_cast<QAbstractButton*>(w))
    b->setText(ToQt(text));
}

void CDialog::ShowItem(int id, bool visible) {
  if (QWidget* w = Control(id)) w->setVisible(visible);
}

bool CDialog::IsItemVisible(int id) const {
  QWidget* w = Control(id);
  // isHidden looks at the control's own state. isVisible would also be false while the dialog
  // itself is not yet shown, as during OnInitDialog.
  return w && !w->isHidden();
}

void CDialog::EnableItem(int id, bool enabled) {
  if (QWidget* w = Control(id)) w->setEnabled(enabled);
}

bool CDialog::IsItemEnabled(int id) const {
  QWidget* w = Control(id);
  return w && w->isEnabled();
}

void CDialog::RepaintItem(int id) {
  if (QWidget* w = Control(id)) {
    // repaint() draws at once, and KeepPainted lets the window system deliver the result before
    // the caller goes on with its work.
    w->repaint();
    KeepPainted();
  }
}

bool CDialog::IsChecked(int id) const {
  auto* check = dynamic_cast<QCheckBox*>(Control(id));
  return check && check->isChecked();
}

void CDialog::SetChecked(int id, bool checked) {
  if (auto* check = dynamic_cast<QCheckBox*>(Control(id))) check->setChecked(checked);
}

// An id that belongs to another kind of control gives an empty handle too, and SelectItem by text
// relies on that to tell lists from combo boxes.
CListBox CDialog::ListBox(int id) const { return CListBox(dynamic_cast<CListBoxWidget*>(Control(id))); }
CComboBox CDialog::ComboBox(int id) const { return CComboBox(dynamic_cast<CComboBoxWidget*>(Control(id))); }
CProgressCtrl CDialog::ProgressBar(int id) const { return CProgressCtrl(dynamic_cast<CProgressWidget*>(Control(id))); }

bool CDialog::Click(int id) {
  auto* button = dynamic_cast<QAbstractButton*>(Control(id));
  if (!button || button->isHidden() || !button->isEnabled()) return false;
  // Runs the handler before returning, so a click that opens a modal dialog or starts a run comes
  // back only when that is over.
  button->click();
  return true;
}

bool CDialog::SelectItem(int id, int index) {
  QWidget* w = Control(id);
  if (auto* list = dynamic_cast<CListBoxWidget*>(w)) {
    // Also refuses the -1 that a failed text search passes on.
    if (index < 0 || index >= list->Count()) return false;
    list->Select(index);
    // The selection has changed, but this list reports no changes, so no handler runs; that still
    // counts as success.
    if (!list->Notifies()) return true;
  } else if (auto* combo = dynamic_cast<CComboBoxWidget*>(w)) {
    if (index < 0 || index >= combo->Count()) return false;
    combo->Select(index);
  } else {
    return false;
  }
  // Sent after the selection is set, so the handler reads the new item.
  Notify(id);
  return true;
}

void CDialog::TypeText(int id, const std::string& text) {
  // Replaces the whole content, and works on a hidden or disabled edit as well; Click, by
  // contrast, refuses such controls.
  if (auto* edit = dynamic_cast<CEditWidget*>(Control(id))) edit->setText(ToQt(text));
}

}  // namespace tc
