// TLabel: static text on its parent's background.
#include "QtImpl.h"

#include <QLabel>

namespace vcl {
namespace {

// "&Name" shows as Name (the class library underlines the N); "&&" is one ampersand.
QString WithoutAccelerators(const std::string& Caption) {
  std::string shown;
  for (size_t i = 0; i < Caption.size(); ++i) {
    if (Caption[i] == '&' && i + 1 < Caption.size())
      ++i;
    else if (Caption[i] == '&')
      continue;
    shown.push_back(Caption[i]);
  }
  return ToQString(shown);
}

}  // namespace

TLabel::TLabel(TComponent* AOwner)
    : TControl(AOwner, MakeImpl(new QLabel)) {  // owned by the control
  LabelWidget(this)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabelWidget(this)->setTextFormat(Qt::PlainText);
}

QLabel* LabelWidget(const TLabel* Control) { return static_cast<QLabel*>(WidgetOf(Control)); }

void TLabel::SetCaption(const std::string& Value) {
  FCaption = Value;
  if (LabelWidget(this)) LabelWidget(this)->setText(WithoutAccelerators(Value));
}

void TLabel::ApplyColor() {
  // A label paints no background of its own: its parent's shows through.
  if (WidgetOf(this)) WidgetOf(this)->setAutoFillBackground(false);
}

}  // namespace vcl
