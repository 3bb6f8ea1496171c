// TShape on Win32: a window of our own class, erased in its parent's colour, that the shape
// paints its figure on.
#include "Win32Gui.h"

namespace vcl {

TShape::TShape(TComponent* AOwner)
    : TControl(AOwner, MakeOwnImpl(WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE)),
      FBrush(std::make_unique<TBrush>()),
      FPen(std::make_unique<TPen>()) {
  FBrush->SetOnChange([this] { Invalidate(); });
  FPen->SetOnChange([this] { Invalidate(); });
  // The parent's colour around the figure.
  Peer(this)->Transparent = true;
  Peer(this)->OnMessage = [this](UINT Message, WPARAM W, LPARAM, LRESULT& Result) {
    if (Message == WM_ERASEBKGND) {
      HWND parent = GetParent(HandleOf(this));
      TControl* holder = FindControl(parent);
      RECT r;
      GetClientRect(HandleOf(this), &r);
      HBRUSH brush = holder && Peer(holder)->Background ? Peer(holder)->Background
                                                        : GetSysColorBrush(COLOR_BTNFACE);
      FillRect(reinterpret_cast<HDC>(W), &r, brush);
      Result = 1;
      return true;
    }
    if (Message != WM_PAINT) return false;
    PaintControl(*this, [this](TCanvas& Canvas) { Paint(Canvas); });
    Peer(this)->PaintedText = ToColorRef(FBrush->Color());
    Result = 0;
    return true;
  };
  SetDefaultColor(clBtnFace);
}

TShape::~TShape() { Peer(this)->OnMessage = nullptr; }

}  // namespace vcl
