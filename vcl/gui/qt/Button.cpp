// TButton on Qt: a QPushButton, which turns the ampersand of a caption into the underlined
// accelerator and the Alt+letter shortcut, as the class library does.
#include "QtImpl.h"

#include <QPushButton>

namespace vcl {
namespace {

class TQtButton final : public TButtonPeer {
 public:
  explicit TQtButton(TQtPeer& APeer) : FPeer(APeer) {}
  void SetCaption(const std::string& Caption) override {
    if (Button()) Button()->setText(ToQString(Caption));
  }
  void SetDefault(bool Default) override {
    if (Button()) Button()->setDefault(Default);
  }

 private:
  QPushButton* Button() const { return static_cast<QPushButton*>(FPeer.Widget.data()); }
  TQtPeer& FPeer;
};

}  // namespace

std::unique_ptr<TControl::TImpl> TControlPeers::NewButton(std::function<void()> Click) {
  auto* button = new QPushButton;
  auto peer = MakeImpl(button, QPalette::Button);  // which owns the widget
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, button, [Click = std::move(Click)] { Click(); });
  return peer;
}

std::unique_ptr<TButtonPeer> TControlPeers::ButtonOf(TControl::TImpl& Button) {
  return std::make_unique<TQtButton>(static_cast<TQtPeer&>(Button));
}

QPushButton* ButtonWidget(const TButton* Control) {
  return static_cast<QPushButton*>(WidgetOf(Control));
}

}  // namespace vcl
