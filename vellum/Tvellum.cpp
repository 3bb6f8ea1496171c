// TVellum's core: lifetime, the registry root, composite names, and the Get/Set pairs of the
// single-typed values.
#include <vellum/Tvellum.h>

#include <vcl/SysUtils.h>

#include "KeyGuard.h"

namespace vellum {

namespace {
constexpr size_t RenderedTextLimit = 252;  // longer texts are cut and get "..."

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
bool TVellum::OpenValue(const std::string& AName, bool MayCreate) {
  const size_t slash = AName.rfind('\\');
  if (slash == std::string::npos) {
    FKey = FUseSubKey ? FSubKey : std::string();
    FIdent = AName;  // no length limit without a backslash
  } else {
    FKey = AName.substr(0, slash);
    FIdent = AName.substr(slash + 1, MaxIdentLength);
    if (FUseSubKey && !FSubKey.empty()) FKey = FSubKey + "\\" + FKey;
  }
  return OpenCurrentValue(MayCreate);
}

// The key goes below SubKey as the key part of a composite name does; the name is taken whole.
bool TVellum::OpenKeyValue(const std::string& AKey, const std::string& AIdent, bool MayCreate) {
  FKey = AKey;
  if (FUseSubKey && !FSubKey.empty()) FKey = AKey.empty() ? FSubKey : FSubKey + "\\" + AKey;
  FIdent = AIdent;
  return OpenCurrentValue(MayCreate);
}

// Opens FKey and looks FIdent up. True leaves the key open for the caller's guard to close.
bool TVellum::OpenCurrentValue(bool MayCreate) {
  if (!FRegistry->OpenKey(FKey, MayCreate)) return false;

  bool keepOpen = false;
  struct CloseUnlessKept {
    vcl::TRegistry& Registry;
    const bool& Keep;
    ~CloseUnlessKept() {
      if (!Keep) Registry.CloseKey();
    }
  } closer{*FRegistry, keepOpen};

  const vcl::TRegDataInfo info = FRegistry->GetDataInfo(FIdent);
  FDataType = info.RegData;
  FDataSize = info.DataSize;
  if (!MayCreate && FDataSize < 0) return false;
  keepOpen = true;
  return true;
}

int32_t TVellum::GetDataSize(const std::string& AName) {
  if (!OpenValue(AName, false)) return -1;
  TKeyGuard guard(*FRegistry);
  return FDataSize;
}

std::string TVellum::GetString(const std::string& AName, const std::string& ADef) {
  if (!OpenValue(AName, false)) return ADef;  // whatever its length
  return TextOfOpenValue();
}

std::string TVellum::GetString(const std::string& AKey, const std::string& AIdent,
                               const std::string& ADef) {
  if (!OpenKeyValue(AKey, AIdent, false)) return ADef;
  return TextOfOpenValue();
}

std::string TVellum::TextOfOpenValue() {
  TKeyGuard guard(*FRegistry);
  std::string result;
  switch (FDataType) {
    case vcl::rdString:
    case vcl::rdExpandString: result = FRegistry->ReadString(FIdent); break;
    case vcl::rdInteger: result = vcl::IntToStr(FRegistry->ReadInteger(FIdent)); break;
    case vcl::rdBinary: result = "<binary L=" + vcl::IntToStr(FDataSize) + ">"; break;
    default: result = "<unknown>"; break;
  }
  // Counted in bytes; a cut that falls inside a UTF-8 sequence is made before the sequence,
  // so the text may come out a few bytes shorter than 255.
  if (result.size() > RenderedTextLimit)
    result = result.substr(0, vcl::CharCut(result, RenderedTextLimit)) + "...";
  return result;
}

void TVellum::SetString(const std::string& AName, const std::string& AValue) {
  if (!OpenValue(AName, true)) return;
  TKeyGuard guard(*FRegistry);
  FRegistry->WriteString(FIdent, AValue);
}

int32_t TVellum::GetInteger(const std::string& AName, int32_t ADef) {
  if (!OpenValue(AName, false)) return ADef;
  TKeyGuard guard(*FRegistry);
  return FRegistry->ReadInteger(FIdent);
}

void TVellum::SetInteger(const std::string& AName, int32_t AValue) {
  if (!OpenValue(AName, true)) return;
  TKeyGuard guard(*FRegistry);
  FRegistry->WriteInteger(FIdent, AValue);
}

// A colour is stored and read as its 32-bit value.
vcl::TColor TVellum::GetColor(const std::string& AName, vcl::TColor ADef) {
  if (!OpenValue(AName, false)) return ADef;
  TKeyGuard guard(*FRegistry);
  return FRegistry->ReadInteger(FIdent);
}

void TVellum::SetColor(const std::string& AName, vcl::TColor AValue) {
  if (!OpenValue(AName, true)) return;
  TKeyGuard guard(*FRegistry);
  FRegistry->WriteInteger(FIdent, AValue);
}

// Through the virtual GetString/SetString, so a descendant's versions serve these too.
bool TVellum::GetBoolean(const std::string& AName, bool ADef) {
  return GetString(AName, ADef ? "1" : "0") != "0";
}

void TVellum::SetBoolean(const std::string& AName, bool AValue) {
  SetString(AName, AValue ? "1" : "0");
}

int32_t TVellum::GetBinary(const std::string& AName, void* Buffer, int32_t BufSize) {
  if (!OpenValue(AName, false)) return 0;  // Buffer untouched
  TKeyGuard guard(*FRegistry);
  return FRegistry->ReadBinaryData(FIdent, Buffer, BufSize);
}

void TVellum::SetBinary(const std::string& AName, const void* Buffer, int32_t BufSize) {
  if (!OpenValue(AName, true)) return;
  TKeyGuard guard(*FRegistry);
  FRegistry->WriteBinaryData(FIdent, Buffer, BufSize);
}

}  // namespace vellum
