// TLabel: static text on its parent's background.
#include <vcl/StdCtrls.h>

#include <QLabel>

namespace vcl {
namespace {

// "&Name" shows as Name (the class library underlines the N); "&&" is one ampersand.
QString WithoutAccelerators(const std::string& Caption) {
  std::string shown;
  for (size_t i = 0; i < Caption.size(); ++i) {
    if (Caption[i] == '&' && i + 1 < Caption.size()) ++i;
    else if (Caption[i] == '&') continue;
    shown.push_back(Caption[i]);
  }
  return ToQString(shown);
}

}  // namespace

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner, new QLabel) {  // owned by the control
  LabelWidget()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabelWidget()->setTextFormat(Qt::PlainText);
}

QLabel* TLabel::LabelWidget() const { return static_cast<QLabel*>(Widget()); }

void TLabel::SetCaption(const std::string& Value) {
  FCaption = Value;
  if (LabelWidget()) LabelWidget()->setText(WithoutAccelerators(Value));
}

void TLabel::ApplyColor() {
  // A label paints no background of its own: its parent's shows through.
  if (Widget()) Widget()->setAutoFillBackground(false);
}

}  // namespace vcl
