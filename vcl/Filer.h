// The binary primitives of the component stream format: the "TPF0" signature, short strings,
// value tags and the payloads that follow them. TWriter produces them into a TMemoryStream,
// TReader takes them apart again and raises EReadError on anything it cannot accept.
//
// All multi-byte numbers are little-endian. A short string is one length byte (0 to 255)
// followed by that many 8-bit characters, with no terminator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <vcl/Classes.h>

namespace vcl {

// The value tags that precede a payload. 0 is no tag of a value but the end of a list.
enum TValueType : uint8_t {
  vaNull = 0,      // end of a list
  vaInt8 = 2,      // 1 byte, signed
  vaInt16 = 3,     // 2 bytes, signed
  vaInt32 = 4,     // 4 bytes, signed
  vaString = 6,    // a short string
  vaIdent = 7,     // a short string naming an identifier
  vaSet = 11,      // one short string per member, then an empty one
  vaLString = 12,  // 4-byte length, then the characters
};

// The four bytes every stream in this format starts with.
inline constexpr char FilerSignature[4] = {'T', 'P', 'F', '0'};

// The messages of the read errors, word for word.
inline constexpr const char* SInvalidImage = "Invalid stream format";
inline constexpr const char* SReadError = "Stream read error";
inline constexpr const char* SUnknownProperty = "Property does not exist";
inline constexpr const char* SInvalidPropertyPath = "Invalid property path";
inline constexpr const char* SInvalidPropertyValue = "Invalid property value";
inline constexpr const char* SPropertyException = "Error reading %s.%s: %s";

// Writes the format's primitives at the position of a memory stream.
class TWriter {
 public:
  // A writer into Stream, which must outlive it.
  explicit TWriter(TMemoryStream& Stream) : FStream(Stream) {}

  // The four bytes "TPF0".
  void WriteSignature();
  // A short string; a text over 255 characters cannot be one and raises std::length_error.
  void WriteStr(const std::string& S);
  // One value tag, with no payload.
  void WriteValue(TValueType Value);
  // The smallest of vaInt8, vaInt16 and vaInt32 that holds Value, then its payload.
  void WriteInteger(int32_t Value);
  // vaIdent and the identifier as a short string.
  void WriteIdent(const std::string& Ident);
  // vaString for up to 255 characters, vaLString beyond.
  void WriteString(const std::string& S);
  // vaSet, the member names in the order given, the closing empty name.
  void WriteSet(const std::vector<std::string>& Members);
  // The end of a list: a vaNull byte.
  void WriteListEnd();

 private:
  void WriteByte(uint8_t B);
  TMemoryStream& FStream;
};

// Reads the format's primitives from the position of a memory stream; anything short or of
// the wrong kind raises EReadError.
class TReader {
 public:
  // A reader of Stream, which must outlive it.
  explicit TReader(TMemoryStream& Stream) : FStream(Stream) {}

  // "Invalid stream format" unless the next four bytes are the signature.
  void ReadSignature();
  // Consumes a flags byte (F0 hex or above) and the child position that bit 1 announces.
  void ReadPrefix();
  // A short string: its length byte and that many characters.
  std::string ReadStr();
  // One byte.
  uint8_t ReadByte();
  // One value tag, consumed.
  TValueType ReadValue();
  // The next tag without consuming it.
  TValueType NextValue();
  // True when the next byte is the end of a list (not consumed).
  bool EndOfList();
  // Consumes the end of a list; any other byte raises "Invalid property value".
  void ReadListEnd();

  // Each reads a tag and its payload; a tag of another kind raises "Invalid property value".
  int32_t ReadInteger();               // vaInt8, vaInt16, vaInt32
  std::string ReadString();            // vaString, vaLString
  std::string ReadIdent();             // vaIdent
  std::vector<std::string> ReadSet();  // vaSet and its member names

  // Every short read raises EReadError "Stream read error".
  void Read(void* Buffer, int64_t Count);

 private:
  int32_t ReadIntegerPayload(TValueType Tag);
  TMemoryStream& FStream;
};

}  // namespace vcl
