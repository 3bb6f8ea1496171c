// The component model and the containers of the class library: TObject, TPersistent,
// TComponent with ownership, TStrings/TStringList with comma text, TMemoryStream, the read
// errors of the component stream format, and the application object as an owner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <vcl/SysUtils.h>

namespace vcl {

// The root of the class library's classes: not copyable, destroyed through a base pointer.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// An object whose state another object of a kind it knows can take over (Assign).
class TPersistent : public TObject {
 public:
  // Copies the state of Source into this object. The base raises EConvertError
  // ("Cannot assign a %s to a %s") for classes that do not know each other.
  virtual void Assign(const TPersistent& Source);

 protected:
  // The class's name, for the messages that name it (Assign's "Cannot assign a ...").
  virtual const char* ClassName() const { return "TPersistent"; }
  friend class TStrings;
};

// What Notification tells of a component: that it is about to go.
enum TOperation : uint8_t { opInsert, opRemove };

// A component belongs to its owner, which frees it when the owner itself is freed. A component
// freed earlier (through the unique_ptr that Release() hands out, or by its owner's
// RemoveComponent) leaves its owner's list first.
class TComponent : public TPersistent {
 public:
  // A component owned by AOwner, which frees it; with a null owner the caller frees it.
  explicit TComponent(TComponent* AOwner);
  // Frees the owned components (DestroyComponents) and leaves the owner's list.
  ~TComponent() override;

  // The component that frees this one, or null.
  TComponent* Owner() const { return FOwner; }

  // The name the owner finds it by (FindComponent); empty unless set.
  const std::string& Name() const { return FName; }
  // Sets the name.
  void SetName(const std::string& Value) { FName = Value; }
  // A number for the program's own use; the class library never reads it.
  intptr_t Tag() const { return FTag; }
  // Sets the tag.
  void SetTag(intptr_t Value) { FTag = Value; }

  // How many components this one owns.
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  // The owned component at Index, in the order they were made; std::out_of_range outside.
  TComponent* Components(int Index) const { return FComponents.at(static_cast<size_t>(Index)); }
  // The owned component of that name, compared without regard to case; null when none.
  TComponent* FindComponent(const std::string& AName) const;

  // Takes AComponent out of this owner's care and hands it to the caller; null when this is not
  // its owner.
  std::unique_ptr<TComponent> RemoveComponent(TComponent* AComponent);

  // Frees every owned component now, the last made first. The destructor does this too; a
  // descendant whose owned components need its own parts alive calls it first in its destructor.
  void DestroyComponents();

  // Asks that AComponent be told (Notification with opRemove) when this component is freed:
  // for a component that keeps a pointer to this one without owning it. The request holds
  // both ways: whichever of the two goes first, the other forgets it. Asking twice is asking
  // once; a null component or this one is ignored.
  void FreeNotification(TComponent* AComponent);
  // Takes such a request back, in both directions.
  void RemoveFreeNotification(TComponent* AComponent);

 protected:
  const char* ClassName() const override { return "TComponent"; }
  // AComponent, which asked for it (FreeNotification), is being freed (opRemove): a component
  // that refers to it forgets it here. Only its TComponent part is left by then: compare its
  // address, call nothing on it.
  virtual void Notification(TComponent* AComponent, TOperation Operation);

 private:
  void Forget(TComponent* AComponent);
  std::vector<TComponent*> FFreeNotifies;  // told when this one goes, and telling it
  TComponent* FOwner;
  std::string FName;
  intptr_t FTag = 0;
  std::vector<TComponent*> FComponents;  // owned; freed in reverse order of insertion
};

// Frees a component now, whether or not it has an owner (the owner forgets it first).
void FreeComponent(TComponent* AComponent);

// The application object as an owner: components made without a form (TVellum::Construct,
// the About box) belong to it and are freed when the program ends. The GUI's TApplication
// installs itself here while it exists; without one, a process-wide component serves.
TComponent* ApplicationOwner();
// Makes AOwner the application object (null goes back to the process-wide component).
void SetApplicationOwner(TComponent* AOwner);

// An ordered list of 8-bit strings. Descendants store the lines (TStringList, a memo's lines,
// a list box's items); the text conversions live here.
class TStrings : public TPersistent {
 public:
  // The number of lines.
  virtual int Count() const = 0;
  // Line Index; EStringListError outside 0 to Count() - 1.
  virtual std::string Strings(int Index) const = 0;
  // Replaces line Index in place.
  virtual void SetStrings(int Index, const std::string& S);
  // Puts S in before line Index (at Count() it is appended).
  virtual void Insert(int Index, const std::string& S) = 0;
  // Removes line Index.
  virtual void Delete(int Index) = 0;
  // Removes every line.
  virtual void Clear() = 0;
  // Appends S and returns its index.
  virtual int Add(const std::string& S);
  // Room for this many lines, before adding them; lists that keep no room of their own
  // ignore it.
  virtual void SetCapacity(int /*NewCapacity*/) {}
  // The index of the first line equal to S without regard to case (AnsiCompareText), -1 when
  // none.
  virtual int IndexOf(const std::string& S) const;

  // Nested updates: a descendant redraws once, when the count returns to 0.
  void BeginUpdate();
  // Ends one BeginUpdate; without one it does nothing.
  void EndUpdate();
  // How many BeginUpdate calls are not ended yet.
  int UpdateCount() const { return FUpdateCount; }

  // The list in its one-line comma text form, and back (the rules are in CommaText.cpp).
  std::string CommaText() const;
  // Replaces the lines with those of a comma text.
  void SetCommaText(const std::string& Value);

  // The lines joined by CR LF, each line followed by one.
  std::string Text() const;

  void Assign(const TPersistent& Source) override;

 protected:
  const char* ClassName() const override { return "TStrings"; }
  // Called as the first BeginUpdate starts (true) and as the last EndUpdate ends (false).
  virtual void SetUpdateState(bool /*Updating*/) {}

 private:
  int FUpdateCount = 0;
};

// An index outside a list: "List index out of bounds (%d)".
class EStringListError : public Exception {
 public:
  using Exception::Exception;
};

// The plain string list: unsorted, duplicates allowed, lines kept in the order given.
class TStringList : public TStrings {
 public:
  TStringList() = default;
  int Count() const override { return static_cast<int>(FItems.size()); }
  std::string Strings(int Index) const override;
  void SetStrings(int Index, const std::string& S) override;
  void Insert(int Index, const std::string& S) override;
  void Delete(int Index) override;
  void Clear() override { FItems.clear(); }
  void SetCapacity(int NewCapacity) override {
    if (NewCapacity > 0) FItems.reserve(static_cast<size_t>(NewCapacity));
  }

 protected:
  const char* ClassName() const override { return "TStringList"; }

 private:
  std::vector<std::string> FItems;
};

// Errors of streams and of the component stream format.
class EStreamError : public Exception {
 public:
  using Exception::Exception;
};
class EFilerError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
// "Invalid stream format", "Stream read error", "Property does not exist", "Invalid property
// path", "Invalid property value", and "Error reading %s.%s: %s" around the last three.
class EReadError : public EFilerError {
 public:
  using EFilerError::EFilerError;
};

// A growable in-memory byte buffer with a position.
class TMemoryStream : public TObject {
 public:
  TMemoryStream() = default;
  // The number of bytes in the buffer.
  int64_t Size() const { return static_cast<int64_t>(FData.size()); }
  // Grows the buffer with zero bytes, or cuts it, to NewSize bytes.
  void SetSize(int64_t NewSize);
  // Where the next read or write starts, from 0.
  int64_t Position() const { return FPosition; }
  // Moves the position.
  void SetPosition(int64_t Pos);
  // The bytes themselves, Size() of them.
  uint8_t* Memory() { return FData.data(); }
  // The bytes themselves, read-only.
  const uint8_t* Memory() const { return FData.data(); }
  // Reads up to Count bytes at the position; returns how many were read.
  int64_t Read(void* Buffer, int64_t Count);
  // Reads exactly Count bytes or raises EReadError "Stream read error".
  void ReadBuffer(void* Buffer, int64_t Count);
  // Writes Count bytes at the position, growing the buffer as needed.
  int64_t Write(const void* Buffer, int64_t Count);
  // Writes Count bytes at the position, as Write does.
  void WriteBuffer(const void* Buffer, int64_t Count) { Write(Buffer, Count); }
  // Empties the buffer and moves the position to 0.
  void Clear();

 private:
  std::vector<uint8_t> FData;
  int64_t FPosition = 0;
};

}  // namespace vcl
