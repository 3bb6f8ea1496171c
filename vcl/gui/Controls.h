// The control base classes of the GUI half: TControl (a component that shows on the screen) and
// TWinControl (a control that holds other controls and aligns them), and the one dispatch
// through which every event handler runs.
//
// A control is a TComponent owned by its owner (usually the form) and shown inside its Parent,
// which is a different thing: the owner frees it, the parent holds it on the screen.
//
// These headers name no window system. What shows a control on the screen is the control's
// peer (TControl::TImpl), whose primitives vcl/gui/WindowSystem.h declares and each window
// system implements in its own folder (vcl/gui/qt/, vcl/gui/win32/). The class declarations,
// the events, the rules, the state kept here and the test-support interface (vcl/gui/Testing.h)
// are the same for every window system.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <vcl/Classes.h>
#include <vcl/Graphics.h>
#include <vcl/Placement.h>

namespace vcl {

// A small set of enumeration members (the class library's "set of" types).
template <class E>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> members) {
    for (E m : members) FBits |= Bit(m);
  }
  constexpr bool Contains(E m) const { return (FBits & Bit(m)) != 0; }
  constexpr TSet& Include(E m) {
    FBits |= Bit(m);
    return *this;
  }
  constexpr TSet& Exclude(E m) {
    FBits &= ~Bit(m);
    return *this;
  }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr bool operator==(const TSet&) const = default;

 private:
  static constexpr uint32_t Bit(E m) { return 1u << static_cast<uint32_t>(m); }
  uint32_t FBits = 0;
};

// Events. Sender is the control that raised the event, or null where a handler is called
// directly with none.
using TNotifyEvent = std::function<void(TObject* Sender)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// Border styles of forms; controls with a border (a memo) use the first two.
enum TFormBorderStyle : uint8_t {
  bsNone,
  bsSingle,
  bsSizeable,
  bsDialog,
  bsToolWindow,
  bsSizeToolWin
};
using TBorderStyle = TFormBorderStyle;

enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Cursors, as the class library numbers them.
using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crIBeam = -4;
constexpr TCursor crHourGlass = -11;

// ---- the one dispatch ----

// Runs Handler; an exception that leaves it is reported through the application's exception
// handling (a message box titled with the application's title) and goes no further, so the
// program goes on. Returns false when Handler raised. Every event of every control runs
// through here.
bool Dispatch(TObject* Sender, const std::function<void()>& Handler);

// The RGB value (0x00BBGGRR) that Color paints on the screen: plain colours as they are, the
// system colours as the desktop's current scheme gives them (the classic Windows scheme where
// the window system has none), clNone as black. The window system answers.
TColor ColorToRGB(TColor Color);

class TWinControl;
class TForm;

// ---- TControl ----

class TControl : public TComponent, public IFontAndColor {
 public:
  ~TControl() override;

  // The control's peer on the window system in use (vcl/gui/WindowSystem.h).
  class TImpl;

  // The design name; the window system also gives it to what shows the control, so that tools
  // of that window system find the control by it.
  void SetName(const std::string& Value);

  TWinControl* Parent() const { return FParent; }
  void SetParent(TWinControl* AParent);
  // The form that holds this control (itself for a form), null when not on one.
  TForm* ParentForm() const;

  // Place and size within the parent's client area, in pixels.
  int32_t Left() const;
  void SetLeft(int32_t Value);
  int32_t Top() const;
  void SetTop(int32_t Value);
  int32_t Width() const;
  void SetWidth(int32_t Value);
  int32_t Height() const;
  void SetHeight(int32_t Value);
  virtual void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
  int32_t ClientWidth() const;
  int32_t ClientHeight() const;

  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }

  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value);
  // Without a ShowHint of its own (ParentShowHint, the default) a control follows its parent.
  bool ShowHint() const;
  void SetShowHint(bool Value);
  bool ParentShowHint() const { return FParentShowHint; }

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);

  // Position in the Tab key order among the controls of the same parent; new controls go last.
  int32_t TabOrder() const { return FTabOrder; }
  void SetTabOrder(int32_t Value);
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value);

  // IFontAndColor. Font() is the control's own font object; changing it redraws the control
  // and ends ParentFont. A control with ParentFont (the default) takes a copy of its parent's
  // font whenever that changes.
  TFont& Font() override { return *FFont; }
  const TFont& Font() const { return *FFont; }
  void SetFont(const TFont& Value) { FFont->Assign(Value); }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  TColor Color() const override { return FColor; }
  void SetColor(TColor Value) override;

  const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent Value) { FOnClick = std::move(Value); }
  // Fires OnClick through the dispatch, as a click of the user would.
  virtual void Click();

  // Has the control repainted by the message loop.
  void Invalidate();

  // What shows the control on the window system; it lives as long as the control (what it
  // shows may go first, with a parent window that took its children's windows with it).
  TImpl* Impl() const { return FImpl.get(); }

 protected:
  // The place and size that Left/Top/Width/Height report (a form's outer frame): left, top,
  // right and bottom, the right and bottom edges exclusive.
  virtual TRect BoundsRect() const;
  // The control takes ownership of AImpl, made by the descendant's constructor.
  TControl(TComponent* AOwner, std::unique_ptr<TImpl> AImpl);
  const char* ClassName() const override { return "TControl"; }

  // Applies font and colour to the screen; descendants with more than one part extend it.
  virtual void ApplyFont();
  virtual void ApplyColor();
  void ApplyHint();
  void SetDefaultColor(TColor Value) { FColor = Value; }
  void FireClick() {
    if (FOnClick) Dispatch(this, [&] { FOnClick(this); });
  }

 private:
  friend class TWinControl;
  friend class TForm;
  void ParentFontChanged();
  void FontChanged();

  std::unique_ptr<TImpl> FImpl;
  TWinControl* FParent = nullptr;
  std::unique_ptr<TFont> FFont;
  bool FParentFont = true;
  bool FCopyingParentFont = false;
  TColor FColor = clBtnFace;
  bool FVisible = true;
  bool FEnabled = true;
  std::string FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  TAlign FAlign = alNone;
  int32_t FTabOrder = -1;
  bool FTabStop = false;
  TNotifyEvent FOnClick;
};

// Frees a component now (vcl::FreeComponent) when the pointer goes: a caller that makes a
// form owned by the application and frees it after showing it modally holds it in one of these.
struct TComponentFree {
  void operator()(TComponent* AComponent) const { FreeComponent(AComponent); }
};
template <class T>
using TOwnedPtr = std::unique_ptr<T, TComponentFree>;

// ---- TWinControl ----

// A control that holds other controls. It lays out its aligned children whenever its size,
// their size, their visibility or their alignment changes: alTop strips from the top, alBottom
// from the bottom, alLeft and alRight from the sides, alClient the rest, in the order the
// children were placed.
class TWinControl : public TControl {
 public:
  ~TWinControl() override;

  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int Index) const { return FControls.at(static_cast<size_t>(Index)); }

  // Lays out the aligned children now.
  void Realign();
  // The Tab key order of this control's children (and theirs), as TabOrder gives it.
  void UpdateTabOrder();

  // Whether the control or one of its children has the keyboard focus.
  bool Focused() const;
  void SetFocus();

 protected:
  TWinControl(TComponent* AOwner, std::unique_ptr<TControl::TImpl> AImpl);
  const char* ClassName() const override { return "TWinControl"; }
  // The area of the client that aligned children share: the whole client, less any border.
  virtual TRect AlignRect() const;

 protected:
  // The controls of the Tab key chain of this control's children (and theirs), in order.
  void CollectTabChain(std::vector<TControl*>& Chain) const;

 private:
  friend class TControl;
  // Each holder's children in the Tab key order, for a window system that keeps one per parent.
  void StackInTabOrder();
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  void PropagateFont();
  void PropagateShowHint();

  std::vector<TControl*> FControls;  // not owned: the owner frees them
  bool FAligning = false;
};

}  // namespace vcl
