// TVellum, the settings-store component: a program's user settings as registry values, each
// addressed by one composite name "key\path\ValueName" below the component's SubKey.
//
// Every call opens one key, reads or writes one value and closes the key again before it
// returns, also when it raises; nothing stays open between calls and the component caches
// nothing (the store's read cache below the registry API answers exactly as its database does).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <vcl/Classes.h>
#include <vcl/Filer.h>
#include <vcl/Graphics.h>
#include <vcl/Placement.h>
#include <vcl/Registry.h>

namespace vellum {

// The five registry roots, stored in one byte. An ordinal outside 0 to 4 may be stored (a
// combo box with no selection hands over -1) and then leaves the accessor's root alone.
enum TRootKey : uint8_t {
  RKEY_CLASSES_ROOT,
  RKEY_CURRENT_USER,
  RKEY_LOCAL_MACHINE,
  RKEY_USERS,
  RKEY_CURRENT_CONFIG,
};

// The events of GetAll. Sender is always the component itself.
using TBeforeGetAllEvent = std::function<void(vcl::TObject* Sender)>;
// One value of the walk: its key's path from the root, its level (one below its key's), its
// name and its GetString text. Setting Continue to false ends the walk.
using TGetAllEvent =
    std::function<void(vcl::TObject* Sender, const std::string& Key, int32_t Level,
                       const std::string& Ident, const std::string& Value, bool& Continue)>;
// The walk reaches a key, before its values: the key's name (the start key as given, the root's
// name when that is empty) and its level, the start key's being 0. Setting Continue to false
// ends the walk.
using TGetAllNewLevelEvent = std::function<void(vcl::TObject* Sender, const std::string& Key,
                                                int32_t Level, bool& Continue)>;
// The walk has ended, however it ended.
using TAfterGetAllEvent = std::function<void(vcl::TObject* Sender)>;

// Which rendering GetStrings uses. srCurrent gives back every list SetStrings wrote; srEarlier
// is the viewer's display rendering (a 252-character cut, "<unknown>" for every size, a text
// without a comma never split).
enum TStringsRevision : uint8_t { srCurrent, srEarlier };

// The font-and-colour holder: the font and colour that the font methods store and load, kept
// from call to call. Its stored form is the component stream value written by SaveTo.
class TCompReg : public vcl::TComponent {
 public:
  // A holder with a new font (the class library's defaults) and clBlack, owned by AOwner.
  explicit TCompReg(vcl::TComponent* AOwner);
  ~TCompReg() override;

  // The holder's own font object.
  vcl::TFont& Font() { return *FFont; }
  // The holder's own font object, read-only.
  const vcl::TFont& Font() const { return *FFont; }
  // Copies every attribute of Value into the holder's own font object.
  void SetFont(const vcl::TFont& Value) { FFont->Assign(Value); }
  // The colour held.
  vcl::TColor Color() const { return FColor; }
  // Sets the colour held.
  void SetColor(vcl::TColor Value) { FColor = Value; }

  // The holder value: "TPF0", class name, empty object name, property records, two end bytes.
  void SaveTo(vcl::TMemoryStream& Stream) const;
  // Reads a holder value, applying its records in order; raises vcl::EReadError.
  void LoadFrom(vcl::TMemoryStream& Stream);

 protected:
  const char* ClassName() const override { return "TCompReg"; }

 private:
  // Applies one property record whose name has been read.
  void ReadProperty(vcl::TReader& Reader, const std::string& RecordName);

  std::unique_ptr<vcl::TFont> FFont;
  vcl::TColor FColor = vcl::clBlack;
};

// The settings component: reads and writes a program's settings as registry values below
// RootKey\SubKey. Each method takes a composite name "key\path\ValueName": the key part is
// placed below SubKey (missing keys are created by a write), the text after the last backslash
// names the value. A Get method gives its default when the key or value is missing; a value of
// the wrong type raises vcl::ERegistryException. A Set method writes nothing when the key cannot
// be created or opened for writing (a read-only key).
class TVellum : public vcl::TComponent {
 public:
  // A component owned by AOwner (null: the caller frees it), root HKEY_CURRENT_USER, no SubKey.
  explicit TVellum(vcl::TComponent* AOwner);
  ~TVellum() override;

  // A new instance of T (TVellum or a descendant, made by its owner-taking constructor) owned
  // by the application object, with SubKey set. The caller may free it at once after use.
  template <class T = TVellum>
  static T* Construct(const std::string& subkey) {
    auto* instance = new T(vcl::ApplicationOwner());  // owned by the application object
    instance->SetSubKey(subkey);
    return instance;
  }

  // The root the values live under (RKEY_CURRENT_USER unless set).
  TRootKey RootKey() const { return FRootKey; }
  // Sets the root; an ordinal outside the five roots is kept but changes nothing.
  void SetRootKey(TRootKey Value);
  // The key below the root that composite names start from ("SOFTWARE\Example\MyApp").
  const std::string& SubKey() const { return FSubKey; }
  // Sets SubKey.
  void SetSubKey(const std::string& Value) { FSubKey = Value; }
  // Which rendering GetStrings gives (srCurrent unless set).
  TStringsRevision StringsRevision() const { return FStringsRevision; }
  // Sets the rendering of GetStrings.
  void SetStringsRevision(TStringsRevision Value) { FStringsRevision = Value; }

  // The handler called as a walk starts.
  const TBeforeGetAllEvent& OnBeforeGetAll() const { return FOnBeforeGetAll; }
  // Sets the handler called as a walk starts (an empty function: none).
  void SetOnBeforeGetAll(TBeforeGetAllEvent Value) { FOnBeforeGetAll = std::move(Value); }
  // The handler called for each value of a walk.
  const TGetAllEvent& OnGetAll() const { return FOnGetAll; }
  // Sets the handler called for each value of a walk.
  void SetOnGetAll(TGetAllEvent Value) { FOnGetAll = std::move(Value); }
  // The handler called for each key of a walk.
  const TGetAllNewLevelEvent& OnGetAllNewLevel() const { return FOnGetAllNewLevel; }
  // Sets the handler called for each key of a walk.
  void SetOnGetAllNewLevel(TGetAllNewLevelEvent Value) { FOnGetAllNewLevel = std::move(Value); }
  // The handler called as a walk ends.
  const TAfterGetAllEvent& OnAfterGetAll() const { return FOnAfterGetAll; }
  // Sets the handler called as a walk ends.
  void SetOnAfterGetAll(TAfterGetAllEvent Value) { FOnAfterGetAll = std::move(Value); }

  // The walk: every key from AKey (from the root, ignoring SubKey) down to maxlevel, depth
  // first. OnAfterGetAll always runs; afterwards SubKey applies as it did before the walk, also
  // when a handler raised. Each value's text is its GetString text: through the composite-name
  // GetString (so a descendant's version serves) wherever a composite name addresses the value,
  // by key and name apart for the others.
  virtual void GetAll(const std::string& AKey, int32_t maxlevel);

  // Copies a binary value of at most BufSize bytes into Buffer and returns its size; 0, with
  // Buffer untouched, when nothing is stored. A larger value raises vcl::ERegistryException.
  virtual int32_t GetBinary(const std::string& AName, void* Buffer, int32_t BufSize);
  // Stores BufSize bytes of Buffer as a REG_BINARY.
  virtual void SetBinary(const std::string& AName, const void* Buffer, int32_t BufSize);
  // A Boolean stored as the text "1" or "0": any text but "0" is true.
  virtual bool GetBoolean(const std::string& AName, bool ADef);
  // Stores a Boolean as the text "1" or "0".
  virtual void SetBoolean(const std::string& AName, bool AValue);
  // A colour stored as its 32-bit value (a REG_DWORD).
  virtual vcl::TColor GetColor(const std::string& AName, vcl::TColor ADef);
  // Stores a colour as its 32-bit value.
  virtual void SetColor(const std::string& AName, vcl::TColor AValue);
  // Applies a stored placement only when it is a whole 44-byte record whose length field is 44
  // and whose normal rectangle has room: right above left and bottom below top.
  virtual void GetFormPlace(const std::string& AName, vcl::IWindowPlacement& AForm);
  // Stores AForm's placement as its 44-byte record (nothing when the form reports none).
  virtual void SetFormPlace(const std::string& AName, vcl::IWindowPlacement& AForm);
  // The stored font as the holder's own font object (the same object on every call), or ADef
  // itself when nothing is stored.
  virtual vcl::TFont& GetFont(const std::string& AName, vcl::TFont& ADef);
  // Stores a font as the holder value (TCompReg), with the colour the holder has.
  virtual void SetFont(const std::string& AName, const vcl::TFont& AValue);
  // Gives AComp the font and colour stored by SetFontAndColor; AComp stays as it is when
  // nothing is stored. A damaged holder value raises vcl::EReadError.
  virtual void GetFontAndColor(const std::string& AName, vcl::IFontAndColor& AComp);
  // Stores AComp's font and colour as one holder value.
  virtual void SetFontAndColor(const std::string& AName, vcl::IFontAndColor& AComp);
  // A REG_DWORD value.
  virtual int32_t GetInteger(const std::string& AName, int32_t ADef);
  // Stores a REG_DWORD.
  virtual void SetInteger(const std::string& AName, int32_t AValue);
  // A value as text: a string as it is, an integer in decimal, binary data as "<binary L=n>",
  // another type as "<unknown>"; a text over 255 bytes is cut at 252 and "..." added.
  virtual std::string GetString(const std::string& AName, const std::string& ADef);
  // Stores a REG_SZ of the text's bytes.
  virtual void SetString(const std::string& AName, const std::string& AValue);
  // Empties AValue, then adds the lines that render the value (see TStringsRevision).
  virtual void GetStrings(const std::string& AName, vcl::TStrings& AValue);
  // Stores a list as one REG_SZ value in its comma text.
  virtual void SetStrings(const std::string& AName, const vcl::TStrings& AValue);

  // The same readings with the key path and the value name given apart, for a value that no
  // composite name can address: one whose name holds a backslash, or is longer than the 255
  // characters a composite name keeps. AIdent is taken whole. AKey is placed below SubKey as
  // the key part of a composite name is (the empty path is SubKey itself); during a walk it is
  // taken from the root.
  std::string GetString(const std::string& AKey, const std::string& AIdent,
                        const std::string& ADef);
  // GetStrings of a value given by key and name apart (see GetString above).
  void GetStrings(const std::string& AKey, const std::string& AIdent, vcl::TStrings& AValue);

  // The size of a value's data in bytes, -1 when nothing is stored. Not virtual.
  int32_t GetDataSize(const std::string& AName);

  // The dump helpers; they use no state of the instance.
  // Two upper-case hexadecimal digits.
  static std::string ByteToHex(uint8_t Value);
  static std::string WordToHex(uint32_t Value);  // the low 16 bits
  // Eight upper-case hexadecimal digits.
  static std::string LongToHex(uint32_t Value);
  // S with blanks added at its end up to N characters; a longer S as it is.
  static std::string PadRight(const std::string& S, int N);

  // The holder, for descendants and tests that look at what the font methods left in it.
  TCompReg& Holder() { return *FHolder; }

 protected:
  const char* ClassName() const override { return "TVellum"; }
  // The accessor, for descendants (tests look at its open key and root through it).
  vcl::TRegistry& Registry() { return *FRegistry; }

 private:
  // The longest value name that a composite name keeps after its last backslash.
  static constexpr size_t MaxIdentLength = 255;
  // Longer texts are shown cut to this many bytes, and "..." after them.
  static constexpr size_t DisplayTextLimit = 252;
  // Text cut as it is shown: at DisplayTextLimit (before a UTF-8 sequence the cut would split),
  // then "...".
  static void CutForDisplay(std::string& Text);

  std::string RootKeyName() const;

  // What a call reads or writes through: the key the composite name names, opened, and the
  // value's name in it, with the value's type and size when it was looked up. The key closes
  // when this goes, however the call ends, so no key stays open between two calls.
  class TOpenedValue {
   public:
    explicit TOpenedValue(vcl::TRegistry& Registry) : FRegistry(Registry) {}
    ~TOpenedValue() {
      if (FOpen) FRegistry.CloseKey();
    }
    TOpenedValue(const TOpenedValue&) = delete;
    TOpenedValue& operator=(const TOpenedValue&) = delete;

    // Whether the key opened and, for a read, the value exists.
    explicit operator bool() const { return FFound; }

    std::string_view Ident;  // in the caller's composite name or value name
    vcl::TRegDataInfo Info;  // {rdUnknown, -1} until looked up

   private:
    friend class TVellum;
    vcl::TRegistry& FRegistry;
    bool FOpen = false;
    bool FFound = false;
  };
  // How much of the value the opening looks up: nothing (a write), its type and size, or its
  // bytes as well (into the accessor's buffer, see TRegistry::ValueData). The last reads the
  // value in one registry call that opens and closes the key itself, so no key is left open.
  enum class TLookUp : uint8_t { None, Size, Data };

  // Splits a composite name into key and value name and opens the value; the key part goes
  // below SubKey. The second form takes key and name apart.
  void OpenValue(TOpenedValue& Value, const std::string& AName, TLookUp LookUp);
  void OpenKeyValue(TOpenedValue& Value, const std::string& AKey, const std::string& AIdent,
                    TLookUp LookUp);
  // Opens the key Path names (creating it for a write) and looks the value up.
  void OpenPathValue(TOpenedValue& Value, const std::string& Path, TLookUp LookUp);
  // What GetString and GetStrings make of an opened value.
  std::string TextOf(const TOpenedValue& Value);
  void LinesOf(const TOpenedValue& Value, vcl::TStrings& AValue);
  bool LoadHolder(const std::string& AName);
  void SaveHolder(const std::string& AName);
  struct TWalkFrame;
  void Walk(const std::string& AKey, int32_t MaxLevel, bool& Continue);
  // Reports one key and its values and, unless the walk stopped, reads its subkey names into a
  // new frame on Stack. False when the walk is to stop.
  bool VisitKey(const std::string& Path, const std::string& ShownName, int32_t Level,
                int32_t MaxLevel, bool& Continue, std::vector<std::unique_ptr<TWalkFrame>>& Stack);
  // A value of the key being reported, as the walk read it: its name and, unless it is large,
  // its type and bytes from the same enumeration call.
  struct TWalkValue {
    std::string Name;
    uint32_t Type = 0;
    std::string Data;
    bool HasData = false;
  };
  // Every value of the key Path in one pass over the key (the names alone when the key cannot
  // be enumerated that way); a key that cannot be opened has none.
  void ReadValues(const std::string& Path, std::vector<TWalkValue>& Values);
  class TWalkValueLender;
  void ReadSubKeyNames(const std::string& Path, vcl::TStrings& List);
  // The steps of GetStrings.
  class TRefill;
  void AddText(const TOpenedValue& Value, vcl::TStrings& AValue);
  void DumpBinary(const TOpenedValue& Value, vcl::TStrings& AValue);
  static void DumpLine(vcl::TStrings& AValue, const uint8_t* Bytes, int32_t Offset, int32_t Count);

  TBeforeGetAllEvent FOnBeforeGetAll;
  TGetAllEvent FOnGetAll;
  TGetAllNewLevelEvent FOnGetAllNewLevel;
  TAfterGetAllEvent FOnAfterGetAll;
  std::unique_ptr<vcl::TRegistry> FRegistry;
  TRootKey FRootKey = RKEY_CURRENT_USER;
  std::string FSubKey;
  TCompReg* FHolder;  // owned as a component of this one
  // The key path of the value being opened: built here rather than in a new text each call,
  // so that call after call reuses its room. Holds nothing from one call to the next.
  std::string FPath;
  // While the walk has GetString render a value it has read already: the key's path and the
  // value, taken by the first read of that same key and name, and then forgotten.
  const std::string* FWalkPath = nullptr;
  TWalkValue* FWalkValue = nullptr;
  bool FUseSubKey = true;
  TStringsRevision FStringsRevision = srCurrent;
};

}  // namespace vellum
