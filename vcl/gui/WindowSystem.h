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
#include <vcl/gui/ExtCtrls.h>
#include <vcl/gui/Forms.h>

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
  // The primary screen in pixels; empty when there is none.
  virtual TRect ScreenRect() const = 0;
  // The program's executable name without folder and extension.
  virtual std::string ProgramName() const = 0;
  // A new timer, stopped, that calls Piece at the end of each piece.
  virtual std::unique_ptr<TTimer::TImpl> NewTimer(std::function<void()> Piece) = 0;
};

// The window system in use, made on first use and kept for the process.
TWindowSystem& WindowSystem();

}  // namespace vcl
