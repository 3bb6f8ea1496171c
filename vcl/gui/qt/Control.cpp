// A control's peer on Qt: its widget's place, visibility, font, colours, hint and focus, the
// colour rules of the palette, and a control's accessible name.
#include "QtImpl.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QEvent>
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

// ---- the peer ----

namespace {

// Lays the aligned children out again whenever the holder's widget changes size.
class TAlignWatcher : public QObject {
 public:
  TAlignWatcher(TWinControl& AControl, QWidget* AWidget) : FControl(AControl), FWidget(AWidget) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched == FWidget && Event->type() == QEvent::Resize) FControl.Realign();
    return false;
  }

 private:
  TWinControl& FControl;
  QWidget* FWidget;
};

}  // namespace

TQtPeer::~TQtPeer() {
  if (QWidget* widget = Widget.data()) {
    // Nothing of the control may be reached from the widget's last signals.
    widget->blockSignals(true);
    for (QObject* child : widget->findChildren<QObject*>()) child->blockSignals(true);
    widget->setProperty(ControlProperty, QVariant());
    std::unique_ptr<QWidget> owned(widget);  // the control's own widget goes with it
  }
}

void TQtPeer::Attach(TControl& AControl) {
  Control = &AControl;
  Widget->setProperty(ControlProperty, QVariant::fromValue(reinterpret_cast<quintptr>(&AControl)));
}

void TQtPeer::HoldChildren(TWinControl* Holder) {
  if (Holder) {
    AlignWatcher = std::make_unique<TAlignWatcher>(*Holder, Widget.data());
    Widget->installEventFilter(AlignWatcher.get());
  } else if (AlignWatcher) {
    if (Widget) Widget->removeEventFilter(AlignWatcher.get());
    AlignWatcher.reset();
  }
}

void TQtPeer::SetName(const std::string& Name) {
  if (Widget) Widget->setObjectName(ToQString(Name));
}

void TQtPeer::Reparent(TControl::TImpl* Parent) {
  if (!Widget) return;
  const QRect bounds = Widget->geometry();
  Widget->setParent(Parent ? static_cast<TQtPeer*>(Parent)->Widget.data() : nullptr);
  Widget->setGeometry(bounds);
}

TRect TQtPeer::Bounds() const { return Widget ? FromQRect(Widget->geometry()) : TRect{}; }

void TQtPeer::Place(const TRect& Bounds, bool) {
  if (Widget) Widget->setGeometry(ToQRect(Bounds));
}

TPoint TQtPeer::ClientSize() const {
  return Widget ? TPoint{Widget->width(), Widget->height()} : TPoint{0, 0};
}

void TQtPeer::Show(bool Visible) {
  if (Widget) Widget->setVisible(Visible);
}

void TQtPeer::Enable(bool Enabled) {
  if (Widget) Widget->setEnabled(Enabled);
}

void TQtPeer::SetHint(const std::string& Hint, bool Shown) {
  if (!Widget) return;
  Widget->setToolTip(Shown ? ToQString(Hint) : QString());
  ApplyAccessibleText(*Control);
}

void TQtPeer::SetTabStop(bool TabStop) {
  if (!Widget) return;
  if (TabStop) {
    Widget->setFocusPolicy(NaturalFocus == Qt::NoFocus ? Qt::StrongFocus : NaturalFocus);
  } else {
    Widget->setFocusPolicy((NaturalFocus & Qt::ClickFocus) ? Qt::ClickFocus : Qt::NoFocus);
  }
}

void TQtPeer::SetFont(const TFont& Font) {
  if (!Widget) return;
  Widget->setFont(FontToQFont(Font));
  ApplyControlColors(*Control);
}

void TQtPeer::SetColors() { ApplyControlColors(*Control); }

void TQtPeer::Invalidate() {
  if (Widget) Widget->update();
}

bool TQtPeer::HasFocus() const {
  if (!Widget) return false;
  const QWidget* focus = QApplication::focusWidget();
  return focus && (focus == Widget || Widget->isAncestorOf(focus));
}

void TQtPeer::Focus() {
  if (Widget) Widget->setFocus(Qt::OtherFocusReason);
}

void TQtPeer::ChainTabStops(const std::vector<TControl*>& Chain) {
  std::vector<QWidget*> widgets;
  for (TControl* control : Chain)
    if (QWidget* widget = WidgetOf(control)) widgets.push_back(widget);
  for (size_t i = 1; i < widgets.size(); ++i) QWidget::setTabOrder(widgets[i - 1], widgets[i]);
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
  TQtPeer* impl = Peer(&Control);
  QWidget* widget = WidgetOf(Control);
  if (!widget) return;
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

}  // namespace vcl
