// The window-system interface: the primitives that a window system gives the class library, as
// abstract classes that each window system's folder implements (vcl/gui/qt/, vcl/gui/win32/).
// The rules of the class library (what a parent, an alignment, a hint, a Tab order, a visible
// flag or an error box mean) are written once in vcl/gui/*.cpp on top of these calls; a window
// system only does what its toolkit does. A primitive left out or given the wrong signature is
// a compile error where the window system makes its concrete class (they are all final).
//
// This is the place to start for a further window system: implement every class here, then the
// controls' own files (one per control, the same names in every window system's folder).
//
// Private to the GUI half: only vcl/gui/ includes it, never a public header nor a program.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <vcl/Classes.h>
#include <vcl/Graphics.h>
#include <vcl/gui/ComCtrls.h>
#include <vcl/gui/Controls.h>
#include <vcl/gui/Dialogs.h>
#include <vcl/gui/ExtCtrls.h>
#include <vcl/gui/Forms.h>
#include <vcl/gui/StdCtrls.h>

namespace vcl {

// What shows one control on the window system: a widget, a window. Made by the control's
// constructor (the window system's file of that control), owned by the control, and gone with
// it; what it shows may go first, with a parent window that took it along (HasWindow false
// then, and every other call does nothing).
class TControl::TImpl {
 public:
  virtual ~TImpl() = default;

  // The control is made: the peer learns whose it is and takes its first font and colours.
  virtual void Attach(TControl& Control) = 0;
  // The control holds children (a TWinControl): the peer tells it of its size changes by
  // Realign. Null when the holder goes.
  virtual void HoldChildren(TWinControl* Holder) = 0;
  virtual bool HasWindow() const = 0;
  // The design name, for tools of the window system that find controls by name.
  virtual void SetName(const std::string& Name) = 0;

  // Shown inside Parent (null: inside nothing), at the place it had.
  virtual void Reparent(TControl::TImpl* Parent) = 0;
  // The parent control goes while this control stays.
  virtual void ParentGone() = 0;
  // The place in the parent's client area (right and bottom exclusive), and a new one; ByLayout
  // when the parent's alignment places the control rather than the program.
  virtual TRect Bounds() const = 0;
  virtual void Place(const TRect& Bounds, bool ByLayout) = 0;
  // The client area's width and height.
  virtual TPoint ClientSize() const = 0;
  virtual void Show(bool Visible) = 0;
  virtual void Enable(bool Enabled) = 0;

  // The hint as a tool tip (Shown: ShowHint holds), and what a screen reader says.
  virtual void SetHint(const std::string& Hint, bool Shown) = 0;
  virtual void SetTabStop(bool TabStop) = 0;
  // Draws with Font from now on.
  virtual void SetFont(const TFont& Font) = 0;
  // Takes the control's Color and its font's colour.
  virtual void SetColors() = 0;
  // Whether the control paints no background of its own and shows its parent's colour, which
  // it must then be told of when it changes.
  virtual bool StandsOnParentColor() const = 0;
  // Painted again by the message loop.
  virtual void Invalidate() = 0;

  // Whether the control or one of its children has the keyboard focus, and taking it.
  virtual bool HasFocus() const = 0;
  virtual void Focus() = 0;
  // The Tab key order: the control's children in their order (where the window system keeps
  // an order per parent), and the whole chain of a window's tab stops (where it keeps one per
  // window).
  virtual void StackChildren(const std::vector<TControl*>& InTabOrder) = 0;
  virtual void ChainTabStops(const std::vector<TControl*>& Chain) = 0;
  // The Up and Down keys in the control call Step with +1 and -1 in place of what they do
  // there (an up-down's associate); an empty Step gives them back.
  virtual void SetArrowKeys(std::function<void(int32_t Direction)> Step) = 0;
};

// What shows a form beyond its control's peer: its top-level window's show states, closing, the
// first focus and the modal loop. Made by the form's constructor, owned by the form.
class TForm::TImpl {
 public:
  virtual ~TImpl() = default;
  // Whether the window is on the screen (in any state).
  virtual bool Showing() const = 0;
  // Shows the window in State; and the state of a window that shows, and a new one for it.
  virtual void ShowInState(TWindowState State) = 0;
  virtual TWindowState ShownState() const = 0;
  virtual void SetShownState(TWindowState State) = 0;
  virtual void HideWindow() = 0;
  // Closes the window as the close box does, once the form has agreed.
  virtual void CloseWindow() = 0;
  // Gives the focus to the first of Chain that can take it, unless a control of the window
  // has it already.
  virtual void FocusFirstControl(const std::vector<TControl*>& Chain) = 0;
  // Whether ShowModal's loop runs, and ending it.
  virtual bool InModalLoop() const = 0;
  virtual void EndModalLoop() = 0;

  // ShowModal on the window system, made before the form shows: the other windows blocked, the
  // form's window made modal. It may outlive the form, which a handler can free meanwhile.
  class TModalSession {
   public:
    virtual ~TModalSession() = default;
    // The form shows: the modal window is counted and a queued test answer scheduled on it.
    virtual void Started() = 0;
    // Runs the modal loop until EndModalLoop, the window hides or the form is freed.
    virtual void Loop() = 0;
    // The loop is over: the other windows take input again.
    virtual void Unblock() = 0;
    // ... and, while the form still exists, its window hidden and no longer modal.
    virtual void End() = 0;
  };
  virtual std::unique_ptr<TModalSession> BeginModal() = 0;

 protected:
  // The window's close box (or the system menu, or Alt+F4): whether the window may close now,
  // the form asked.
  static bool CloseRequested(TForm& Form);
};

// A timer of the window system, which repeats a piece of some milliseconds from the message
// loop until it is stopped.
class TTimer::TImpl {
 public:
  virtual ~TImpl() = default;
  // Starts the timer for pieces of Milliseconds (at most 2^30); false where no timer can be had.
  virtual bool Start(uint64_t Milliseconds) = 0;
  virtual void Stop() = 0;
  virtual bool Running() const = 0;
  // The milliseconds left of the running piece of Piece ms, Elapsed ms after it began.
  virtual int64_t Left(uint64_t Piece, int64_t Elapsed) const = 0;
};

// The message loop of TApplication::Run: runs until Quit (or until Done holds, where the loop
// asks), handling every window's events.
class TApplication::TImpl {
 public:
  virtual ~TImpl() = default;
  virtual void Run(const std::function<bool()>& Done) = 0;
  virtual void Quit() = 0;
};

// What shows a tree view's nodes: the native tree control, which mirrors the nodes the class
// library keeps (vcl/gui/TreeNodes.h). Made by the tree view's constructor, owned by it.
class TTreeView::TImpl {
 public:
  virtual ~TImpl() = default;
  // The nodes the control shows, from the tree view's start; null as it goes.
  virtual void Bind(TTreeNodes::TImpl* Store) = 0;
  // Not redrawn between the two; at the end the control knows every node and draws once.
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  // Item was added as the last child of its parent; InUpdate while an update is open. False
  // when the control takes no more items. A control may take the nodes of an update later (at
  // its end, or when a call needs them); a node it refuses then goes from the store with the
  // nodes below it (TTreeNodes::TImpl::Remove), and the call raises EOutOfResources.
  virtual bool Added(TTreeNode::TImpl& Item, bool InUpdate) = 0;
  // Every node is about to go, and has gone.
  virtual void BeginClear() = 0;
  virtual void EndClear() = 0;
  // Item and the nodes below it are about to go (still in their places), and have gone.
  virtual void BeginDelete(TTreeNode::TImpl& Item) = 0;
  virtual void EndDelete() = 0;
  virtual void TextChanged(TTreeNode::TImpl& Item) = 0;
  virtual bool Expanded(TTreeNode::TImpl& Item) = 0;
  virtual void SetExpanded(TTreeNode::TImpl& Item, bool Value) = 0;
  virtual bool IsSelected(TTreeNode::TImpl& Item) = 0;
  // The selected node, null for none; selecting one (null: none) raises no event.
  virtual TTreeNode* Selected() const = 0;
  virtual void Select(TTreeNode::TImpl* Item) = 0;
  // The buttons, lines, lines at the root, in-place editing and the selection's showing.
  virtual void SetDecoration(bool Buttons, bool Lines, bool Root, bool ReadOnly,
                             bool HideSelection) = 0;
  virtual int32_t Indent() const = 0;
  virtual void SetIndent(int32_t Value) = 0;

 protected:
  // What the control reports: a paint of its view, the user's click (after the click has moved
  // the selection).
  static void Painted(TTreeView& Tree);
  static void Clicked(TTreeView& Tree);
};

// A push button's caption and default state on the window system's control: made by the window
// system over the button's peer, owned by the button; nothing once the window has gone.
class TButtonPeer {
 public:
  virtual ~TButtonPeer() = default;
  virtual void SetCaption(const std::string& Caption) = 0;
  virtual void SetDefault(bool Default) = 0;
};

// A one-line edit's text on the window system's control: made by the window system over the
// edit's peer, owned by the edit. Once the window has gone the text is empty and the changes do
// nothing.
class TEditPeer {
 public:
  virtual ~TEditPeer() = default;
  // The text as it was given (bytes that the control cannot show kept as they were); a text
  // that differs is reported as the user's changes are.
  virtual std::string Text() const = 0;
  virtual void SetText(const std::string& Value) = 0;
  virtual bool ReadOnly() const = 0;
  virtual void SetReadOnly(bool Value) = 0;
};

// The items of a list box, or of a combo box's list, on the window system's control: made by the
// window system over the control's peer, owned by the control. Once the control's window has
// gone, Count is 0, Selected -1, and the changes do nothing. No call raises an event; the
// toolkit may move the selection on its own meanwhile, which the caller puts back.
class TListItemsPeer {
 public:
  virtual ~TListItemsPeer() = default;
  virtual bool HasWindow() const = 0;
  virtual int Count() const = 0;
  virtual std::string Item(int Index) const = 0;
  virtual void SetItem(int Index, const std::string& S) = 0;
  virtual void InsertItem(int Index, const std::string& S) = 0;
  virtual void DeleteItem(int Index) = 0;
  // Every item goes (a combo box's edit line is emptied with them).
  virtual void ClearItems() = 0;
  // Not redrawn between true and false.
  virtual void SetUpdating(bool Updating) = 0;
  // The selected item, -1 for none; selecting one, -1 for none.
  virtual int Selected() const = 0;
  virtual void Select(int Index) = 0;
  // A list box's: every line Height pixels high; the control's colours set anew.
  virtual void SetItemHeight(int32_t Height) = 0;
  virtual void ColorsSet() = 0;
};

// A combo box's items with its edit line.
class TComboItemsPeer : public TListItemsPeer {
 public:
  // The edit line's text as it was given (bytes that the control cannot show kept as they
  // were), and the item index and the text set together.
  virtual std::string Text() const = 0;
  virtual void SetState(int Index, const std::string& Text) = 0;
  // No item is selected any more; the edit line keeps its text and caret.
  virtual void DropSelection() = 0;
  // The control shown in another style, with the same items (the item index and the text are
  // the caller's to put back).
  virtual void Restyle(TComboBoxStyle Style) = 0;
  // The control's font set anew.
  virtual void FontSet() = 0;
};

// A font as a font dialog shows it and as the user chose it.
struct TFontPick {
  std::string Face;    // the installed face
  int32_t Height = 0;  // in pixels, negative for the character height; 0 for none
  TFontStyles Style;
  TColor Color = clBlack;  // a plain colour
};

class TLineStore;
class TMemoLineView;

// What shows a memo's lines beyond its control's peer: the edit control's own lines, and the
// view that shows a very large text in its place (vcl/gui/MemoLines.h). Made by the window
// system over the memo's peer, owned by the memo. None of these calls raises OnChange.
class TMemoPeer {
 public:
  virtual ~TMemoPeer() = default;
  // Whether the edit control's window exists.
  virtual bool HasWindow() const = 0;
  // The lines of the edit control's text.
  virtual TStrings& EditLines() = 0;
  // The edit control's text made Lines, in one call.
  virtual void SetEditLines(const TLineStore& Lines) = 0;
  // The view shown over Lines (null: hidden, the edit control shown again), and told that its
  // lines, the memo's scroll bars, wrapping or font changed; the view while it shows, else null.
  virtual void ShowLineView(const TLineStore* Lines) = 0;
  virtual void LineViewChanged() = 0;
  virtual TMemoLineView* LineView() const = 0;
};

// What the window system gives the whole program.
class TWindowSystem {
 public:
  virtual ~TWindowSystem() = default;
  // Starts the window system for the process, with the program's arguments (null for none),
  // unless it runs already; it stays for the process.
  virtual void Start(int* Argc, char** Argv) = 0;
  virtual std::unique_ptr<TApplication::TImpl> NewLoop() = 0;
  // Handles the events that are waiting, then returns.
  virtual void ProcessMessages() = 0;
  // The cursor of every window: From was shown, Cursor is to be (crDefault: each window's own).
  virtual void ShowCursor(TCursor From, TCursor Cursor) = 0;
  // The standard error box: modal, critical, one OK button.
  virtual void ShowErrorBox(const std::string& Title, const std::string& Text) = 0;
  // The font dialog, modal, opened on Font: Shown is Font as the dialog shows it (the face the
  // window system draws its name with, its colour as a plain colour); false when the user
  // cancels, else what the user chose. The sizes limit the choice in points (0: no limit),
  // where the dialog can.
  virtual bool RunFontDialog(const TFont& Font, TFontDialogOptions Options, int32_t MinSize,
                             int32_t MaxSize, TFontPick& Shown, TFontPick& Chosen) = 0;
  // The colour dialog, modal, opened on Initial; false when the user cancels, else the plain
  // colour the user chose.
  virtual bool RunColorDialog(TColor Initial, TColorDialogOptions Options, TColor& Chosen) = 0;
  // The primary screen in pixels; empty when there is none.
  virtual TRect ScreenRect() const = 0;
  // The program's executable name without folder and extension.
  virtual std::string ProgramName() const = 0;
  // A new timer, stopped, that calls Piece at the end of each piece.
  virtual std::unique_ptr<TTimer::TImpl> NewTimer(std::function<void()> Piece) = 0;

  // The peers of the controls, each for its control's constructor, which raises their events.
  // An up-down: two arrows, the upper calling Step(+1), the lower Step(-1), when clicked.
  virtual std::unique_ptr<TControl::TImpl> NewUpDown(
      std::function<void(int32_t Direction)> Step) = 0;
  // A push button: Click when the user presses it; and its caption and default state.
  virtual std::unique_ptr<TControl::TImpl> NewButton(std::function<void()> Click) = 0;
  virtual std::unique_ptr<TButtonPeer> ButtonOf(TControl::TImpl& Button) = 0;
  // An edit: Changed for every change of its text, by the user or from code; and its text.
  virtual std::unique_ptr<TControl::TImpl> NewEdit(std::function<void()> Changed) = 0;
  virtual std::unique_ptr<TEditPeer> EditOf(TControl::TImpl& Edit) = 0;
  // A list box: Click for each of the user's clicks and keys that OnClick reports (TListBox),
  // and its items over its peer.
  virtual std::unique_ptr<TControl::TImpl> NewListBox(std::function<void()> Click) = 0;
  virtual std::unique_ptr<TListItemsPeer> ListItemsOf(TControl::TImpl& ListBox) = 0;
  // A combo box in the style csDropDown: Picked when the user picks an item from the list or
  // with the arrow keys, Edited when the user changes the text; and its items over its peer.
  virtual std::unique_ptr<TControl::TImpl> NewComboBox(std::function<void()> Picked,
                                                       std::function<void()> Edited) = 0;
  virtual std::unique_ptr<TComboItemsPeer> ComboItemsOf(TControl::TImpl& ComboBox) = 0;
  // A memo's lines over its peer.
  virtual std::unique_ptr<TMemoPeer> MemoOf(TControl::TImpl& Memo) = 0;
};

// The part of the window system that makes the controls' peers and shows the dialogs: declared
// once here, each member defined in the window system's file of that control (vcl/gui/qt/Edit.cpp,
// vcl/gui/win32/Edit.cpp, ...), which only the build's own window system links. Its final
// class, which adds the rest, derives from it.
class TControlPeers : public TWindowSystem {
 public:
  std::unique_ptr<TControl::TImpl> NewUpDown(std::function<void(int32_t)> Step) override;
  std::unique_ptr<TControl::TImpl> NewButton(std::function<void()> Click) override;
  std::unique_ptr<TButtonPeer> ButtonOf(TControl::TImpl& Button) override;
  std::unique_ptr<TControl::TImpl> NewEdit(std::function<void()> Changed) override;
  std::unique_ptr<TEditPeer> EditOf(TControl::TImpl& Edit) override;
  std::unique_ptr<TControl::TImpl> NewListBox(std::function<void()> Click) override;
  std::unique_ptr<TListItemsPeer> ListItemsOf(TControl::TImpl& ListBox) override;
  std::unique_ptr<TControl::TImpl> NewComboBox(std::function<void()> Picked,
                                               std::function<void()> Edited) override;
  std::unique_ptr<TComboItemsPeer> ComboItemsOf(TControl::TImpl& ComboBox) override;
  std::unique_ptr<TMemoPeer> MemoOf(TControl::TImpl& Memo) override;
  // Dialogs.cpp
  bool RunFontDialog(const TFont& Font, TFontDialogOptions Options, int32_t MinSize,
                     int32_t MaxSize, TFontPick& Shown, TFontPick& Chosen) override;
  bool RunColorDialog(TColor Initial, TColorDialogOptions Options, TColor& Chosen) override;
};

// The window system in use, made on first use and kept for the process.
TWindowSystem& WindowSystem();

}  // namespace vcl
