// Panels and shapes as windows of our own class painted with GDI, and the timer over
// SetTimer/KillTimer on the library's message window.
#include "Win32Gui.h"

#include <algorithm>
#include <chrono>
#include <map>

namespace vcl {

// ---- TPanel ----

class TPanel::TPainter {
 public:
  static void Paint(TPanel& Panel) {
    HWND window = HandleOf(Panel);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT r;
    GetClientRect(window, &r);
    auto bevel = [&](TPanelBevel Kind) {
      if (Kind == bvNone) return;
      const COLORREF light = ToColorRef(clBtnHighlight);
      const COLORREF dark = ToColorRef(clBtnShadow);
      const COLORREF topLeft = Kind == bvLowered ? dark : light;
      const COLORREF bottomRight = Kind == bvLowered ? light : dark;
      for (int i = 0; i < Panel.FBevelWidth && r.right - r.left > 1 && r.bottom - r.top > 1; ++i) {
        if (Kind != bvSpace) {
          HPEN pen = CreatePen(PS_SOLID, 1, topLeft);
          HGDIOBJ old = SelectObject(dc, pen);
          MoveToEx(dc, r.left, r.bottom - 1, nullptr);
          LineTo(dc, r.left, r.top);
          LineTo(dc, r.right - 1, r.top);
          SelectObject(dc, old);
          DeleteObject(pen);
          pen = CreatePen(PS_SOLID, 1, bottomRight);
          old = SelectObject(dc, pen);
          MoveToEx(dc, r.right - 1, r.top, nullptr);
          LineTo(dc, r.right - 1, r.bottom - 1);
          LineTo(dc, r.left - 1, r.bottom - 1);
          SelectObject(dc, old);
          DeleteObject(pen);
        }
        InflateRect(&r, -1, -1);
      }
    };
    bevel(Panel.FBevelOuter);
    if (!Panel.FCaption.empty()) {
      HGDIOBJ oldFont = SelectObject(dc, Panel.Impl()->Font);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, Panel.Impl()->TextColor);
      DrawTextA(dc, Panel.FCaption.c_str(), -1, &r,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(dc, oldFont);
    }
    Panel.Impl()->PaintedText = Panel.Impl()->TextColor;
    EndPaint(window, &paint);
  }
};

TPanel::TPanel(TComponent* AOwner)
    : TWinControl(AOwner, MakeOwnImpl(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VISIBLE,
                                      WS_EX_CONTROLPARENT)) {
  Impl()->OnMessage = [this](UINT Message, WPARAM, LPARAM, LRESULT& Result) {
    if (Message != WM_PAINT) return false;
    TPainter::Paint(*this);
    Result = 0;
    return true;
  };
  SetDefaultColor(clBtnFace);
  ApplyColor();
}

void TPanel::SetCaption(const std::string& Value) {
  FCaption = Value;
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
    const int penWidth = Shape.FPen->Style() == psClear ? 0 : Shape.FPen->Width();
    HPEN pen = penWidth > 0 && Shape.FPen->Color() != clNone
                   ? CreatePen(PS_INSIDEFRAME, penWidth, ToColorRef(Shape.FPen->Color()))
                   : static_cast<HPEN>(GetStockObject(NULL_PEN));
    HBRUSH brush = Shape.FBrush->Style() == bsClear
                       ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))
                       : CreateSolidBrush(ToColorRef(Shape.FBrush->Color()));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    // The figure's box as the class library computes it: inside the pen, squared for the
    // square and circular figures and centred.
    int x = penWidth / 2;
    int y = x;
    int w = client.right - penWidth + 1;
    int h = client.bottom - penWidth + 1;
    if (penWidth == 0) {
      --w;
      --h;
    }
    const int s = std::min(w, h);
    const TShapeType kind = Shape.FShape;
    if (kind == stSquare || kind == stRoundSquare || kind == stCircle) {
      x += (w - s) / 2;
      y += (h - s) / 2;
      w = s;
      h = s;
    }
    switch (kind) {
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
    Shape.Impl()->PaintedText = ToColorRef(Shape.FBrush->Color());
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
  Impl()->Transparent = true;
  Impl()->OnMessage = [this](UINT Message, WPARAM W, LPARAM, LRESULT& Result) {
    if (Message == WM_ERASEBKGND) {
      HWND parent = GetParent(HandleOf(this));
      TControl* holder = FindControl(parent);
      RECT r;
      GetClientRect(HandleOf(this), &r);
      HBRUSH brush = holder && holder->Impl()->Background ? holder->Impl()->Background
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

TShape::~TShape() {
  if (Impl()) Impl()->OnMessage = nullptr;
}

void TShape::SetShape(TShapeType Value) {
  FShape = Value;
  Invalidate();
}

// ---- TTimer ----

namespace {

// The longest piece of a long interval that one SetTimer is given (Windows takes up to
// 0x7FFFFFFF ms).
constexpr uint64_t kLongestPiece = 1u << 30;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::map<UINT_PTR, TTimer*>& Timers() {
  static std::map<UINT_PTR, TTimer*> timers;
  return timers;
}

}  // namespace

// The window system's timer: its id on the message window and the piece it was set for.
class TTimer::TImpl {
 public:
  UINT_PTR Id = 0;
  bool Active = false;
  uint64_t Piece = 0;
  void Stop() {
    if (Active) KillTimer(MessageWindow(), Id);
    Active = false;
  }
  // TTimer's private members, for the message window's tick.
  static void Fire(TTimer& Timer) { Timer.Timeout(); }
};

void TimerTick(UINT_PTR Id) {
  auto found = Timers().find(Id);
  if (found != Timers().end()) TTimer::TImpl::Fire(*found->second);
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FImpl(std::make_unique<TImpl>()) {
  static UINT_PTR next = 1;
  FImpl->Id = next++;
  Timers()[FImpl->Id] = this;
}

TTimer::~TTimer() {
  FImpl->Stop();
  Timers().erase(FImpl->Id);
}

void TTimer::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  UpdateTimer();
}

void TTimer::SetInterval(uint32_t Value) {
  // The same interval again leaves a running count alone.
  if (Value == FInterval) return;
  FInterval = Value;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent Value) {
  FOnTimer = std::move(Value);
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  FImpl->Stop();
  if (FEnabled && FInterval != 0 && FOnTimer) Arm(FInterval);
}

void TTimer::Arm(uint64_t Milliseconds) {
  FRemaining = Milliseconds;
  FStartedAt = NowMs();
  FImpl->Piece = std::min(Milliseconds, kLongestPiece);
  if (!SetTimer(MessageWindow(), FImpl->Id, static_cast<UINT>(FImpl->Piece), nullptr)) {
    FImpl->Active = false;
    throw EOutOfResources("Not enough timers available");
  }
  FImpl->Active = true;
}

void TTimer::Timeout() {
  if (!FImpl->Active) return;
  const uint64_t piece = FImpl->Piece;
  if (FRemaining > piece) {
    Arm(FRemaining - piece);  // more of a long interval to go
    return;
  }
  if (FInterval > kLongestPiece) {
    Arm(FInterval);
  } else {
    FRemaining = FInterval;  // the timer repeats by itself
    FStartedAt = NowMs();
  }
  Tick();
}

bool TTimer::Ticking() const { return FImpl->Active; }

int64_t TTimer::RemainingTime() const {
  if (!FImpl->Active) return -1;
  const int64_t inPiece =
      std::max<int64_t>(0, static_cast<int64_t>(FImpl->Piece) - (NowMs() - FStartedAt));
  return inPiece + static_cast<int64_t>(FRemaining > FImpl->Piece ? FRemaining - FImpl->Piece : 0);
}

void TTimer::Tick() {
  ++FTickCount;
  if (FOnTimer) Dispatch(this, [&] { FOnTimer(this); });
}

}  // namespace vcl
