// TVellum's core: lifetime, the registry root, composite names, and the Get/Set pairs of the
// single-typed values.
#include <vellum/Tvellum.h>

#include <vcl/SysUtils.h>

#include <cstdint>

namespace vellum {

namespace {
bool IsRootOrdinal(TRootKey Value) { return static_cast<unsigned>(Value) <= RKEY_CURRENT_CONFIG; }

}  // namespace

TVellum::TVellum(vcl::TComponent* AOwner)
    : vcl::TComponent(AOwner),
      FRegistry(std::make_unique<vcl::TRegistry>()),
      FHolder(new TCompReg(this)) {}  // owned by this component as one of its components

TVellum::~TVellum() {
  vcl::FreeComponent(FHolder);
  FHolder = nullptr;
  FRegistry.reset();  // closes a key still open
}

void TVellum::SetRootKey(TRootKey Value) {
  if (Value == FRootKey) return;  // the accessor is not told
  FRootKey = Value;
  // A combo box without a selection hands over -1: stored, but the accessor keeps its root.
  if (IsRootOrdinal(Value))
    FRegistry->SetRootKey(vcl::regapi::RootHandle(static_cast<vcl::regapi::Root>(Value)));
}

std::string TVellum::RootKeyName() const {
  if (!IsRootOrdinal(FRootKey)) return std::string();
  return vcl::regapi::RootName(static_cast<vcl::regapi::Root>(FRootKey));
}

// The text after the last backslash names the value (at most 255 characters of it), the text
// before it the key. SubKey goes in front with exactly one backslash; nothing is normalised,
// so "S\" + "\" + "K" passes a doubled separator on to the accessor as it is.
void TVellum::OpenValue(TOpenedValue& Value, const std::string& AName, TLookUp LookUp) {
  const size_t slash = AName.rfind('\\');
  if (slash == std::string::npos) {
    Value.Ident = AName;  // no length limit without a backslash
    // The key is SubKey itself, with no text to build.
    static const std::string NoKey;
    OpenPathValue(Value, FUseSubKey ? FSubKey : NoKey, LookUp);
    return;
  }
  FPath.clear();
  if (FUseSubKey && !FSubKey.empty()) {
    FPath = FSubKey;
    FPath += '\\';
  }
  FPath.append(AName, 0, slash);
  Value.Ident = std::string_view(AName).substr(slash + 1, MaxIdentLength);
  OpenPathValue(Value, FPath, LookUp);
}

// The key goes below SubKey as the key part of a composite name does; the name is taken whole.
void TVellum::OpenKeyValue(TOpenedValue& Value, const std::string& AKey, const std::string& AIdent,
                           TLookUp LookUp) {
  FPath.clear();
  if (FUseSubKey && !FSubKey.empty()) {
    FPath = FSubKey;
    if (!AKey.empty()) FPath += '\\';
  }
  FPath += AKey;
  Value.Ident = AIdent;
  OpenPathValue(Value, FPath, LookUp);
}

// A read finds nothing when the key or the value is missing; a write needs only the key. A read
// of the whole value opens, reads and closes in one registry call, so no key stays open for it.
void TVellum::OpenPathValue(TOpenedValue& Value, const std::string& Path, TLookUp LookUp) {
  if (LookUp == TLookUp::Data) {
    if (FWalkValue && FWalkValue->HasData && Path == *FWalkPath &&
        Value.Ident == FWalkValue->Name) {
      // The walk read this value with its name a moment ago.
      Value.Info = FRegistry->AdoptValue(FWalkValue->Type, std::move(FWalkValue->Data));
      FWalkValue = nullptr;
      Value.FFound = true;
      return;
    }
    Value.Info = FRegistry->ReadValueAt(Path, Value.Ident);
    Value.FFound = Value.Info.DataSize >= 0;
    return;
  }
  if (!FRegistry->OpenKey(Path, LookUp == TLookUp::None)) return;
  Value.FOpen = true;
  switch (LookUp) {
    case TLookUp::None: Value.FFound = true; return;
    case TLookUp::Size: Value.Info = FRegistry->GetDataInfo(Value.Ident); break;
    case TLookUp::Data: Value.Info = FRegistry->ReadValue(Value.Ident); break;
  }
  Value.FFound = Value.Info.DataSize >= 0;
}

void TVellum::CutForDisplay(std::string& Text) {
  // Counted in bytes; a cut that falls inside a UTF-8 sequence is made before the sequence,
  // so the text may come out a few bytes shorter than 255.
  if (Text.size() <= DisplayTextLimit) return;
  Text.resize(vcl::CharCut(Text, DisplayTextLimit));
  Text += "...";
}

int32_t TVellum::GetDataSize(const std::string& AName) {
  TOpenedValue value(*FRegistry);
  OpenValue(value, AName, TLookUp::Size);
  return value ? value.Info.DataSize : -1;
}

std::string TVellum::GetString(const std::string& AName, const std::string& ADef) {
  TOpenedValue value(*FRegistry);
  OpenValue(value, AName, TLookUp::Data);
  return value ? TextOf(value) : ADef;  // the default whatever its length
}

std::string TVellum::GetString(const std::string& AKey, const std::string& AIdent,
                               const std::string& ADef) {
  TOpenedValue value(*FRegistry);
  OpenKeyValue(value, AKey, AIdent, TLookUp::Data);
  return value ? TextOf(value) : ADef;
}

// The value was read whole by one query: its bytes are the accessor's buffer, which a text
// takes over.
std::string TVellum::TextOf(const TOpenedValue& Value) {
  std::string result;
  switch (Value.Info.RegData) {
    case vcl::rdString:
    case vcl::rdExpandString: {
      // The text ends before the first zero byte, or with the data.
      result = FRegistry->TakeValueData();
      result.resize(FRegistry->ValueTextLength());
      break;
    }
    case vcl::rdInteger: {
      const std::string& data = FRegistry->ValueData();
      // Data longer than 4 bytes is refused as an integer read refuses it; fewer bytes leave
      // the high ones zero.
      if (data.size() > 4) vcl::TRegistry::RaiseGetDataError(Value.Ident);
      uint32_t bits = 0;
      for (size_t i = 0; i < data.size(); ++i)
        bits |= static_cast<uint32_t>(static_cast<uint8_t>(data[i])) << (8 * i);
      result = vcl::IntToStr(static_cast<int32_t>(bits));
      break;
    }
    case vcl::rdBinary: result = "<binary L=" + vcl::IntToStr(Value.Info.DataSize) + ">"; break;
    default: result = "<unknown>"; break;
  }
  CutForDisplay(result);
  return result;
}

void TVellum::SetString(const std::string& AName, const std::string& AValue) {
  TOpenedValue value(*FRegistry);
  OpenValue(value, AName, TLookUp::None);
  if (!value) return;
  FRegistry->WriteString(value.Ident, AValue);
}

int32_t TVellum::GetInteger(const std::string& AName, int32_t ADef) {
  TOpenedValue value(*FRegistry);
  OpenValue(value, AName, TLookUp::Size);
  if (!value) return ADef;
  return FRegistry->ReadInteger(value.Ident);
}

void TVellum::SetInteger(const std::string& AName, int32_t AValue) {
  TOpenedValue value(*FRegistry);
  OpenValue(value, AName, TLookUp::None);
  if (!value) return;
  FRegistry->WriteInteger(value.Ident, AValue);
}

// A colour is stored and read as its 32-bit value.
vcl::TColor TVellum::GetColor(const std::string& AName, vcl::TColor ADef) {
  TOpenedValue value(*FRegistry);
  OpenValue(value, AName, TLookUp::Size);
  if (!value) return ADef;
  return FRegistry->ReadInteger(value.Ident);
}

void TVellum::SetColor(const std::string& AName, vcl::TColor AValue) {
  TOpenedValue value(*FRegistry);
  OpenValue(value, AName, TLookUp::None);
  if (!value) return;
  FRegistry->WriteInteger(value.Ident, AValue);
}

// Through the virtual GetString/SetString, so a descendant's versions serve these too.
bool TVellum::GetBoolean(const std::string& AName, bool ADef) {
  return GetString(AName, ADef ? "1" : "0") != "0";
}

void TVellum::SetBoolean(const std::string& AName, bool AValue) {
  SetString(AName, AValue ? "1" : "0");
}

int32_t TVellum::GetBinary(const std::string& AName, void* Buffer, int32_t BufSize) {
  TOpenedValue value(*FRegistry);
  OpenValue(value, AName, TLookUp::Size);
  if (!value) return 0;  // Buffer untouched
  return FRegistry->ReadBinaryData(value.Ident, Buffer, BufSize);
}

void TVellum::SetBinary(const std::string& AName, const void* Buffer, int32_t BufSize) {
  TOpenedValue value(*FRegistry);
  OpenValue(value, AName, TLookUp::None);
  if (!value) return;
  FRegistry->WriteBinaryData(value.Ident, Buffer, BufSize);
}

}  // namespace vellum
