// TControl and TWinControl: a parent and its list of children, the place, alignment, hints, the
// Tab order, the parent's font, the colour and the click, over the primitives of the control's
// peer on the window system (vcl/gui/WindowSystem.h).
#include <vcl/gui/Controls.h>
#include <vcl/gui/Forms.h>
#include <vcl/gui/WindowSystem.h>

#include <algorithm>

namespace vcl {

TControl::TControl(TComponent* AOwner, std::unique_ptr<TImpl> AImpl)
    : TComponent(AOwner), FImpl(std::move(AImpl)), FFont(std::make_unique<TFont>()) {
  FFont->SetOnChange([this] { FontChanged(); });
  FImpl->Attach(*this);
}

TControl::~TControl() {
  if (FParent) FParent->RemoveControl(this);
  FImpl.reset();  // what shows the control goes with it
}

void TControl::SetName(const std::string& Value) {
  TComponent::SetName(Value);
  FImpl->SetName(Value);
}

void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  if (FParent) FParent->RemoveControl(this);
  FParent = AParent;
  // A form stays a top-level window; its parent only owns it.
  if (!FImpl->HasWindow() || dynamic_cast<TForm*>(this)) return;
  FImpl->Reparent(AParent ? AParent->Impl() : nullptr);
  if (!AParent) return;
  AParent->InsertControl(this);
  if (FParentFont) ParentFontChanged();
  if (FImpl->StandsOnParentColor()) ApplyColor();  // it stands on its new parent's colour
  ApplyHint();
  FImpl->Show(FVisible);
  if (FAlign != alNone) AParent->Realign();
}

TRect TControl::BoundsRect() const { return FImpl->Bounds(); }

void TControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  if (!FImpl->HasWindow()) return;
  FImpl->Place({ALeft, ATop, ALeft + std::max(AWidth, 0), ATop + std::max(AHeight, 0)}, false);
  if (FAlign != alNone && FParent) FParent->Realign();
  // A hidden control may hear of its new size only when shown; its aligned children follow now.
  if (auto* self = dynamic_cast<TWinControl*>(this)) self->Realign();
}

int32_t TControl::ClientWidth() const { return FImpl->ClientSize().x; }
int32_t TControl::ClientHeight() const { return FImpl->ClientSize().y; }

void TControl::SetVisible(bool Value) {
  FVisible = Value;
  // Without a parent a control shows nowhere; it appears when it gets one.
  if (FParent || !Value) FImpl->Show(Value);
  if (FAlign != alNone && FParent) FParent->Realign();
}

void TControl::SetEnabled(bool Value) {
  FEnabled = Value;
  FImpl->Enable(Value);
}

void TControl::ApplyHint() { FImpl->SetHint(FHint, ShowHint()); }

void TControl::SetTabStop(bool Value) {
  FTabStop = Value;
  FImpl->SetTabStop(Value);
}

void TControl::ApplyFont() { FImpl->SetFont(*FFont); }

void TControl::ApplyColor() {
  FImpl->SetColors();
  // A child that paints no background of its own stands on this colour.
  if (auto* self = dynamic_cast<TWinControl*>(this)) {
    for (TControl* child : self->FControls)
      if (child->FImpl->StandsOnParentColor()) child->ApplyColor();
  }
}

void TControl::Invalidate() { FImpl->Invalidate(); }

// Climbs to the topmost control, starting with this one, so a form without a parent finds itself.
// The cast gives null when the top of the chain is no form.
TForm* TControl::ParentForm() const {
  const TControl* control = this;
  while (control->FParent) control = control->FParent;
  return const_cast<TForm*>(dynamic_cast<const TForm*>(control));
}

// All four setters go through the virtual SetBounds, so a descendant that overrides it sees each
// of these changes. The three other values are read back from BoundsRect.
void TControl::SetLeft(int32_t Value) { SetBounds(Value, Top(), Width(), Height()); }
void TControl::SetTop(int32_t Value) { SetBounds(Left(), Value, Width(), Height()); }
void TControl::SetWidth(int32_t Value) { SetBounds(Left(), Top(), Value, Height()); }
void TControl::SetHeight(int32_t Value) { SetBounds(Left(), Top(), Width(), Value); }

int32_t TControl::Left() const { return BoundsRect().left; }
int32_t TControl::Top() const { return BoundsRect().top; }
int32_t TControl::Width() const {
  const TRect r = BoundsRect();
  return r.right - r.left;
}
int32_t TControl::Height() const {
  const TRect r = BoundsRect();
  return r.bottom - r.top;
}

void TControl::SetHint(const std::string& Value) {
  FHint = Value;
  ApplyHint();
}

// Climbs until it meets a control with its own setting or without a parent, and that control's
// FShowHint decides.
bool TControl::ShowHint() const {
  if (FParentShowHint && FParent) return FParent->ShowHint();
  return FShowHint;
}

void TControl::SetShowHint(bool Value) {
  FShowHint = Value;
  // Cleared before the hint is applied, since ShowHint would otherwise still give the parent's
  // answer.
  FParentShowHint = false;
  ApplyHint();
  if (auto* self = dynamic_cast<TWinControl*>(this)) self->PropagateShowHint();
}

void TControl::SetAlign(TAlign Value) {
  if (FAlign == Value) return;
  FAlign = Value;
  if (FParent) FParent->Realign();
}

void TControl::SetTabOrder(int32_t Value) {
  FTabOrder = Value;
  if (FParent) FParent->UpdateTabOrder();
}

void TControl::SetParentFont(bool Value) {
  FParentFont = Value;
  if (Value) ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (!FParentFont || !FParent) return;
  // While this is set, FontChanged leaves FParentFont alone. Without it, taking the parent's font
  // would count as a font of the control's own and end ParentFont.
  FCopyingParentFont = true;
  FFont->Assign(FParent->Font());
  FCopyingParentFont = false;
  // Assign fires OnChange only when something differs; the screen takes the font regardless.
  ApplyFont();
}

void TControl::FontChanged() {
  if (!FCopyingParentFont) FParentFont = false;
  ApplyFont();
  if (auto* self = dynamic_cast<TWinControl*>(this)) self->PropagateFont();
}

void TControl::SetColor(TColor Value) {
  FColor = Value;
  ApplyColor();
}

void TControl::Click() { FireClick(); }

// ---- TWinControl ----

TWinControl::TWinControl(TComponent* AOwner, std::unique_ptr<TControl::TImpl> AImpl)
    : TControl(AOwner, std::move(AImpl)) {
  Impl()->HoldChildren(this);
}

TWinControl::~TWinControl() {
  Impl()->HoldChildren(nullptr);
  // Children still alive outlive this parent: they must not reach back into it.
  for (TControl* child : FControls) {
    child->FParent = nullptr;
    child->Impl()->ParentGone();
  }
  FControls.clear();
}

TRect TWinControl::AlignRect() const {
  const TPoint size = Impl()->ClientSize();
  return {0, 0, size.x, size.y};
}

void TWinControl::Realign() {
  if (FAligning || !Impl()->HasWindow()) return;
  FAligning = true;
  const TRect area = AlignRect();
  int left = area.left, top = area.top, right = area.right, bottom = area.bottom;
  auto place = [](TControl* child, int x, int y, int w, int h) {
    child->Impl()->Place({x, y, x + std::max(w, 0), y + std::max(h, 0)}, true);
    if (auto* holder = dynamic_cast<TWinControl*>(child)) holder->Realign();
  };
  // The order of the class library: top strips, bottom strips, left, right, then the client.
  for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (TControl* child : FControls) {
      if (child->FAlign != pass || !child->FVisible || !child->Impl()->HasWindow()) continue;
      const TRect bounds = child->Impl()->Bounds();
      const int width = bounds.right - bounds.left;
      const int height = bounds.bottom - bounds.top;
      switch (pass) {
        case alTop: {
          const int h = std::min(height, std::max(bottom - top, 0));
          place(child, left, top, right - left, h);
          top += h;
          break;
        }
        case alBottom: {
          const int h = std::min(height, std::max(bottom - top, 0));
          place(child, left, bottom - h, right - left, h);
          bottom -= h;
          break;
        }
        case alLeft: {
          const int w = std::min(width, std::max(right - left, 0));
          place(child, left, top, w, bottom - top);
          left += w;
          break;
        }
        case alRight: {
          const int w = std::min(width, std::max(right - left, 0));
          place(child, right - w, top, w, bottom - top);
          right -= w;
          break;
        }
        case alClient: place(child, left, top, right - left, bottom - top); break;
        case alNone: break;
      }
    }
  }
  FAligning = false;
}

void TWinControl::StackInTabOrder() {
  std::vector<TControl*> ordered(FControls);
  std::stable_sort(ordered.begin(), ordered.end(), [](const TControl* a, const TControl* b) {
    return a->FTabOrder < b->FTabOrder;
  });
  Impl()->StackChildren(ordered);
  for (TControl* child : ordered)
    if (auto* holder = dynamic_cast<TWinControl*>(child)) holder->StackInTabOrder();
}

void TWinControl::UpdateTabOrder() {
  StackInTabOrder();
  // The chain runs through the whole window, so it is built from the top.
  const TWinControl* top = this;
  while (top->Parent()) top = top->Parent();
  std::vector<TControl*> chain;
  top->CollectTabChain(chain);
  top->Impl()->ChainTabStops(chain);
}

bool TWinControl::Focused() const { return Impl()->HasFocus(); }

void TWinControl::SetFocus() { Impl()->Focus(); }

void TWinControl::InsertControl(TControl* AControl) {
  FControls.push_back(AControl);
  // A negative order means none was given yet: beside children with orders 0 and 4 the new control
  // gets 5. An order set earlier is kept, even if a sibling has the same one.
  if (AControl->FTabOrder < 0) {
    int32_t next = 0;
    for (TControl* child : FControls) {
      if (child != AControl) next = std::max(next, child->FTabOrder + 1);
    }
    AControl->FTabOrder = next;
  }
}

void TWinControl::RemoveControl(TControl* AControl) {
  FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
  // Only an aligned child took space from the others, so only its going needs a new layout.
  if (AControl->FAlign != alNone) Realign();
}

void TWinControl::PropagateFont() {
  for (TControl* child : FControls) child->ParentFontChanged();
}

void TWinControl::PropagateShowHint() {
  for (TControl* child : FControls) {
    // A child with its own setting is skipped with all it holds, as nothing below it looks past it
    // for an answer.
    if (!child->FParentShowHint) continue;
    child->ApplyHint();
    if (auto* holder = dynamic_cast<TWinControl*>(child)) holder->PropagateShowHint();
  }
}

void TWinControl::CollectTabChain(std::vector<TControl*>& Chain) const {
  std::vector<TControl*> ordered(FControls);
  std::stable_sort(ordered.begin(), ordered.end(), [](const TControl* a, const TControl* b) {
    return a->FTabOrder < b->FTabOrder;
  });
  for (TControl* child : ordered) {
    if (!child->Impl()->HasWindow()) continue;
    if (child->FTabStop) Chain.push_back(child);
    if (auto* holder = dynamic_cast<TWinControl*>(child)) holder->CollectTabChain(Chain);
  }
}

}  // namespace vcl
