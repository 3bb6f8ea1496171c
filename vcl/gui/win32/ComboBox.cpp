// TComboBox on Win32: a COMBOBOX window; Windows itself tells the user's choice from the
// program's, and where the class library differs, the difference is made here.
#include "Win32Gui.h"

#include <algorithm>
#include <vector>

namespace vcl {

// ---- TComboBox ----

namespace {

DWORD ComboStyle(TComboBoxStyle Style) {
  const DWORD kind = Style == csDropDownList ? CBS_DROPDOWNLIST
                     : Style == csSimple     ? CBS_SIMPLE
                                             : CBS_DROPDOWN;
  return kind | CBS_AUTOHSCROLL | WS_VSCROLL | WS_VISIBLE;
}

// Sets the item index and the edit text together, notifying nothing.
void RestoreState(TComboBox& Combo, int32_t Index, const std::string& Text) {
  HWND combo = HandleOf(Combo);
  if (!combo) return;
  Peer(Combo)->Quiet = true;
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(Index), 0);
  if (Index < 0 || WindowText(combo) != Text) SetWindowTextA(combo, Text.c_str());
  Peer(Combo)->Quiet = false;
}

}  // namespace

// The items are the combo box's own list; every change made from code puts back the item index
// and the text it found, since the list box underneath moves them on its own.
class TComboBox::TComboStrings : public TStrings {
 public:
  explicit TComboStrings(TComboBox& AOwner) : FOwner(AOwner) {}
  int Count() const override {
    return Combo() ? static_cast<int>(SendMessageA(Combo(), CB_GETCOUNT, 0, 0)) : 0;
  }
  std::string Strings(int Index) const override {
    CheckIndex(Index, Count());
    const auto length = SendMessageA(Combo(), CB_GETLBTEXTLEN, static_cast<WPARAM>(Index), 0);
    std::string text(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
    SendMessageA(Combo(), CB_GETLBTEXT, static_cast<WPARAM>(Index),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(std::max<LRESULT>(length, 0)));
    return text;
  }
  void SetStrings(int Index, const std::string& S) override {
    CheckIndex(Index, Count());
    const int index = FOwner.ItemIndex();
    const std::string text = FOwner.Text();
    SendMessageA(Combo(), CB_DELETESTRING, static_cast<WPARAM>(Index), 0);
    SendMessageA(Combo(), CB_INSERTSTRING, static_cast<WPARAM>(Index),
                 reinterpret_cast<LPARAM>(S.c_str()));
    RestoreState(FOwner, index, index == Index ? S : text);
  }
  void Insert(int Index, const std::string& S) override {
    CheckIndex(Index, Count() + 1);
    const int index = FOwner.ItemIndex();
    const std::string text = FOwner.Text();
    SendMessageA(Combo(), CB_INSERTSTRING, static_cast<WPARAM>(Index),
                 reinterpret_cast<LPARAM>(S.c_str()));
    RestoreState(FOwner, index >= Index ? index + 1 : index, text);
  }
  void Delete(int Index) override {
    CheckIndex(Index, Count());
    const int index = FOwner.ItemIndex();
    const std::string text = FOwner.Text();
    SendMessageA(Combo(), CB_DELETESTRING, static_cast<WPARAM>(Index), 0);
    // The selected item gone, nothing is selected; the text stays.
    RestoreState(FOwner, index == Index ? -1 : (index > Index ? index - 1 : index), text);
  }
  void Clear() override {
    // Emptying the list empties the edit line too, as on Windows.
    if (Combo()) SendMessageA(Combo(), CB_RESETCONTENT, 0, 0);
  }

 private:
  HWND Combo() const { return HandleOf(&FOwner); }
  TComboBox& FOwner;
};

TComboBox::TComboBox(TComponent* AOwner)
    : TWinControl(AOwner, MakeImpl("COMBOBOX", ComboStyle(csDropDown))),
      FItems(std::make_unique<TComboStrings>(*this)) {
  ConnectEdit();
  SetDefaultColor(clWindow);
  ApplyColor();
  SetTabStop(true);
}

TComboBox::~TComboBox() = default;

void TComboBox::ConnectEdit() {
  Peer(this)->OnParentNotify = [this](UINT Code, LPARAM, LRESULT&) {
    if (Peer(this)->Quiet) return false;
    switch (Code) {
      case CBN_SELCHANGE: {
        // The user picked an item: the edit line shows it at once, before the handler runs.
        const int index = ItemIndex();
        if (index >= 0) RestoreState(*this, index, Items().Strings(index));
        if (FOnChange) Dispatch(this, [&] { FOnChange(this); });
        return false;
      }
      case CBN_EDITCHANGE: {
        // The user edited the text: as on Windows, the list then has no selected item.
        if (ItemIndex() >= 0) {
          DWORD start = 0, end = 0;
          SendMessageA(HandleOf(this), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
                       reinterpret_cast<LPARAM>(&end));
          RestoreState(*this, -1, Text());
          SendMessageA(HandleOf(this), CB_SETEDITSEL, 0, MAKELPARAM(start, end));
        }
        if (FOnChange) Dispatch(this, [&] { FOnChange(this); });
        return false;
      }
      default: return false;
    }
  };
}

void TComboBox::SetStyle(TComboBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  HWND combo = HandleOf(this);
  if (!combo) return;
  std::vector<std::string> items;
  for (int i = 0; i < Items().Count(); ++i) items.push_back(Items().Strings(i));
  const int index = ItemIndex();
  const std::string text = Text();
  const TRect bounds = BoundsRect();
  Recreate(*Peer(this), "COMBOBOX", ComboStyle(Value));
  for (const std::string& item : items)
    SendMessageA(HandleOf(this), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
  RestoreState(*this, index, text);
}

TStrings& TComboBox::Items() { return *FItems; }

int32_t TComboBox::ItemIndex() const {
  return HandleOf(this) ? static_cast<int32_t>(SendMessageA(HandleOf(this), CB_GETCURSEL, 0, 0))
                        : -1;
}

void TComboBox::SetItemIndex(int32_t Value) {
  if (Value < 0 || Value >= Items().Count()) {
    RestoreState(*this, -1, std::string());
  } else {
    RestoreState(*this, Value, Items().Strings(Value));
  }
}

std::string TComboBox::Text() const { return WindowText(HandleOf(this)); }

void TComboBox::SetText(const std::string& Value) { RestoreState(*this, -1, Value); }

void TComboBox::SetItemHeight(int32_t Value) {
  FItemHeight = Value;
  const TRect bounds = BoundsRect();
  SetBounds(bounds.left, bounds.top, bounds.right - bounds.left,
            Peer(this)->AskedHeight > 0 ? Peer(this)->AskedHeight : bounds.bottom - bounds.top);
}

void TComboBox::ApplyFont() {
  TControl::ApplyFont();
  // A new font sizes the closed box anew; the height asked for stays.
  if (Peer(this)->AskedHeight > 0) {
    const TRect bounds = BoundsRect();
    SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, Peer(this)->AskedHeight);
  }
}

}  // namespace vcl
