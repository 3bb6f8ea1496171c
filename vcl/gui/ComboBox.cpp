// TComboBox: the editable drop-down over the window system's combo box. Toolkits change the
// current item and the text on their own in several places (the first item added to an empty
// list becomes current, a removed current item passes the selection on); the class library does
// neither, so every change made from code puts back the item index and the text it found.
#include <vcl/gui/StdCtrls.h>

#include "ListItems.h"

#include <vcl/gui/WindowSystem.h>

namespace vcl {

class TComboBox::TComboStrings final : public TListItems {
 public:
  TComboStrings(TComboBox& AOwner, std::unique_ptr<TComboItemsPeer> APeer)
      : TListItems(AOwner, std::move(APeer)) {}
  TComboItemsPeer& Combo() const { return static_cast<TComboItemsPeer&>(Peer()); }

 protected:
  TKept Keep() const override { return {Combo().Selected(), Combo().Text()}; }
  // The text stays, unless it is the selected item's, which SetStrings replaced.
  void Restore(const TKept& Kept, int Index, int Replaced, const std::string& S) override {
    Combo().SetState(Index, Replaced >= 0 && Kept.Index == Replaced ? S : Kept.Text);
  }
};

TComboBox::TComboBox(TComponent* AOwner)
    : TWinControl(AOwner, WindowSystem().NewComboBox([this] { Picked(); }, [this] { Edited(); })),
      FItems(std::make_unique<TComboStrings>(*this, WindowSystem().ComboItemsOf(*Impl()))) {
  SetDefaultColor(clWindow);
  ApplyColor();
  SetTabStop(true);
}

TComboBox::~TComboBox() = default;

void TComboBox::Picked() {
  // The edit line shows the item at once, before the handler runs.
  const int index = ItemIndex();
  if (index >= 0) FItems->Combo().SetState(index, FItems->Strings(index));
  if (FOnChange) Dispatch(this, [&] { FOnChange(this); });
}

void TComboBox::Edited() {
  // As on Windows, an edited text leaves no item selected.
  if (ItemIndex() >= 0) FItems->Combo().DropSelection();
  if (FOnChange) Dispatch(this, [&] { FOnChange(this); });
}

void TComboBox::SetStyle(TComboBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  if (!FItems->Combo().HasWindow()) return;
  const int index = ItemIndex();
  const std::string text = Text();
  FItems->Combo().Restyle(Value);
  FItems->Combo().SetState(index, text);
}

TStrings& TComboBox::Items() { return *FItems; }

int32_t TComboBox::ItemIndex() const { return FItems->Combo().Selected(); }

void TComboBox::SetItemIndex(int32_t Value) {
  if (Value < 0 || Value >= FItems->Count()) {
    FItems->Combo().SetState(-1, std::string());
  } else {
    FItems->Combo().SetState(Value, FItems->Strings(Value));
  }
}

std::string TComboBox::Text() const { return FItems->Combo().Text(); }

void TComboBox::SetText(const std::string& Value) { FItems->Combo().SetState(-1, Value); }

void TComboBox::SetItemHeight(int32_t Value) {
  FItemHeight = Value;
  FItems->Combo().SetItemHeight(Value);
}

void TComboBox::ApplyFont() {
  TControl::ApplyFont();
  if (FItems) FItems->Combo().FontSet();
}

}  // namespace vcl
