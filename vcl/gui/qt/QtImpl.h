// The Qt implementation of the GUI half: what its sources share, and the Qt side of the
// controls for the tests of this implementation (tests/vcl/gui/qt/). Nothing outside
// vcl/gui/qt/ and such tests includes this header.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QModelIndex>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <vcl/gui/Buttons.h>
#include <vcl/gui/Canvas.h>
#include <vcl/gui/ComCtrls.h>
#include <vcl/gui/Controls.h>
#include <vcl/gui/Dialogs.h>
#include <vcl/gui/ExtCtrls.h>
#include <vcl/gui/Forms.h>
#include <vcl/gui/StdCtrls.h>
#include <vcl/gui/Testing.h>
#include <vcl/gui/WindowSystem.h>

class QAbstractScrollArea;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStyleOptionToolButton;
class QToolButton;
class QTreeView;

namespace vcl {

// A control's peer: its widget. The widget is the control's; when a parent's widget goes first,
// Qt frees the child widgets and the peer notices (QPointer), so nothing is freed twice.
class TQtPeer final : public TControl::TImpl {
 public:
  explicit TQtPeer(QWidget* AWidget) : Widget(AWidget), NaturalFocus(AWidget->focusPolicy()) {}
  ~TQtPeer() override;
  QPointer<QWidget> Widget;
  TControl* Control = nullptr;
  // The focus the widget takes by itself, which TabStop widens or narrows.
  Qt::FocusPolicy NaturalFocus;
  // The palette role that the control's Color paints: Window for panels and buttons, Base for
  // the edit-like controls.
  QPalette::ColorRole ColorRole = QPalette::Window;
  // A control that paints no background of its own (a label): its parent's shows through.
  bool Transparent = false;
  // A control that shows a picture in fixed colours (a speed button's glyph).
  bool FixedPicture = false;
  // A container's watcher that lays out its aligned children when its size changes.
  std::unique_ptr<QObject> AlignWatcher;
  // The filter that lends the widget's Up and Down keys to an up-down (UpDown.cpp).
  std::unique_ptr<QObject> ArrowKeys;

  void Attach(TControl& AControl) override;
  void HoldChildren(TWinControl* Holder) override;
  bool HasWindow() const override { return !Widget.isNull(); }
  void SetName(const std::string& Name) override;
  void Reparent(TControl::TImpl* Parent) override;
  void ParentGone() override {}  // Qt frees the widget with its parent's
  TRect Bounds() const override;
  void Place(const TRect& Bounds, bool ByLayout) override;
  TPoint ClientSize() const override;
  void Show(bool Visible) override;
  void Enable(bool Enabled) override;
  void SetHint(const std::string& Hint, bool Shown) override;
  void SetTabStop(bool TabStop) override;
  void SetFont(const TFont& Font) override;
  void SetColors() override;
  bool StandsOnParentColor() const override { return Transparent; }
  void Invalidate() override;
  bool HasFocus() const override;
  void Focus() override;
  void StackChildren(const std::vector<TControl*>&) override {}  // one chain per window
  void ChainTabStops(const std::vector<TControl*>& Chain) override;
  void SetArrowKeys(std::function<void(int32_t)> Step) override;
};

inline TQtPeer* Peer(const TControl* Control) {
  return Control ? static_cast<TQtPeer*>(Control->Impl()) : nullptr;
}
inline TQtPeer& Peer(const TControl& Control) { return *Peer(&Control); }

// A timer's QTimer.
class TQtTimer final : public TTimer::TImpl {
 public:
  explicit TQtTimer(std::function<void()> Piece);
  ~TQtTimer() override;
  bool Start(uint64_t Milliseconds) override;
  void Stop() override;
  bool Running() const override;
  int64_t Left(uint64_t Piece, int64_t Elapsed) const override;

 private:
  QTimer FTimer;
};

// Makes a control's implementation object over a new widget.
inline std::unique_ptr<TQtPeer> MakeImpl(QWidget* Widget,
                                         QPalette::ColorRole Role = QPalette::Window) {
  auto impl = std::make_unique<TQtPeer>(Widget);
  impl->ColorRole = Role;
  return impl;
}


// Rectangles: TRect's right and bottom edges lie outside, QRect's inside.
inline QRect ToQRect(const TRect& R) {
  return QRect(R.left, R.top, R.right - R.left, R.bottom - R.top);
}
inline TRect FromQRect(const QRect& R) {
  return {R.x(), R.y(), R.x() + R.width(), R.y() + R.height()};
}

// ---- the widgets under the controls ----

inline QWidget* WidgetOf(const TControl* Control) {
  // Null for a control that is going (its peer gone already).
  return Control && Control->Impl() ? Peer(Control)->Widget.data() : nullptr;
}
inline QWidget* WidgetOf(const TControl& Control) { return WidgetOf(&Control); }
QLabel* LabelWidget(const TLabel* Label);
QPushButton* ButtonWidget(const TButton* Button);
QToolButton* ButtonWidget(const TSpeedButton* Button);
QLineEdit* EditWidget(const TEdit* Edit);
QComboBox* ComboWidget(const TComboBox* Combo);
QPlainTextEdit* MemoWidget(const TMemo* Memo);
QListWidget* ListWidget(const TListBox* List);
// A tree view's widget: a QTreeView over a model of the nodes (TreeView.cpp).
QTreeView* TreeWidget(const TTreeView* Tree);
QToolButton* UpButton(const TUpDown* UpDown);
QToolButton* DownButton(const TUpDown* UpDown);
// The same for a control held by a smart pointer.
template <class T, class D>
QWidget* WidgetOf(const std::unique_ptr<T, D>& Control) {
  return WidgetOf(Control.get());
}
#define VCL_QT_WIDGET_OF_POINTER(Name)              \
  template <class T, class D>                       \
  auto Name(const std::unique_ptr<T, D>& Control) { \
    return Name(Control.get());                     \
  }
VCL_QT_WIDGET_OF_POINTER(LabelWidget)
VCL_QT_WIDGET_OF_POINTER(ButtonWidget)
VCL_QT_WIDGET_OF_POINTER(EditWidget)
VCL_QT_WIDGET_OF_POINTER(ComboWidget)
VCL_QT_WIDGET_OF_POINTER(MemoWidget)
VCL_QT_WIDGET_OF_POINTER(ListWidget)
VCL_QT_WIDGET_OF_POINTER(TreeWidget)
VCL_QT_WIDGET_OF_POINTER(UpButton)
VCL_QT_WIDGET_OF_POINTER(DownButton)
#undef VCL_QT_WIDGET_OF_POINTER
// A node's index in its tree view's model, the view told of the node first; invalid for none.
QModelIndex IndexOf(const TTreeNode* Node);
// The node of an index of a tree view's model, null for none.
TTreeNode* NodeOf(const QModelIndex& Index);

// The restored client geometry of a form's window, kept while it is minimised or maximised.
TRect NormalClientOf(const TForm::TImpl& Impl);

// The control that shows as Widget, null for a widget of no control.
TControl* FindControl(const QWidget* Widget);

// ---- 8-bit text, colours, fonts and pictures in Qt terms ----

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
// A TColor as the design gave it, whatever the desktop's palette: the system colours as the
// classic Windows scheme's values, plain colours as they are.
QColor DesignColorToQColor(TColor Color);
// Whether Color is one of the system colours (clWindow, clBtnFace, ...).
inline bool IsSystemColor(TColor Color) {
  return Color != clNone && (static_cast<uint32_t>(Color) & 0xFF000000u) == 0x80000000u;
}
// Sets the colours of a control's widget: its font's colour as the text roles and its Color as
// its background role. System colours follow the desktop's palette. Where the design fixes one
// of the two (black text, a navy memo) and the other, taken from the palette, would not be
// readable with it (a dark desktop), that other is taken as designed too: the classic
// scheme's value, so that the text keeps the contrast the design gave it. A transparent
// control's background is its parent's colour; where that must change the control paints it
// itself. A control showing a glyph counts as black text.
void ApplyControlColors(TControl& Control);
// A QColor as a plain TColor (0x00BBGGRR).
TColor QColorToColor(const QColor& Color);
// The installed family that draws a font name the forms use: Liberation Sans for "MS Sans
// Serif", "Arial" and "System", Liberation Serif for "Times New Roman", Liberation Mono for
// "Courier New"; any other name is handed to the font matcher as it is.
QString FontFamilyFor(const std::string& Name);
// The QFont that draws Font: that family, pixel size |Height| (a negative height is the
// character height), the four styles, fixed pitch when asked for.
QFont FontToQFont(const TFont& Font);

// A bitmap as a 24-bit QImage, and back. ImageOf shares the bitmap's pixels: painting on it
// paints the bitmap, for as long as the bitmap is neither resized nor freed.
QImage ImageOf(TBitmap& Bitmap);
QImage ToQImage(const TBitmap& Bitmap);
TBitmap FromQImage(const QImage& Image);
// The part Source of a bitmap, the pixels of the colour Transparent made transparent (clNone:
// none); a null image when nothing of it lies in the bitmap. With a Scale, for a screen of
// that many device pixels per pixel, with that device pixel ratio: drawn again at that
// resolution when the bitmap keeps its drawing, else scaled smoothly.
QImage PartImage(const TBitmap& Bitmap, const TRect& Source, TColor Transparent);
QPixmap PartImage(const TBitmap& Bitmap, const TRect& Source, TColor Transparent, qreal Scale);
// A picture greyed as the style shows a disabled widget's icon.
QPixmap DisabledImage(const QPixmap& Image);
// Image Index (0-based) of a glyph strip of NumGlyphs equal images side by side, with the
// transparent colour made transparent. A null pixmap when there is no such image.
QPixmap GlyphImage(const TBitmap& Glyph, int NumGlyphs, int Index);
// The same image for a screen of Scale device pixels per pixel, with that device pixel ratio:
// drawn again at that resolution when the glyph keeps its drawing, else scaled smoothly.
QPixmap GlyphImage(const TBitmap& Glyph, int NumGlyphs, int Index, qreal Scale);

// Paints a control in its widget's paint event: Painting draws on a canvas over the widget,
// its font the control's in the colour the widget shows text in. A button's face is drawn as
// Face gives it (a tool button's style option); without one, as a plain tool button's.
using TControlPainting = std::function<void(TCanvas& Canvas)>;
void PaintControl(TControl& Control, QWidget* Widget, const TControlPainting& Painting,
                  const QStyleOptionToolButton* Face = nullptr);

// ---- accessibility ----

// A caption as it shows: "&Name" is Name (the class library underlines the N), "&&" is one
// ampersand.
std::string WithoutAccelerators(const std::string& Caption);
// Gives a control's widget the name and description that a screen reader says: the name is
// the control's caption where it shows one, else the caption of the label whose FocusControl
// it is, else its hint; the description is the hint. The hint counts whether or not it shows
// as a tool tip.
void ApplyAccessibleText(TControl& Control);

// ---- modal windows ----

// Used by every modal window of the library: counts it and schedules the oldest queued answer,
// if any, to run on it once its modal loop runs.
void StartModal(QWidget* Modal, testing::TModalKind Kind);
// The colour box of a font dialog of the library (its items hold the plain colours); null for
// any other window, and for a font dialog without effects.
QComboBox* FontColorBox(const QWidget* FontDialog);
// The widget of a modal window an answer gets.
QWidget* WidgetOf(const testing::TModalWindow& Window);

// For the tests of this implementation: answers and a fallback that get the modal window's
// widget (a QDialog, the QMessageBox of the error box, or a form's widget).
using TWidgetAnswer = std::function<void(QWidget* Modal)>;
void QueueModalAnswer(TWidgetAnswer Answer);
void SetModalFallback(TWidgetAnswer Fallback, int DelayMs = 5000);
using testing::ClearModalAnswers;
using testing::ModalCount;
using testing::QueuedModalAnswers;

// ---- a memo's view of a very large text (Memo.cpp) ----

class TLineStore;
class TLineViewArea;

// A scrolling area over the whole of the memo's edit control (frame aside) that draws only the
// lines on the screen, scrolling by whole lines; the edit control stays empty under it.
class TMemoLineView {
 public:
  TMemoLineView(QPlainTextEdit* Edit, const TLineStore& Lines);
  ~TMemoLineView();
  TMemoLineView(const TMemoLineView&) = delete;
  TMemoLineView& operator=(const TMemoLineView&) = delete;

  // Null once the edit control's widget has gone.
  QAbstractScrollArea* Area() const;
  const TLineStore& Lines() const { return FLines; }
  // The lines on the screen now, whole or in part: First to Last, both -1 when none.
  void ShownRange(int& First, int& Last) const;
  // The lines, the edit control's scroll bar policy or wrapping changed.
  void Changed();

 private:
  const TLineStore& FLines;
  QPointer<TLineViewArea> FArea;
};
// The memo's view while it shows the lines, else null.
TMemoLineView* LineViewOf(const TMemo& Memo);

}  // namespace vcl
