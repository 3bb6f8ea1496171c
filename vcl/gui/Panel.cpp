// The parts of a panel that need no window system: its properties, the room its bevel takes
// from aligned children, and its painting: the bevel's rings and the centred caption.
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

void TPanel::Paint(TCanvas& Canvas) const {
  const TRect client{0, 0, ClientWidth(), ClientHeight()};
  TRect inside = client;
  if (FBevelOuter != bvNone) {
    // A lowered bevel is lit from the bottom right, a raised one from the top left.
    const TColor topLeft = FBevelOuter == bvLowered ? clBtnShadow : clBtnHighlight;
    const TColor bottomRight = FBevelOuter == bvLowered ? clBtnHighlight : clBtnShadow;
    // Ring by ring from the outside in, while there is room for one.
    for (int i = 0;
         i < FBevelWidth && inside.right - inside.left > 1 && inside.bottom - inside.top > 1; ++i) {
      TRect ring = inside;
      if (FBevelOuter != bvSpace) Canvas.Frame3D(ring, topLeft, bottomRight, 1);
      inside = {inside.left + 1, inside.top + 1, inside.right - 1, inside.bottom - 1};
    }
  }
  if (!FCaption.empty()) Canvas.TextRect(inside, FCaption, taCenter);
}

}  // namespace vcl
