// TComboBox: the editable drop-down. Qt's combo box changes its current item and its text on
// its own in several places (the first item added to an empty list becomes current, a removed
// current item passes the selection on); the class library does neither, so every change made
// from code restores the text and the item index it found, with the widget's signals blocked.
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

}  // namespace

class TComboBox::TComboStrings : public TStrings {
 public:
  explicit TComboStrings(TComboBox& AOwner) : FOwner(AOwner) {}
  int Count() const override { return Combo() ? Combo()->count() : 0; }
  std::string Strings(int Index) const override {
    Check(Index, Count());
    return FromQString(Combo()->itemText(Index), Combo()->itemData(Index, RawTextRole));
  }
  void SetStrings(int Index, const std::string& S) override {
    Check(Index, Count());
    const State kept = Save();
    Combo()->setItemText(Index, ToQString(S));
    Combo()->setItemData(Index, RawTextOf(S), RawTextRole);
    SetState(*Combo(), kept.index, kept.index == Index ? ToQString(S) : kept.text);
  }
  void Insert(int Index, const std::string& S) override {
    if (!Combo())
      throw Exception(Format("Control '%s' has no parent window", FOwner.Name().c_str()));
    Check(Index, Count() + 1);
    const State kept = Save();
    {
      const QSignalBlocker block(Combo());
      Combo()->insertItem(Index, ToQString(S));
      if (QVariant raw = RawTextOf(S); raw.isValid()) Combo()->setItemData(Index, raw, RawTextRole);
    }
    SetState(*Combo(), kept.index >= Index ? kept.index + 1 : kept.index, kept.text);
  }
  void Delete(int Index) override {
    Check(Index, Count());
    const State kept = Save();
    {
      const QSignalBlocker block(Combo());
      Combo()->removeItem(Index);
    }
    // The selected item gone, nothing is selected; the text stays.
    const int index = kept.index == Index ? -1 : (kept.index > Index ? kept.index - 1 : kept.index);
    SetState(*Combo(), index, kept.text);
  }
  void Clear() override {
    if (!Combo()) return;
    // Emptying the list empties the edit line too, as on Windows.
    const QSignalBlocker block(Combo());
    const QSignalBlocker blockEdit(Combo()->lineEdit());
    Combo()->clear();
    Combo()->setEditText(QString());
  }

 private:
  struct State {
    int index;
    QString text;
  };
  QComboBox* Combo() const { return ComboWidget(&FOwner); }
  State Save() const { return {Combo()->currentIndex(), Combo()->currentText()}; }
  static void Check(int Index, int Limit) {
    if (Index < 0 || Index >= Limit)
      throw EStringListError(Format("List index out of bounds (%d)", Index));
  }
  TComboBox& FOwner;
};

TComboBox::TComboBox(TComponent* AOwner)
    : TWinControl(AOwner, MakeImpl(new QComboBox, QPalette::Base)),
      FItems(std::make_unique<TComboStrings>(*this)) {  // widget owned by the control
  QComboBox* combo = ComboWidget(this);
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setCompleter(nullptr);
  // The open list shows eight items, as the Win32 window system's does.
  combo->setMaxVisibleItems(8);
  combo->setCurrentIndex(-1);
  // The user picks an item from the list or with the arrow keys.
  QObject::connect(combo, &QComboBox::activated, combo, [this](int) {
    if (FOnChange) Dispatch(this, [&] { FOnChange(this); });
  });
  ConnectEdit();
  SetDefaultColor(clWindow);
  ApplyColor();
  SetTabStop(true);
}

TComboBox::~TComboBox() = default;

QComboBox* ComboWidget(const TComboBox* Control) {
  return static_cast<QComboBox*>(WidgetOf(Control));
}

void TComboBox::SetStyle(TComboBoxStyle Value) {
  FStyle = Value;
  QComboBox* combo = ComboWidget(this);
  if (!combo) return;
  const int index = combo->currentIndex();
  const QString text = combo->currentText();
  const QSignalBlocker block(combo);
  combo->setEditable(Value != csDropDownList);
  if (combo->lineEdit()) {
    combo->setCompleter(nullptr);
    ConnectEdit();
  }
  SetState(*combo, index, text);
}

void TComboBox::ConnectEdit() {
  QComboBox* combo = ComboWidget(this);
  // The user edits the text: as on Windows, the list then has no selected item.
  QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [this](const QString& text) {
    SetState(*ComboWidget(this), -1, text);
    if (FOnChange) Dispatch(this, [&] { FOnChange(this); });
  });
}

TStrings& TComboBox::Items() { return *FItems; }

int32_t TComboBox::ItemIndex() const {
  return ComboWidget(this) ? ComboWidget(this)->currentIndex() : -1;
}

void TComboBox::SetItemIndex(int32_t Value) {
  QComboBox* combo = ComboWidget(this);
  if (!combo) return;
  if (Value < 0 || Value >= combo->count()) {
    SetState(*combo, -1, QString());
  } else {
    SetState(*combo, Value, combo->itemText(Value));
  }
}

std::string TComboBox::Text() const {
  QComboBox* combo = ComboWidget(this);
  if (!combo) return std::string();
  const int index = combo->currentIndex();
  if (index >= 0 && combo->itemText(index) == combo->currentText()) {
    return FromQString(combo->currentText(), combo->itemData(index, RawTextRole));
  }
  return FromQString(combo->currentText(), combo->property(RawTextProperty));
}

void TComboBox::SetText(const std::string& Value) {
  QComboBox* combo = ComboWidget(this);
  if (!combo) return;
  combo->setProperty(RawTextProperty, RawTextOf(Value));
  SetState(*combo, -1, ToQString(Value));
}

void TComboBox::SetItemHeight(int32_t Value) { FItemHeight = Value; }

void TComboBox::ApplyFont() {
  TControl::ApplyFont();
  if (ComboWidget(this) && ComboWidget(this)->lineEdit())
    ComboWidget(this)->lineEdit()->setFont(FontToQFont(Font()));
}

}  // namespace vcl
