// The control base classes of the GUI half: TControl (a component that shows as a Qt widget) and
// TWinControl (a control that holds other controls and aligns them), the one dispatch through
// which every event handler runs, and the translation of colours, fonts and 8-bit text to Qt.
//
// A control is a TComponent owned by its owner (usually the form) and shown inside its Parent,
// which is a different thing: the owner frees it, the parent holds its widget. The widget is the
// control's; when a parent's widget goes first, Qt frees the child widgets and the control
// notices (QPointer), so nothing is freed twice.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <vcl/Classes.h>
#include <vcl/Graphics.h>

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
  constexpr TSet& Include(E m) { FBits |= Bit(m); return *this; }
  constexpr TSet& Exclude(E m) { FBits &= ~Bit(m); return *this; }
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
enum TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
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

// ---- 8-bit text, colours and fonts in Qt terms ----

// The system's 8-bit text to and from Qt's text: UTF-8 on Linux, where bytes that are not valid
// UTF-8 show as U+FFFD; Windows-1252 on Windows, where characters the code page lacks become '?'.
QString ToQString(const std::string& S);
std::string FromQString(const QString& S);
// What a control keeps beside a text it shows, to give back the very bytes it was given while
// the shown text stays unchanged: the bytes when S does not survive ToQString and back, else
// an empty QVariant. FromQString(Shown, Raw) gives those bytes while Shown is still what they
// show, else Shown in the system's text.
QVariant RawTextOf(const std::string& S);
std::string FromQString(const QString& Shown, const QVariant& Raw);
// Where the controls keep those bytes: an item's data role, a widget's dynamic property.
constexpr int RawTextRole = Qt::UserRole + 0x100;
constexpr const char* RawTextProperty = "vclRawText";

// A TColor as Qt paints it: plain colours as they are, the system colours as the current
// palette's matching role (or the classic Windows default where Qt has none), clNone as a fully
// transparent colour.
QColor ColorToQColor(TColor Color);
// The installed family that draws a font name the forms use: Liberation Sans for "MS Sans
// Serif", "Arial" and "System", Liberation Serif for "Times New Roman", Liberation Mono for
// "Courier New"; any other name is handed to the font matcher as it is.
QString FontFamilyFor(const std::string& Name);
// The QFont that draws Font: that family, pixel size |Height| (a negative height is the
// character height), the four styles, fixed pitch when asked for.
QFont FontToQFont(const TFont& Font);

class TWinControl;
class TForm;

// ---- TControl ----

class TControl : public TComponent, public IFontAndColor {
 public:
  ~TControl() override;

  // The design name; also the widget's objectName, so tests can find widgets by it.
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
  void SetParentShowHint(bool Value);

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

  // Repaints the control.
  void Invalidate();
  void Repaint();

  // The Qt widget that shows the control.
  QWidget* Widget() const { return FWidget.data(); }

 protected:
  // The place and size that Left/Top/Width/Height report (a form's outer frame).
  virtual QRect BoundsRect() const;
  // The control takes ownership of AWidget (a widget without a parent yet).
  TControl(TComponent* AOwner, QWidget* AWidget);
  const char* ClassName() const override { return "TControl"; }

  // Applies font and colour to the widget; descendants with more than one Qt part extend it.
  virtual void ApplyFont();
  virtual void ApplyColor();
  // The palette role that the control's Color paints (Window for panels and buttons, Base for
  // the edit-like controls).
  virtual QPalette::ColorRole ColorRole() const { return QPalette::Window; }
  void ApplyHint();
  void SetDefaultColor(TColor Value) { FColor = Value; }
  void FireClick() { if (FOnClick) Dispatch(this, [&] { FOnClick(this); }); }

 private:
  friend class TWinControl;
  friend class TForm;
  void ParentFontChanged();
  void FontChanged();

  QPointer<QWidget> FWidget;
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
  Qt::FocusPolicy FNaturalFocus = Qt::NoFocus;
  TNotifyEvent FOnClick;
};

// The control that shows as Widget, null for a widget of no control.
TControl* FindControl(const QWidget* Widget);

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
  TWinControl(TComponent* AOwner, QWidget* AWidget);
  const char* ClassName() const override { return "TWinControl"; }
  // The area of the widget that aligned children share: the whole widget, less any border.
  virtual QRect AlignRect() const;

 protected:
  // The widgets of the Tab key chain of this control's children (and theirs), in order.
  void CollectTabChain(std::vector<QWidget*>& Chain) const;

 private:
  friend class TControl;
  class TAlignWatcher;
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  void PropagateFont();
  void PropagateShowHint();

  std::vector<TControl*> FControls;  // not owned: the owner frees them
  std::unique_ptr<TAlignWatcher> FWatcher;
  bool FAligning = false;
};

}  // namespace vcl
