// TControl on Qt: a component shown as a Qt widget, with the class library's font, colour, hint
// and place semantics on top.
#include "QtImpl.h"

#include <QPalette>
#include <QVariant>

namespace vcl {
namespace {

// Ties a control to one Qt widget that it owns and keeps the two in step. The widget carries its
// control's address in a dynamic property, which the constructor writes, FindControl reads and the
// destructor clears. Setters such as SetVisible, SetEnabled and SetTabStop store the value in a
// field before passing it on, so the control still remembers it when there is no widget. SetParent
// later reapplies the hint and visibility, and an aligned control asks its parent to lay out again
// when its place or visibility changes.
const char* const kControlProperty = "vclControl";

}  // namespace

// Looks only at the given widget, not its ancestors: an inner part of a composite widget yields
// null unless it carries the property itself.
TControl* FindControl(const QWidget* Widget) {
  if (!Widget) return nullptr;
  const QVariant value = Widget->property(kControlProperty);
  if (!value.isValid()) return nullptr;
  return reinterpret_cast<TControl*>(value.value<quintptr>());
}

TControl::TControl(TComponent* AOwner, std::unique_ptr<TImpl> AImpl)
    : TComponent(AOwner), FImpl(std::move(AImpl)), FFont(std::make_unique<TFont>()) {
  QWidget* AWidget = FImpl->Widget.data();
  AWidget->setProperty(kControlProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
  FFont->SetOnChange([this] { FontChanged(); });
}

TControl::~TControl() {
  if (FParent) FParent->RemoveControl(this);
  if (QWidget* widget = WidgetOf(this)) {
    // Nothing of this control may be reached from the widget's last signals.
    widget->blockSignals(true);
    // The search is recursive, so inner parts such as a combo box's line edit fall silent too.
    for (QObject* child : widget->findChildren<QObject*>()) child->blockSignals(true);
    // Cleared before the deletion, so that FindControl returns null for events the dying widget
    // still causes.
    widget->setProperty(kControlProperty, QVariant());
    std::unique_ptr<QWidget> owned(widget);  // the control's own widget goes with it
  }
}

void TControl::SetName(const std::string& Value) {
  TComponent::SetName(Value);
  if (QWidget* widget = WidgetOf(this)) widget->setObjectName(ToQString(Value));
}

void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  if (FParent) FParent->RemoveControl(this);
  FParent = AParent;
  QWidget* widget = WidgetOf(this);
  if (!widget) return;
  // QWidget::setParent moves the widget to the new parent's origin and hides it, so the bounds are
  // put back here and the visibility below, once there is a parent.
  const QRect bounds = widget->geometry();
  widget->setParent(AParent ? WidgetOf(AParent) : nullptr);
  widget->setGeometry(bounds);
  if (AParent) {
    AParent->InsertControl(this);
    if (FParentFont) ParentFontChanged();
    ApplyHint();
    widget->setVisible(FVisible);
    if (FAlign != alNone) AParent->Realign();
  }
}

TRect TControl::BoundsRect() const {
  const QWidget* widget = WidgetOf(this);
  if (!widget) return {};
  const QRect r = widget->geometry();
  // Right and bottom are exclusive: x 10 with width 20 gives 30, where QRect::right() would say
  // 29.
  return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

void TControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  if (!WidgetOf(this)) return;
  WidgetOf(this)->setGeometry(ALeft, ATop, std::max(AWidth, 0), std::max(AHeight, 0));
  if (FAlign != alNone && FParent) FParent->Realign();
  // A hidden widget gets its resize event only when shown; its aligned children follow now.
  if (auto* self = dynamic_cast<TWinControl*>(this)) self->Realign();
}

int32_t TControl::ClientWidth() const { return WidgetOf(this) ? WidgetOf(this)->width() : 0; }
int32_t TControl::ClientHeight() const { return WidgetOf(this) ? WidgetOf(this)->height() : 0; }

void TControl::SetVisible(bool Value) {
  FVisible = Value;
  // Without a parent, showing the widget would open it as a separate window; the request stays in
  // FVisible until SetParent applies it.
  if (WidgetOf(this) && (FParent || !Value)) WidgetOf(this)->setVisible(Value);
  if (FAlign != alNone && FParent) FParent->Realign();
}

void TControl::SetEnabled(bool Value) {
  FEnabled = Value;
  if (WidgetOf(this)) WidgetOf(this)->setEnabled(Value);
}

void TControl::ApplyHint() {
  if (!WidgetOf(this)) return;
  WidgetOf(this)->setToolTip(ShowHint() ? ToQString(FHint) : QString());
}

void TControl::SetTabStop(bool Value) {
  FTabStop = Value;
  if (!WidgetOf(this)) return;
  if (Value) {
    WidgetOf(this)->setFocusPolicy(FImpl->NaturalFocus == Qt::NoFocus ? Qt::StrongFocus
                                                                      : FImpl->NaturalFocus);
  } else {
    // Leaving the Tab order keeps mouse focus where the widget had it: a natural StrongFocus
    // becomes ClickFocus, a natural TabFocus becomes NoFocus.
    WidgetOf(this)->setFocusPolicy((FImpl->NaturalFocus & Qt::ClickFocus) ? Qt::ClickFocus
                                                                          : Qt::NoFocus);
  }
}

void TControl::ApplyFont() {
  if (!WidgetOf(this)) return;
  WidgetOf(this)->setFont(FontToQFont(*FFont));
  QPalette palette = WidgetOf(this)->palette();
  const QColor text = ColorToQColor(FFont->Color());
  // Widgets draw their text from different roles, so all three are set. The Disabled group is left
  // out, so disabled text keeps its own colour.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Active, role, text);
    palette.setColor(QPalette::Inactive, role, text);
  }
  WidgetOf(this)->setPalette(palette);
}

void TControl::ApplyColor() {
  if (!WidgetOf(this)) return;
  QPalette palette = WidgetOf(this)->palette();
  palette.setColor(FImpl->ColorRole, ColorToQColor(FColor));
  WidgetOf(this)->setPalette(palette);
  WidgetOf(this)->setAutoFillBackground(FColor != clNone);
}

void TControl::Invalidate() {
  if (WidgetOf(this)) WidgetOf(this)->update();
}

}  // namespace vcl
