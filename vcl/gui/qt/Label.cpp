// TLabel: static text on its parent's background.
#include "QtImpl.h"

#include <QLabel>

namespace vcl {

TLabel::TLabel(TComponent* AOwner)
    : TControl(AOwner, MakeImpl(new QLabel)) {  // owned by the control
  Peer(this)->Transparent = true;
  LabelWidget(this)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabelWidget(this)->setTextFormat(Qt::PlainText);
}

QLabel* LabelWidget(const TLabel* Control) { return static_cast<QLabel*>(WidgetOf(Control)); }

void TLabel::SetCaption(const std::string& Value) {
  FCaption = Value;
  if (LabelWidget(this)) LabelWidget(this)->setText(ToQString(WithoutAccelerators(Value)));
  ApplyHint();
  // The control it names takes the new caption as its name.
  if (QLabel* label = LabelWidget(this))
    if (TControl* named = FindControl(label->buddy())) ApplyAccessibleText(*named);
}

void TLabel::SetFocusControl(TWinControl* Value) {
  QLabel* label = LabelWidget(this);
  TControl* before = label ? FindControl(label->buddy()) : nullptr;
  FFocusControl = Value;
  if (!label) return;
  label->setBuddy(WidgetOf(Value));
  if (before) ApplyAccessibleText(*before);
  if (Value) ApplyAccessibleText(*Value);
}

void TLabel::ApplyColor() {
  // A label paints no background of its own: its parent's shows through, unless the label's
  // text colour is fixed and the parent's is the desktop's (ApplyControlColors).
  ApplyControlColors(*this);
}

}  // namespace vcl
