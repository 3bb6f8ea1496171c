// TMemoryStream: a growable byte buffer with a read/write position.
#include <vcl/Classes.h>

#include <cstring>

namespace vcl {

void TMemoryStream::SetSize(int64_t NewSize) {
  if (NewSize < 0) NewSize = 0;
  FData.resize(static_cast<size_t>(NewSize));
  // Keeps the position inside the data after a shrink.
  if (FPosition > NewSize) FPosition = NewSize;
}

// A position past the end is accepted: Read then returns 0, and Write fills the gap.
void TMemoryStream::SetPosition(int64_t Pos) { FPosition = Pos < 0 ? 0 : Pos; }

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) {
  if (Count <= 0 || FPosition >= Size()) return 0;
  const int64_t n = Count < Size() - FPosition ? Count : Size() - FPosition;
  std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

void TMemoryStream::ReadBuffer(void* Buffer, int64_t Count) {
  // A short read has already copied its bytes and moved the position when this throws.
  if (Count < 0 || Read(Buffer, Count) != Count) throw EReadError("Stream read error");
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  const int64_t end = FPosition + Count;
  // Growing also fills any gap with zeros: with size 4 and position 10, writing 2 bytes gives size
  // 12.
  if (end > Size()) FData.resize(static_cast<size_t>(end));
  std::memcpy(FData.data() + FPosition, Buffer, static_cast<size_t>(Count));
  FPosition = end;
  return Count;
}

void TMemoryStream::Clear() {
  FData.clear();
  FPosition = 0;
}

}  // namespace vcl
