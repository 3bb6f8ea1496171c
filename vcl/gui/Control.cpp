// The members of TControl and TWinControl that need no window system: the place setters, hints,
// alignment, the Tab order, the parent's font, the colour, the click and the list of children.
// The rest is the window system's.
#include <vcl/gui/Controls.h>
#include <vcl/gui/Forms.h>

#include <algorithm>

namespace vcl {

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
  // Sorts a copy, because FControls keeps the order in which children were placed. The stable sort
  // leaves children of equal TabOrder in that order.
  std::vector<TControl*> ordered(FControls);
  std::stable_sort(ordered.begin(), ordered.end(), [](const TControl* a, const TControl* b) {
    return a->FTabOrder < b->FTabOrder;
  });
  for (TControl* child : ordered) {
    if (!child->Impl()) continue;
    // A holder comes before its children, and they come before its next sibling. One that is no
    // tab stop itself still adds its children.
    if (child->FTabStop) Chain.push_back(child);
    if (auto* holder = dynamic_cast<TWinControl*>(child)) holder->CollectTabChain(Chain);
  }
}

}  // namespace vcl
