// TComboBox on Qt: an editable QComboBox. Every change made from code runs with the widget's
// signals blocked, so that only the user's own changes report.
#include "QtImpl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace vcl {
namespace {

// Sets the item index and the edit text together, firing nothing.
void SetState(QComboBox& combo, int index, const QString& text) {
  const QSignalBlocker blockCombo(&combo);
  QLineEdit* edit = combo.lineEdit();
  const QSignalBlocker blockEdit(edit);
  const int cursor = edit ? edit->cursorPosition() : 0;
  combo.setCurrentIndex(index);
  if (edit && edit->text() != text) {
    edit->setText(text);
    edit->setCursorPosition(std::min(cursor, static_cast<int>(text.size())));
  }
}

// What the user does with the combo box, told to the control; a child of the combo box, which
// connects each new edit line to it.
class TComboEvents : public QObject {
 public:
  TComboEvents(QComboBox* Combo, std::function<void()> APicked, std::function<void()> AEdited)
      : QObject(Combo), Picked(std::move(APicked)), Edited(std::move(AEdited)) {}
  void ConnectEdit(QComboBox* Combo) {
    if (Combo->lineEdit())
      QObject::connect(Combo->lineEdit(), &QLineEdit::textEdited, this, [this] { Edited(); });
  }
  std::function<void()> Picked;
  std::function<void()> Edited;
};

class TQtComboItems final : public TComboItemsPeer {
 public:
  explicit TQtComboItems(TQtPeer& APeer) : FPeer(APeer) {}
  bool HasWindow() const override { return Combo() != nullptr; }
  int Count() const override { return Combo() ? Combo()->count() : 0; }
  std::string Item(int Index) const override {
    return FromQString(Combo()->itemText(Index), Combo()->itemData(Index, RawTextRole));
  }
  void SetItem(int Index, const std::string& S) override {
    const QSignalBlocker block(Combo());
    Combo()->setItemText(Index, ToQString(S));
    Combo()->setItemData(Index, RawTextOf(S), RawTextRole);
  }
  void InsertItem(int Index, const std::string& S) override {
    const QSignalBlocker block(Combo());
    Combo()->insertItem(Index, ToQString(S));
    if (QVariant raw = RawTextOf(S); raw.isValid()) Combo()->setItemData(Index, raw, RawTextRole);
  }
  void DeleteItem(int Index) override {
    const QSignalBlocker block(Combo());
    Combo()->removeItem(Index);
  }
  void ClearItems() override {
    if (!Combo()) return;
    // Emptying the list empties the edit line too, as on Windows.
    const QSignalBlocker block(Combo());
    const QSignalBlocker blockEdit(Combo()->lineEdit());
    Combo()->clear();
    Combo()->setEditText(QString());
  }
  void SetUpdating(bool) override {}
  int Selected() const override { return Combo() ? Combo()->currentIndex() : -1; }
  void Select(int Index) override {
    if (Combo()) ::vcl::SetState(*Combo(), Index, Combo()->currentText());
  }
  void SetItemHeight(int32_t) override {}  // the style's
  void ColorsSet() override {}
  std::string Text() const override {
    QComboBox* combo = Combo();
    if (!combo) return std::string();
    const int index = combo->currentIndex();
    if (index >= 0 && combo->itemText(index) == combo->currentText()) {
      return FromQString(combo->currentText(), combo->itemData(index, RawTextRole));
    }
    return FromQString(combo->currentText(), combo->property(RawTextProperty));
  }
  void SetState(int Index, const std::string& Text) override {
    if (!Combo()) return;
    Combo()->setProperty(RawTextProperty, RawTextOf(Text));
    ::vcl::SetState(*Combo(), Index, ToQString(Text));
  }
  void DropSelection() override {
    if (Combo()) ::vcl::SetState(*Combo(), -1, Combo()->currentText());
  }
  void Restyle(TComboBoxStyle Style) override {
    QComboBox* combo = Combo();
    const QSignalBlocker block(combo);
    combo->setEditable(Style != csDropDownList);
    if (combo->lineEdit()) {
      combo->setCompleter(nullptr);
      combo->findChild<TComboEvents*>(QString(), Qt::FindDirectChildrenOnly)->ConnectEdit(combo);
    }
  }
  void FontSet() override {
    if (Combo() && Combo()->lineEdit() && FPeer.Control)
      Combo()->lineEdit()->setFont(FontToQFont(FPeer.Control->Font()));
  }

 private:
  QComboBox* Combo() const { return static_cast<QComboBox*>(FPeer.Widget.data()); }
  TQtPeer& FPeer;
};

}  // namespace

std::unique_ptr<TControl::TImpl> TControlPeers::NewComboBox(std::function<void()> Picked,
                                                            std::function<void()> Edited) {
  auto* combo = new QComboBox;
  auto peer = MakeImpl(combo, QPalette::Base);  // which owns the widget
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setCompleter(nullptr);
  // The open list shows eight items, as the Win32 window system's does.
  combo->setMaxVisibleItems(8);
  combo->setCurrentIndex(-1);
  auto* events = new TComboEvents(combo, std::move(Picked), std::move(Edited));  // the combo's
  // The user picks an item from the list or with the arrow keys.
  QObject::connect(combo, &QComboBox::activated, events, [events](int) { events->Picked(); });
  events->ConnectEdit(combo);
  return peer;
}

std::unique_ptr<TComboItemsPeer> TControlPeers::ComboItemsOf(TControl::TImpl& ComboBox) {
  return std::make_unique<TQtComboItems>(static_cast<TQtPeer&>(ComboBox));
}

QComboBox* ComboWidget(const TComboBox* Control) {
  return static_cast<QComboBox*>(WidgetOf(Control));
}

}  // namespace vcl
