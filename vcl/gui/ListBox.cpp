// TListBox: a single-selection list of lines over the window system's list control, which
// tells the user's clicks and keys; a selection made from code raises nothing.
#include <vcl/gui/StdCtrls.h>

#include "ListItems.h"

#include <vcl/gui/WindowSystem.h>

namespace vcl {

class TListBox::TListStrings final : public TListItems {
 public:
  using TListItems::TListItems;
};

TListBox::TListBox(TComponent* AOwner)
    : TWinControl(AOwner, WindowSystem().NewListBox([this] { FireClick(); })),
      FItems(std::make_unique<TListStrings>(*this, WindowSystem().ListItemsOf(*Impl()))) {
  FItems->Peer().SetItemHeight(FItemHeight);
  SetDefaultColor(clWindow);
  ApplyColor();
  SetTabStop(true);
}

TListBox::~TListBox() = default;

TStrings& TListBox::Items() { return *FItems; }

int32_t TListBox::ItemIndex() const { return FItems->Peer().Selected(); }

void TListBox::SetItemIndex(int32_t Value) {
  if (Value < 0 || Value >= FItems->Count()) Value = -1;
  FItems->Peer().Select(Value);
}

void TListBox::SetItemHeight(int32_t Value) {
  FItemHeight = Value;
  FItems->Peer().SetItemHeight(Value);
}

void TListBox::ApplyColor() {
  TControl::ApplyColor();
  FItems->Peer().ColorsSet();
}

}  // namespace vcl
