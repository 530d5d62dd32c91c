#include "ui/framework/dialog_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include "platform/text.h"
#include "ui/framework/dialog.h"

namespace tc {

namespace {

// Set while KeepPainted processes events.
bool keepingPainted = false;

}  // namespace

QString ToQt(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string FromQt(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void KeepPainted() {
  // A nested call must return here, or its end would clear the flag while the outer run is still
  // processing events.
  if (!QCoreApplication::instance() || keepingPainted) return;
  keepingPainted = true;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  keepingPainted = false;
}

// --- CDialogWindow

CDialogWindow::CDialogWindow(CDialog& owner, QWidget* parent) : QDialog(parent), owner_(owner) {}

// Escape reaches the dialog as the Cancel command.
void CDialogWindow::reject() { owner_.Command(kIdCancel); }

// The close box is the window menu's Close, which a dialog may refuse (or ask about first); it is
// ignored while a repaint processes events outside the dialog's loop.
void CDialogWindow::closeEvent(QCloseEvent* event) {
  if (owner_.IsEnded()) {
    event->accept();
    return;
  }
  event->ignore();
  if (!keepingPainted) owner_.SysCommand(kScClose);
}

// This platform has no system menu on every desktop: the dialog's context menu (right button or
// the menu key anywhere on the dialog) carries its entries.
void CDialogWindow::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  for (const MenuEntry& entry : owner_.SystemMenu()) {
    if (entry.command == 0) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(ToQt(entry.text));
    action->setData(entry.command);
  }
  if (QAction* chosen = menu.exec(event->globalPos())) owner_.SysCommand(chosen->data().toInt());
}

// --- CStaticWidget

CStaticWidget::CStaticWidget(QWidget* parent, Qt::Alignment alignment) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setAlignment(alignment | Qt::AlignTop);
}

void CStaticWidget::SetText(const std::string& text) {
  text_ = text;
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      shown += '\n';
      // Skipping the LF makes CR LF a single break: "a\r\nb\rc" shows as three lines.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      shown += text[i];
    }
  }
  setText(ToQt(shown));
}

// --- CEditWidget

void CEditWidget::SetText(const std::string& text) {
  given_ = text;
  shown_ = ToQt(text);
  setText(shown_);
}

// Bytes that are not valid UTF-8 become replacement characters in a QString and cannot be
// recovered from it, so unchanged text must come from given_. An edit that is typed back also
// matches shown_ and returns the original bytes.
std::string CEditWidget::Text() const { return text() == shown_ ? given_ : FromQt(text()); }

// --- CListBoxWidget

CListBoxWidget::CListBoxWidget(QWidget* parent, bool sorted, std::function<void()> notify)
    : QListWidget(parent), CItemTexts(sorted), notify_(std::move(notify)) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QListWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
}

void CListBoxWidget::Reset() {
  const QSignalBlocker block(this);
  clear();
  Clear();
}

int CListBoxWidget::Add(const std::string& text) {
  const QSignalBlocker block(this);
  const int place = Insert(text);
  insertItem(place, ToQt(text));
  return place;
}

int CListBoxWidget::Selected() const {
  // Asks for the selection, not the current row, because Qt can have a current row that is not
  // selected.
  const auto selected = selectedItems();
  return selected.isEmpty() ? -1 : row(selected.first());
}

void CListBoxWidget::Select(int index) {
  const QSignalBlocker block(this);
  clearSelection();
  if (Holds(index)) {
    setCurrentRow(index);
    item(index)->setSelected(true);
  }
}

void CListBoxWidget::mousePressEvent(QMouseEvent* event) {
  pressed_ = true;
  changedWhilePressed_ = false;
  QListWidget::mousePressEvent(event);
}

void CListBoxWidget::mouseReleaseEvent(QMouseEvent* event) {
  // The base class finishes with the event first, while pressed_ is still set, so a change made
  // during the release is also gathered into the single notification below.
  QListWidget::mouseReleaseEvent(event);
  pressed_ = false;
  if (changedWhilePressed_) {
    changedWhilePressed_ = false;
    if (notify_) notify_();
  }
}

void CListBoxWidget::SelectionChanged() {
  if (!notify_) return;
  if (pressed_) {
    changedWhilePressed_ = true;
    return;
  }
  // A key changed the selection: notify once the view has handled the key.
  QTimer::singleShot(0, this, [this] { notify_(); });
}

// --- CComboBoxWidget

CComboBoxWidget::CComboBoxWidget(QWidget* parent, bool sorted, bool withEdit, std::function<void()> notify)
    : QComboBox(parent), CItemTexts(sorted) {
  setEditable(withEdit);
  setInsertPolicy(QComboBox::NoInsert);
  connect(this, &QComboBox::activated, this, [notify = std::move(notify)](int) { notify(); });
}

void CComboBoxWidget::Reset() {
  const QSignalBlocker block(this);
  clear();
  Clear();
}

int CComboBoxWidget::Add(const std::string& text) {
  const QSignalBlocker block(this);
  const int place = Insert(text);
  insertItem(place, ToQt(text));
  if (Count() == 1) setCurrentIndex(-1);
  return place;
}

void CComboBoxWidget::Select(int index) {
  const QSignalBlocker block(this);
  setCurrentIndex(Holds(index) ? index : -1);
}

// --- CProgressWidget

CProgressWidget::CProgressWidget(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
  SetRange(0, 100);
}

void CProgressWidget::SetRange(int newLower, int newUpper) {
  lower = newLower;
  upper = newUpper < newLower ? newLower : newUpper;
  // Qt shows an empty range as a busy bar; a range of one shows the empty bar the platform shows.
  setRange(0, upper > lower ? upper - lower : 1);
  SetPos(position);
}

void CProgressWidget::SetPos(long long newPosition) {
  // Clamping happens before the cast, so positions too large for int are handled. With a range of
  // 10 to 60, position 75 becomes 60 and Qt receives 50 on its scale of 0 to 50.
  position = static_cast<int>(newPosition < lower ? lower : newPosition > upper ? upper : newPosition);
  setValue(position - lower);
}

}  // namespace tc
