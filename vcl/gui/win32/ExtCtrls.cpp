// Panels and shapes as windows of our own class painted with GDI.
#include "Win32Gui.h"

#include <algorithm>

namespace vcl {

// ---- TPanel ----

class TPanel::TPainter {
 public:
  static void Paint(TPanel& Panel) {
    HWND window = HandleOf(Panel);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    auto drawRing = [dc](const TRect& Ring, TColor TopLeft, TColor BottomRight) {
      HPEN pen = CreatePen(PS_SOLID, 1, ToColorRef(TopLeft));
      HGDIOBJ old = SelectObject(dc, pen);
      MoveToEx(dc, Ring.left, Ring.bottom - 1, nullptr);
      LineTo(dc, Ring.left, Ring.top);
      LineTo(dc, Ring.right - 1, Ring.top);
      SelectObject(dc, old);
      DeleteObject(pen);
      pen = CreatePen(PS_SOLID, 1, ToColorRef(BottomRight));
      old = SelectObject(dc, pen);
      MoveToEx(dc, Ring.right - 1, Ring.top, nullptr);
      LineTo(dc, Ring.right - 1, Ring.bottom - 1);
      LineTo(dc, Ring.left - 1, Ring.bottom - 1);
      SelectObject(dc, old);
      DeleteObject(pen);
    };
    const TRect inside =
        Panel.PaintBevel({client.left, client.top, client.right, client.bottom}, drawRing);
    RECT r{inside.left, inside.top, inside.right, inside.bottom};
    if (!Panel.FCaption.empty()) {
      HGDIOBJ oldFont = SelectObject(dc, Peer(Panel)->Font);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, Peer(Panel)->TextColor);
      DrawTextA(dc, Panel.FCaption.c_str(), -1, &r,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(dc, oldFont);
    }
    Peer(Panel)->PaintedText = Peer(Panel)->TextColor;
    EndPaint(window, &paint);
  }
};

TPanel::TPanel(TComponent* AOwner)
    : TWinControl(AOwner, MakeOwnImpl(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VISIBLE,
                                      WS_EX_CONTROLPARENT)) {
  Peer(this)->OnMessage = [this](UINT Message, WPARAM, LPARAM, LRESULT& Result) {
    if (Message != WM_PAINT) return false;
    TPainter::Paint(*this);
    Result = 0;
    return true;
  };
  SetDefaultColor(clBtnFace);
  ApplyColor();
}

// ---- TShape ----

class TShape::TPainter {
 public:
  static void Paint(TShape& Shape) {
    HWND window = HandleOf(Shape);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    ++Shape.FPaintCount;
    RECT client;
    GetClientRect(window, &client);
    const int penWidth = Shape.OutlineWidth();
    HPEN pen = penWidth > 0 && Shape.FPen->Color() != clNone
                   ? CreatePen(PS_INSIDEFRAME, penWidth, ToColorRef(Shape.FPen->Color()))
                   : static_cast<HPEN>(GetStockObject(NULL_PEN));
    HBRUSH brush = Shape.FBrush->Style() == bsClear
                       ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))
                       : CreateSolidBrush(ToColorRef(Shape.FBrush->Color()));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    const TRect figure = Shape.FigureRect(client.right, client.bottom);
    const int x = figure.left, y = figure.top;
    const int w = figure.right - figure.left, h = figure.bottom - figure.top;
    const int s = std::min(w, h);
    switch (Shape.FShape) {
      case stRectangle:
      case stSquare: ::Rectangle(dc, x, y, x + w, y + h); break;
      case stRoundRect:
      case stRoundSquare: RoundRect(dc, x, y, x + w, y + h, s / 4, s / 4); break;
      case stEllipse:
      case stCircle: ::Ellipse(dc, x, y, x + w, y + h); break;
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    if (Shape.FPen->Style() != psClear && penWidth > 0 && Shape.FPen->Color() != clNone)
      DeleteObject(pen);
    if (Shape.FBrush->Style() != bsClear) DeleteObject(brush);
    Peer(Shape)->PaintedText = ToColorRef(Shape.FBrush->Color());
    EndPaint(window, &paint);
  }
};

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
    TPainter::Paint(*this);
    Result = 0;
    return true;
  };
  SetDefaultColor(clBtnFace);
}

TShape::~TShape() { Peer(this)->OnMessage = nullptr; }

}  // namespace vcl
