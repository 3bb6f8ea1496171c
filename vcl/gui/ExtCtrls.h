// Panels, shapes and timers. The brush and pen of a shape are the canvas's (vcl/gui/Canvas.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <vcl/gui/Canvas.h>
#include <vcl/gui/Controls.h>

namespace vcl {

enum TPanelBevel : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };

// A container with an optional bevel and a centred caption (drawn behind its children).
class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* AOwner);
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  TPanelBevel BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TPanelBevel Value);
  int32_t BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int32_t Value);

 protected:
  const char* ClassName() const override { return "TPanel"; }
  // Aligned children stay inside the bevel.
  TRect AlignRect() const override;

 private:
  // What paints the panel on the window system in use.
  class TPainter;
  friend class TPainter;
  // The bevel and the caption over the client area (the window system has filled it with the
  // panel's colour); the canvas's font starts as the panel's.
  void Paint(TCanvas& Canvas) const;
  std::string FCaption;
  TPanelBevel FBevelOuter = bvRaised;
  int32_t FBevelWidth = 1;
};

enum TShapeType : uint8_t {
  stRectangle,
  stSquare,
  stRoundRect,
  stRoundSquare,
  stEllipse,
  stCircle
};

// A painted figure: stCircle is the largest circle centred in the control.
class TShape : public TControl {
 public:
  explicit TShape(TComponent* AOwner);
  ~TShape() override;
  TShapeType Shape() const { return FShape; }
  void SetShape(TShapeType Value);
  TBrush& Brush() { return *FBrush; }
  const TBrush& Brush() const { return *FBrush; }
  TPen& Pen() { return *FPen; }
  const TPen& Pen() const { return *FPen; }
  // How many times the shape has painted itself (tests see a colour change reach the screen).
  int PaintCount() const { return FPaintCount; }

 protected:
  const char* ClassName() const override { return "TShape"; }

 private:
  class TPainter;
  friend class TPainter;
  // The width of the outline the pen draws (0 for psClear), and the figure's box in a client
  // area of Width x Height: inside the pen, squared for the square and circular figures and
  // centred.
  int32_t OutlineWidth() const;
  TRect FigureRect(int32_t Width, int32_t Height) const;
  // The figure with the shape's pen and brush over the client area.
  void Paint(TCanvas& Canvas);
  TShapeType FShape = stRectangle;
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TPen> FPen;
  int FPaintCount = 0;
};

// A timer that cannot be had: "Not enough timers available".
class EOutOfResources : public Exception {
 public:
  using Exception::Exception;
};

// A timer that raises OnTimer every Interval milliseconds while Enabled, through the message
// loop (modal loops included). The interval is an unsigned count of milliseconds: assigning
// the current one changes nothing; assigning another one restarts the count while the timer is
// on; 0 stops the ticks although Enabled stays true. Intervals beyond what the window system's
// timers take (about 24.8 days and up, as -1 read as 4294967295 ms) are counted in pieces and tick
// only when the whole interval has passed. Without an OnTimer handler the timer does not run. The
// window system's timer underneath is the timer's TImpl. Switching it on where no timer can run (a
// thread without an event loop) raises EOutOfResources ("Not enough timers available"); no ticks
// come then.
class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  uint32_t Interval() const { return FInterval; }
  void SetInterval(uint32_t Value);
  const TNotifyEvent& OnTimer() const { return FOnTimer; }
  void SetOnTimer(TNotifyEvent Value);

  // For tests: whether ticks are coming (enabled, non-zero interval, a handler), the
  // milliseconds until the next one (-1 when none is coming), and a tick now: OnTimer through
  // the dispatch, exactly as a real tick runs it; the count to the next tick is not touched.
  bool Ticking() const;
  int64_t RemainingTime() const;
  void Tick();
  // How many ticks have fired (real ones and Tick()).
  int TickCount() const { return FTickCount; }

 protected:
  const char* ClassName() const override { return "TTimer"; }

 private:
  void UpdateTimer();
  void Arm(uint64_t Milliseconds);
  // The end of a piece, from the window system's timer.
  void Timeout();

 public:
  // The window system's timer (vcl/gui/WindowSystem.h).
  class TImpl;

 private:
  bool FEnabled = true;
  uint32_t FInterval = 1000;
  TNotifyEvent FOnTimer;
  std::unique_ptr<TImpl> FImpl;
  uint64_t FPiece = 0;      // what the window system's timer was started for
  uint64_t FRemaining = 0;  // of a long interval, counted in pieces
  int64_t FStartedAt = 0;   // steady-clock ms when the current piece began
  int FTickCount = 0;
};

}  // namespace vcl
