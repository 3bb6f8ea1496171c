// TControl: a component shown as a Qt widget, with the class library's font, colour, hint and
// place semantics on top.
#include <vcl/Controls.h>
#include <vcl/Forms.h>

#include <QPalette>
#include <QVariant>

namespace vcl {
namespace {

const char* const kControlProperty = "vclControl";

}  // namespace

TControl* FindControl(const QWidget* Widget) {
  if (!Widget) return nullptr;
  const QVariant value = Widget->property(kControlProperty);
  if (!value.isValid()) return nullptr;
  return reinterpret_cast<TControl*>(value.value<quintptr>());
}

TControl::TControl(TComponent* AOwner, QWidget* AWidget)
    : TComponent(AOwner), FWidget(AWidget), FFont(std::make_unique<TFont>()) {
  FNaturalFocus = AWidget->focusPolicy();
  AWidget->setProperty(kControlProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
  FFont->SetOnChange([this] { FontChanged(); });
}

TControl::~TControl() {
  if (FParent) FParent->RemoveControl(this);
  if (QWidget* widget = FWidget.data()) {
    // Nothing of this control may be reached from the widget's last signals.
    widget->blockSignals(true);
    for (QObject* child : widget->findChildren<QObject*>()) child->blockSignals(true);
    widget->setProperty(kControlProperty, QVariant());
    std::unique_ptr<QWidget> owned(widget);  // the control's own widget goes with it
  }
}

void TControl::SetName(const std::string& Value) {
  TComponent::SetName(Value);
  if (FWidget) FWidget->setObjectName(ToQString(Value));
}

void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  if (FParent) FParent->RemoveControl(this);
  FParent = AParent;
  QWidget* widget = FWidget.data();
  if (!widget) return;
  const QRect bounds = widget->geometry();
  widget->setParent(AParent ? AParent->Widget() : nullptr);
  widget->setGeometry(bounds);
  if (AParent) {
    AParent->InsertControl(this);
    if (FParentFont) ParentFontChanged();
    ApplyHint();
    widget->setVisible(FVisible);
    if (FAlign != alNone) AParent->Realign();
  }
}

TForm* TControl::ParentForm() const {
  const TControl* control = this;
  while (control->FParent) control = control->FParent;
  return const_cast<TForm*>(dynamic_cast<const TForm*>(control));
}

QRect TControl::BoundsRect() const {
  return FWidget ? FWidget->geometry() : QRect();
}

int32_t TControl::Left() const { return BoundsRect().x(); }
int32_t TControl::Top() const { return BoundsRect().y(); }
int32_t TControl::Width() const { return BoundsRect().width(); }
int32_t TControl::Height() const { return BoundsRect().height(); }
void TControl::SetLeft(int32_t Value) { SetBounds(Value, Top(), Width(), Height()); }
void TControl::SetTop(int32_t Value) { SetBounds(Left(), Value, Width(), Height()); }
void TControl::SetWidth(int32_t Value) { SetBounds(Left(), Top(), Value, Height()); }
void TControl::SetHeight(int32_t Value) { SetBounds(Left(), Top(), Width(), Value); }

void TControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  if (!FWidget) return;
  FWidget->setGeometry(ALeft, ATop, std::max(AWidth, 0), std::max(AHeight, 0));
  if (FAlign != alNone && FParent) FParent->Realign();
  // A hidden widget gets its resize event only when shown; its aligned children follow now.
  if (auto* self = dynamic_cast<TWinControl*>(this)) self->Realign();
}

int32_t TControl::ClientWidth() const { return FWidget ? FWidget->width() : 0; }
int32_t TControl::ClientHeight() const { return FWidget ? FWidget->height() : 0; }

void TControl::SetVisible(bool Value) {
  FVisible = Value;
  if (FWidget && (FParent || !Value)) FWidget->setVisible(Value);
  if (FAlign != alNone && FParent) FParent->Realign();
}

void TControl::SetEnabled(bool Value) {
  FEnabled = Value;
  if (FWidget) FWidget->setEnabled(Value);
}

void TControl::SetHint(const std::string& Value) {
  FHint = Value;
  ApplyHint();
}

bool TControl::ShowHint() const {
  if (FParentShowHint && FParent) return FParent->ShowHint();
  return FShowHint;
}

void TControl::SetShowHint(bool Value) {
  FShowHint = Value;
  FParentShowHint = false;
  ApplyHint();
  if (auto* self = dynamic_cast<TWinControl*>(this)) self->PropagateShowHint();
}

void TControl::SetParentShowHint(bool Value) {
  FParentShowHint = Value;
  ApplyHint();
  if (auto* self = dynamic_cast<TWinControl*>(this)) self->PropagateShowHint();
}

void TControl::ApplyHint() {
  if (!FWidget) return;
  FWidget->setToolTip(ShowHint() ? ToQString(FHint) : QString());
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

void TControl::SetTabStop(bool Value) {
  FTabStop = Value;
  if (!FWidget) return;
  if (Value) {
    FWidget->setFocusPolicy(FNaturalFocus == Qt::NoFocus ? Qt::StrongFocus : FNaturalFocus);
  } else {
    FWidget->setFocusPolicy((FNaturalFocus & Qt::ClickFocus) ? Qt::ClickFocus : Qt::NoFocus);
  }
}

void TControl::SetParentFont(bool Value) {
  FParentFont = Value;
  if (Value) ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (!FParentFont || !FParent) return;
  FCopyingParentFont = true;
  FFont->Assign(FParent->Font());
  FCopyingParentFont = false;
  // Assign fires OnChange only when something differs; the widget takes the font regardless.
  ApplyFont();
}

void TControl::FontChanged() {
  if (!FCopyingParentFont) FParentFont = false;
  ApplyFont();
  if (auto* self = dynamic_cast<TWinControl*>(this)) self->PropagateFont();
}

void TControl::ApplyFont() {
  if (!FWidget) return;
  FWidget->setFont(FontToQFont(*FFont));
  QPalette palette = FWidget->palette();
  const QColor text = ColorToQColor(FFont->Color());
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Active, role, text);
    palette.setColor(QPalette::Inactive, role, text);
  }
  FWidget->setPalette(palette);
}

void TControl::SetColor(TColor Value) {
  FColor = Value;
  ApplyColor();
}

void TControl::ApplyColor() {
  if (!FWidget) return;
  QPalette palette = FWidget->palette();
  palette.setColor(ColorRole(), ColorToQColor(FColor));
  FWidget->setPalette(palette);
  FWidget->setAutoFillBackground(FColor != clNone);
}

void TControl::Click() { FireClick(); }

void TControl::Invalidate() {
  if (FWidget) FWidget->update();
}

void TControl::Repaint() {
  if (FWidget) FWidget->repaint();
}

}  // namespace vcl
