// TEdit on Qt: a QLineEdit, whose textChanged reports every change of the text.
#include "QtImpl.h"

#include <QLineEdit>

namespace vcl {
namespace {

class TQtEdit final : public TEditPeer {
 public:
  explicit TQtEdit(TQtPeer& APeer) : FPeer(APeer) {}
  std::string Text() const override {
    return Edit() ? FromQString(Edit()->text(), Edit()->property(RawTextProperty)) : std::string();
  }
  void SetText(const std::string& Value) override {
    if (!Edit()) return;
    Edit()->setProperty(RawTextProperty, RawTextOf(Value));
    Edit()->setText(ToQString(Value));
  }
  bool ReadOnly() const override { return Edit() && Edit()->isReadOnly(); }
  void SetReadOnly(bool Value) override {
    if (Edit()) Edit()->setReadOnly(Value);
  }

 private:
  QLineEdit* Edit() const { return static_cast<QLineEdit*>(FPeer.Widget.data()); }
  TQtPeer& FPeer;
};

}  // namespace

std::unique_ptr<TControl::TImpl> TControlPeers::NewEdit(std::function<void()> Changed) {
  auto* edit = new QLineEdit;
  auto peer = MakeImpl(edit, QPalette::Base);  // which owns the widget
  QObject::connect(edit, &QLineEdit::textChanged, edit,
                   [Changed = std::move(Changed)] { Changed(); });
  return peer;
}

std::unique_ptr<TEditPeer> TControlPeers::EditOf(TControl::TImpl& Edit) {
  return std::make_unique<TQtEdit>(static_cast<TQtPeer&>(Edit));
}

QLineEdit* EditWidget(const TEdit* Control) { return static_cast<QLineEdit*>(WidgetOf(Control)); }

}  // namespace vcl
