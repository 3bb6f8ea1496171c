// The .reg reader of vellumreg import on arbitrary bytes: it never throws and never crashes; it
// either reads the whole file or stops at the first error with a line number and a reason. Every
// key line and value line it hands on is within the registry's limits, and the counts it reports
// are the lines it handed on. Reading twice gives the same result (the reader keeps no state).
#include <cstdint>
#include <string>
#include <string_view>

#include <vcl/regapi/RegApi.h>

#include "FuzzStore.h"
#include "../tools/vellumreg/RegReader.h"

namespace {

class CheckingSink : public vellumreg::RegFileSink {
 public:
  bool OnKey(const vellumreg::RegKeyLine& key, std::string*) override {
    ++Keys;
    // A normalised path: no empty parts, none longer than a key name may be.
    if (!key.path.empty()) {
      if (key.path.front() == '\\' || key.path.back() == '\\')
        vellum_fuzz::Unexpected("ReadRegFile", "key path with an empty part at an end");
      size_t start = 0;
      while (start <= key.path.size()) {
        size_t end = key.path.find('\\', start);
        if (end == std::string::npos) end = key.path.size();
        if (end == start) vellum_fuzz::Unexpected("ReadRegFile", "key path with an empty part");
        // The reader counts the file's characters; one character becomes up to 3 bytes of the
        // store's text (UTF-8), and the store judges the bytes when the key is made.
        if (end - start > 3 * vcl::regapi::MaxKeyNameLength)
          vellum_fuzz::Unexpected("ReadRegFile", "key path part longer than a key name may be");
        start = end + 1;
      }
    }
    if (key.line == 0 || key.line < LastLine)
      vellum_fuzz::Unexpected("ReadRegFile", "key line number out of order");
    LastLine = key.line;
    return true;
  }
  bool OnValue(const vellumreg::RegValueLine& value, std::string*) override {
    ++Values;
    if (value.line == 0 || value.line < LastLine)
      vellum_fuzz::Unexpected("ReadRegFile", "value line number out of order");
    LastLine = value.line;
    if (value.remove && !value.data.empty())
      vellum_fuzz::Unexpected("ReadRegFile", "a removal with data");
    return true;
  }
  // A value line below a [-KEY] line changes nothing and is handed on as such; it is a value
  // line read all the same.
  void OnIneffective(const vellumreg::RegValueLine& value, const std::string&) override {
    ++Values;
    if (value.line == 0 || value.line < LastLine)
      vellum_fuzz::Unexpected("ReadRegFile", "value line number out of order");
    LastLine = value.line;
  }
  size_t Keys = 0;
  size_t Values = 0;
  size_t LastLine = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    CheckingSink sink;
    const vellumreg::RegReadResult withSink = vellumreg::ReadRegFile(bytes, &sink);
    if (withSink.keys != sink.Keys || withSink.values != sink.Values)
      vellum_fuzz::Unexpected("ReadRegFile", "counts differ from the lines handed on");
    if (!withSink.ok && withSink.reason.empty())
      vellum_fuzz::Unexpected("ReadRegFile", "an error without a reason");
    if (!withSink.ok && withSink.line == 0)
      vellum_fuzz::Unexpected("ReadRegFile", "an error without a line");
    const vellumreg::RegReadResult checkOnly = vellumreg::ReadRegFile(bytes, nullptr);
    if (checkOnly.ok != withSink.ok || checkOnly.line != withSink.line ||
        checkOnly.reason != withSink.reason || checkOnly.keys != withSink.keys ||
        checkOnly.values != withSink.values)
      vellum_fuzz::Unexpected("ReadRegFile", "checking only gives another result than reading");
  } catch (const std::exception& e) {
    vellum_fuzz::Unexpected("ReadRegFile", e.what());
  } catch (...) {
    vellum_fuzz::Unexpected("ReadRegFile", "a non-standard exception");
  }
  return 0;
}
