/*
 * Stores values on a stream in a compact binary form and reads them back. The writer puts a type
 * byte before each integer, string, identifier and set; the reader takes that byte first, to
 * choose the payload's form or to reject another kind of value. Signatures and bare short strings
 * carry no type byte, so reads must follow the order of the writes. All the reader's bytes come
 * through one checked read that raises on a shortfall.
 */
#include <vcl/Filer.h>

#include <cstring>
#include <stdexcept>

namespace vcl {

namespace {
[[noreturn]] void RaiseReadError(const char* Message) { throw EReadError(Message); }

// Lowest byte first whatever the machine's own order: an int16_t of 300 gives 2C 01.
template <class T>
void PutLittleEndian(std::vector<uint8_t>& Out, T Value) {
  auto u = static_cast<std::make_unsigned_t<T>>(Value);
  for (size_t i = 0; i < sizeof(T); ++i) Out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// In must hold sizeof(T) bytes. The final cast restores the sign: FE FF as int16_t is -2.
template <class T>
T GetLittleEndian(const uint8_t* In) {
  std::make_unsigned_t<T> u = 0;
  for (size_t i = 0; i < sizeof(T); ++i)
    u = static_cast<std::make_unsigned_t<T>>(
        u | (static_cast<std::make_unsigned_t<T>>(In[i]) << (8 * i)));
  return static_cast<T>(u);
}
}  // namespace

// ---- TWriter ----

void TWriter::WriteByte(uint8_t B) { FStream.Write(&B, 1); }

void TWriter::WriteSignature() { FStream.Write(FilerSignature, sizeof FilerSignature); }

void TWriter::WriteStr(const std::string& S) {
  // Checked before the length byte goes out, where a size of 300 would be cut to 44.
  if (S.size() > 255) throw std::length_error("a short string holds at most 255 characters");
  WriteByte(static_cast<uint8_t>(S.size()));
  if (!S.empty()) FStream.Write(S.data(), static_cast<int64_t>(S.size()));
}

void TWriter::WriteValue(TValueType Value) { WriteByte(Value); }

// The smallest form that holds the value is chosen: 100 takes one payload byte, 200 takes two (C8
// 00) and 40000 takes four.
void TWriter::WriteInteger(int32_t Value) {
  std::vector<uint8_t> bytes;
  if (Value >= -128 && Value <= 127) {
    bytes.push_back(vaInt8);
    PutLittleEndian(bytes, static_cast<int8_t>(Value));
  } else if (Value >= -32768 && Value <= 32767) {
    bytes.push_back(vaInt16);
    PutLittleEndian(bytes, static_cast<int16_t>(Value));
  } else {
    bytes.push_back(vaInt32);
    PutLittleEndian(bytes, Value);
  }
  FStream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TWriter::WriteIdent(const std::string& Ident) {
  WriteValue(vaIdent);
  WriteStr(Ident);
}

void TWriter::WriteString(const std::string& S) {
  if (S.size() <= 255) {
    WriteValue(vaString);
    WriteStr(S);
    return;
  }
  WriteValue(vaLString);
  std::vector<uint8_t> length;
  PutLittleEndian(length, static_cast<int32_t>(S.size()));
  FStream.Write(length.data(), 4);
  FStream.Write(S.data(), static_cast<int64_t>(S.size()));
}

void TWriter::WriteSet(const std::vector<std::string>& Members) {
  WriteValue(vaSet);
  for (const std::string& m : Members) WriteStr(m);
  // The empty name ends the set, so a member must not be empty: ReadSet would stop at it.
  WriteStr("");
}

void TWriter::WriteListEnd() { WriteValue(vaNull); }

// ---- TReader ----

void TReader::Read(void* Buffer, int64_t Count) {
  // A zero count succeeds even at the end of the stream, as ReadStr needs for an empty string.
  if (Count <= 0) return;
  if (FStream.Read(Buffer, Count) != Count) RaiseReadError(SReadError);
}

uint8_t TReader::ReadByte() {
  uint8_t b = 0;
  Read(&b, 1);
  return b;
}

void TReader::ReadSignature() {
  char signature[4];
  Read(signature, 4);
  if (std::memcmp(signature, FilerSignature, 4) != 0) RaiseReadError(SInvalidImage);
}

// A first byte below 0xF0 is left unread for the next call. 0xF2 is consumed and, having bit 0x02
// set, takes a tagged integer with it.
void TReader::ReadPrefix() {
  if (NextValue() < 0xF0) return;
  const uint8_t flags = ReadByte();
  if (flags & 0x02) ReadInteger();  // the child position; nothing here uses it
}

std::string TReader::ReadStr() {
  const uint8_t length = ReadByte();
  std::string s(length, '\0');
  Read(s.data(), length);
  return s;
}

TValueType TReader::ReadValue() { return static_cast<TValueType>(ReadByte()); }

// Steps back over the byte just read, so the next read sees it again; at the end of the stream it
// raises.
TValueType TReader::NextValue() {
  const TValueType value = ReadValue();
  FStream.SetPosition(FStream.Position() - 1);
  return value;
}

// Only peeks: the end marker still has to be consumed by ReadListEnd.
bool TReader::EndOfList() { return NextValue() == vaNull; }

void TReader::ReadListEnd() {
  if (ReadValue() != vaNull) RaiseReadError(SInvalidPropertyValue);
}

int32_t TReader::ReadIntegerPayload(TValueType Tag) {
  uint8_t bytes[4];
  switch (Tag) {
    // The signed cast extends the sign, so a payload of FF is -1 and not 255.
    case vaInt8: Read(bytes, 1); return static_cast<int8_t>(bytes[0]);
    case vaInt16: Read(bytes, 2); return GetLittleEndian<int16_t>(bytes);
    case vaInt32: Read(bytes, 4); return GetLittleEndian<int32_t>(bytes);
    default: RaiseReadError(SInvalidPropertyValue);
  }
}

int32_t TReader::ReadInteger() { return ReadIntegerPayload(ReadValue()); }

std::string TReader::ReadString() {
  const TValueType tag = ReadValue();
  if (tag == vaString) return ReadStr();
  if (tag != vaLString) RaiseReadError(SInvalidPropertyValue);
  uint8_t bytes[4];
  Read(bytes, 4);
  const int32_t length = GetLittleEndian<int32_t>(bytes);
  // A length beyond what is left cannot be satisfied; say so before allocating for it.
  if (length < 0 || length > FStream.Size() - FStream.Position()) RaiseReadError(SReadError);
  std::string s(static_cast<size_t>(length), '\0');
  Read(s.data(), length);
  return s;
}

std::string TReader::ReadIdent() {
  if (ReadValue() != vaIdent) RaiseReadError(SInvalidPropertyValue);
  return ReadStr();
}

std::vector<std::string> TReader::ReadSet() {
  if (ReadValue() != vaSet) RaiseReadError(SInvalidPropertyValue);
  std::vector<std::string> members;
  for (std::string name = ReadStr(); !name.empty(); name = ReadStr()) members.push_back(name);
  return members;
}

}  // namespace vcl
