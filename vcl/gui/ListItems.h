// The items of a list box and of a combo box as callers see them (Items()), over the window
// system's control: the index checks, the error of a control without a window, and what a
// change keeps (the selection, moved with its line; a combo box's text). Private to the GUI
// half.
#pragma once

#include <memory>
#include <string>

#include <vcl/Classes.h>
#include <vcl/gui/Controls.h>

namespace vcl {

class TListItemsPeer;  // vcl/gui/WindowSystem.h

class TListItems : public TStrings {
 public:
  TListItems(const TControl& AOwner, std::unique_ptr<TListItemsPeer> APeer);
  ~TListItems() override;
  int Count() const override;
  std::string Strings(int Index) const override;
  void SetStrings(int Index, const std::string& S) override;
  void Insert(int Index, const std::string& S) override;
  void Delete(int Index) override;
  void Clear() override;
  TListItemsPeer& Peer() const { return *FPeer; }

 protected:
  void SetUpdateState(bool Updating) override;
  // What the selection and the text were before a change, and putting them back after it: the
  // selected index as it is to be now (-1: none), the item Replaced with S by SetStrings (-1:
  // none).
  struct TKept {
    int Index;
    std::string Text;
  };
  virtual TKept Keep() const;
  virtual void Restore(const TKept& Kept, int Index, int Replaced, const std::string& S);

 private:
  static void Check(int Index, int Limit);
  const TControl& FOwner;
  std::unique_ptr<TListItemsPeer> FPeer;
};

}  // namespace vcl
