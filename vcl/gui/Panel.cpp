// The parts of a panel that need no window system: its properties, the room its bevel takes
// from aligned children, and the rings and colours of the bevel it paints.
#include <vcl/gui/ExtCtrls.h>

#include <algorithm>

namespace vcl {

void TPanel::SetCaption(const std::string& Value) {
  FCaption = Value;
  ApplyHint();  // the caption is also what names the panel to a screen reader
  Invalidate();
}

void TPanel::SetBevelOuter(TPanelBevel Value) {
  FBevelOuter = Value;
  Realign();
  Invalidate();
}

void TPanel::SetBevelWidth(int32_t Value) {
  FBevelWidth = std::max(Value, 1);
  Realign();
  Invalidate();
}

TRect TPanel::AlignRect() const {
  const int inset = FBevelOuter != bvNone ? FBevelWidth : 0;
  const TRect all = TWinControl::AlignRect();
  return {all.left + inset, all.top + inset, all.right - inset, all.bottom - inset};
}

TRect TPanel::PaintBevel(TRect Client, const TBevelRing& DrawRing) const {
  const TPanelBevel kind = FBevelOuter;
  if (kind == bvNone) return Client;
  // A lowered bevel is lit from the bottom right, a raised one from the top left.
  const TColor topLeft = kind == bvLowered ? clBtnShadow : clBtnHighlight;
  const TColor bottomRight = kind == bvLowered ? clBtnHighlight : clBtnShadow;
  for (int i = 0;
       i < FBevelWidth && Client.right - Client.left > 1 && Client.bottom - Client.top > 1; ++i) {
    if (kind != bvSpace) DrawRing(Client, topLeft, bottomRight);
    Client = {Client.left + 1, Client.top + 1, Client.right - 1, Client.bottom - 1};
  }
  return Client;
}

}  // namespace vcl
