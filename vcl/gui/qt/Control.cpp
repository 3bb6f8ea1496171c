// TControl on Qt: a component shown as a Qt widget, with the class library's font, colour, hint
// and place semantics on top.
#include "QtImpl.h"

#include <algorithm>
#include <cmath>

#include <QLabel>
#include <QPalette>
#include <QVariant>

namespace vcl {
namespace {

const char* const ControlProperty = "vclControl";

// The caption a control shows, blank for one that shows none.
std::string CaptionOf(const TControl& Control) {
  std::string caption;
  if (auto* label = dynamic_cast<const TLabel*>(&Control)) caption = label->Caption();
  if (auto* button = dynamic_cast<const TButton*>(&Control)) caption = button->Caption();
  if (auto* speed = dynamic_cast<const TSpeedButton*>(&Control)) caption = speed->Caption();
  if (auto* panel = dynamic_cast<const TPanel*>(&Control)) caption = panel->Caption();
  if (auto* form = dynamic_cast<const TForm*>(&Control)) caption = form->Caption();
  caption = WithoutAccelerators(caption);
  // A panel's " " shows nothing and names nothing.
  if (caption.find_first_not_of(" \t") == std::string::npos) caption.clear();
  return caption;
}

}  // namespace

std::string WithoutAccelerators(const std::string& Caption) {
  std::string shown;
  for (size_t i = 0; i < Caption.size(); ++i) {
    if (Caption[i] == '&' && i + 1 < Caption.size())
      ++i;
    else if (Caption[i] == '&')
      continue;
    shown.push_back(Caption[i]);
  }
  return shown;
}

void ApplyAccessibleText(TControl& Control) {
  QWidget* widget = WidgetOf(Control);
  if (!widget) return;
  QString name = ToQString(CaptionOf(Control));
  if (name.isEmpty()) {
    for (const QLabel* label : widget->window()->findChildren<QLabel*>()) {
      if (label->buddy() == widget && !label->text().trimmed().isEmpty()) {
        name = label->text();
        break;
      }
    }
  }
  const QString hint = ToQString(Control.Hint());
  widget->setAccessibleName(name.isEmpty() ? hint : name);
  widget->setAccessibleDescription(hint);
}

TControl* FindControl(const QWidget* Widget) {
  if (!Widget) return nullptr;
  const QVariant value = Widget->property(ControlProperty);
  if (!value.isValid()) return nullptr;
  return reinterpret_cast<TControl*>(value.value<quintptr>());
}

TControl::TControl(TComponent* AOwner, std::unique_ptr<TImpl> AImpl)
    : TComponent(AOwner), FImpl(std::move(AImpl)), FFont(std::make_unique<TFont>()) {
  QWidget* AWidget = FImpl->Widget.data();
  AWidget->setProperty(ControlProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
  FFont->SetOnChange([this] { FontChanged(); });
}

TControl::~TControl() {
  if (FParent) FParent->RemoveControl(this);
  if (QWidget* widget = WidgetOf(this)) {
    // Nothing of this control may be reached from the widget's last signals.
    widget->blockSignals(true);
    for (QObject* child : widget->findChildren<QObject*>()) child->blockSignals(true);
    widget->setProperty(ControlProperty, QVariant());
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
  const QRect bounds = widget->geometry();
  widget->setParent(AParent ? WidgetOf(AParent) : nullptr);
  widget->setGeometry(bounds);
  if (AParent) {
    AParent->InsertControl(this);
    if (FParentFont) ParentFontChanged();
    if (FImpl->Transparent) ApplyColor();  // it stands on its new parent's colour
    ApplyHint();
    widget->setVisible(FVisible);
    if (FAlign != alNone) AParent->Realign();
  }
}

TRect TControl::BoundsRect() const {
  const QWidget* widget = WidgetOf(this);
  if (!widget) return {};
  const QRect r = widget->geometry();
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
  ApplyAccessibleText(*this);
}

void TControl::SetTabStop(bool Value) {
  FTabStop = Value;
  if (!WidgetOf(this)) return;
  if (Value) {
    WidgetOf(this)->setFocusPolicy(FImpl->NaturalFocus == Qt::NoFocus ? Qt::StrongFocus
                                                                      : FImpl->NaturalFocus);
  } else {
    WidgetOf(this)->setFocusPolicy((FImpl->NaturalFocus & Qt::ClickFocus) ? Qt::ClickFocus
                                                                          : Qt::NoFocus);
  }
}

namespace {

// The contrast of two colours as the web's accessibility guidelines measure it: 1 for the same
// luminance, 21 for black on white. Normal text wants at least 4.5.
double Contrast(const QColor& A, const QColor& B) {
  auto luminance = [](const QColor& C) {
    auto linear = [](double V) {
      return V <= 0.03928 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(C.redF()) + 0.7152 * linear(C.greenF()) + 0.0722 * linear(C.blueF());
  };
  const double a = luminance(A), b = luminance(B);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}
constexpr double ReadableContrast = 4.5;

}  // namespace

void ApplyControlColors(TControl& Control) {
  TControl::TImpl* impl = Control.Impl();
  QWidget* widget = WidgetOf(Control);
  if (!impl || !widget) return;
  // A glyph is drawn in fixed colours, black letters among them.
  const TColor text = impl->FixedPicture ? clBlack : Control.Font().Color();
  TColor background = Control.Color();
  if (impl->Transparent) background = Control.Parent() ? Control.Parent()->Color() : clBtnFace;
  // System colours are the desktop's. Where the design fixes one of the pair, the other keeps
  // the desktop's colour only while the two stay readable together; else it takes the classic
  // scheme's value, which the design was made with.
  QColor textColour = ColorToQColor(text);
  QColor backgroundColour = ColorToQColor(background);
  const bool fixedText = !IsSystemColor(text), fixedBackground = !IsSystemColor(background);
  if (fixedText != fixedBackground && background != clNone &&
      Contrast(textColour, backgroundColour) < ReadableContrast) {
    (fixedText ? backgroundColour : textColour) =
        DesignColorToQColor(fixedText ? background : text);
  }
  if (impl->FixedPicture) {  // a caption beside the glyph, readable on the face chosen for it
    const TColor font = Control.Font().Color();
    textColour = ColorToQColor(font);
    if (Contrast(textColour, backgroundColour) < ReadableContrast)
      textColour = DesignColorToQColor(font);
  }
  QPalette palette = widget->palette();
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Active, role, textColour);
    palette.setColor(QPalette::Inactive, role, textColour);
  }
  if (!impl->Transparent) {
    palette.setColor(impl->ColorRole, backgroundColour);
    widget->setAutoFillBackground(background != clNone);
  } else if (backgroundColour != ColorToQColor(background)) {
    // The parent shows the desktop's colour, which the design's text is not readable on.
    palette.setColor(QPalette::Window, backgroundColour);
    widget->setAutoFillBackground(true);
  } else {
    widget->setAutoFillBackground(false);
  }
  widget->setPalette(palette);
}

void TControl::ApplyFont() {
  if (!WidgetOf(this)) return;
  WidgetOf(this)->setFont(FontToQFont(*FFont));
  ApplyControlColors(*this);
}

void TControl::ApplyColor() {
  ApplyControlColors(*this);
  // A child that paints no background of its own stands on this colour.
  if (auto* self = dynamic_cast<TWinControl*>(this)) {
    for (int i = 0; i < self->ControlCount(); ++i) {
      TControl* child = self->Controls(i);
      if (child->Impl() && child->Impl()->Transparent) child->ApplyColor();
    }
  }
}

void TControl::Invalidate() {
  if (WidgetOf(this)) WidgetOf(this)->update();
}

}  // namespace vcl
