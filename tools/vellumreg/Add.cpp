// vellumreg add: creates a key and sets a value, the default value when none is named; an
// existing value is replaced only with -f.
#include <string>
#include <vector>

#include "CommandLine.h"
#include "KeyName.h"
#include "TextCodec.h"
#include "ValueFormat.h"
#include "Vellumreg.h"

namespace vellumreg {

int Add(const Args& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  int status = 0;
  if (!StartVerb("add", args,
                 {{"v", true}, {"ve", false}, {"t", true}, {"d", true}, {"s", true}, {"f", false}},
                 1, 1, &line, out, err, &status))
    return status;
  if (line.Has("v") && line.Has("ve"))
    return UsageError(err, "add", "-v and -ve exclude each other");
  if (line.Has("s") && !OneCharacter(line.Value("s")))
    return UsageError(err, "add", "-s takes one character, the separator of REG_MULTI_SZ items");

  KeyName key;
  std::string error;
  if (!ParseKeyName(line.positional[0], &key, &error)) return Fail(err, line.positional[0], error);
  const std::string display = key.Display();
  // Without -v the value is the default value: `add KEY` alone gives the key an empty one.
  const std::string name = line.Has("v") ? line.Value("v") : std::string();
  const std::string subject = ValueSubject(display, name);

  // Everything is checked before anything is written.
  uint32_t type = regapi::REG_SZ;
  if (line.Has("t") && !ParseTypeName(line.Value("t"), &type))
    return Fail(err, subject,
                "bad type name \"" + line.Value("t") +
                    "\" (use REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD, "
                    "REG_DWORD_BIG_ENDIAN, REG_QWORD, REG_BINARY, REG_NONE or a "
                    "type number)");
  std::vector<uint8_t> data;
  if (!ParseData(type, line.Has("d") ? line.Value("d") : std::string(),
                 line.Has("s") ? line.Value("s") : std::string("\\0"), &data, &error))
    return Fail(err, subject, error);
  if (std::string problem = NameLengthProblem(name, regapi::MaxValueNameLength, "a value name");
      !problem.empty())
    return Fail(err, subject, problem);
  if (key.Levels() > MaxKeyLevels)
    return Fail(err, display,
                "the key is " + std::to_string(key.Levels()) +
                    " levels deep; the registry holds keys at most 512 levels deep");

  Transaction transaction;
  if (transaction.Begun() != regapi::ERROR_SUCCESS)
    return Fail(err, display, ErrorText(transaction.Begun()));
  KeyHandle handle;
  regapi::LONG rc = CreateKey(key, &handle);
  if (rc != regapi::ERROR_SUCCESS) return Fail(err, display, ErrorText(rc));
  uint32_t oldType = 0, oldSize = 0;
  rc = regapi::RegQueryValue(handle.get(), name, &oldType, nullptr, &oldSize);
  if (rc == regapi::ERROR_SUCCESS && !line.Has("f"))
    return Fail(err, subject, "the value exists already; add -f to replace it");
  if (rc != regapi::ERROR_SUCCESS && rc != regapi::ERROR_FILE_NOT_FOUND)
    return Fail(err, subject, ErrorText(rc));
  rc = regapi::RegSetValue(handle.get(), name, type, data.data(),
                           static_cast<uint32_t>(data.size()));
  if (rc != regapi::ERROR_SUCCESS) return Fail(err, subject, ErrorText(rc));
  handle.Reset();
  rc = transaction.Commit();
  if (rc != regapi::ERROR_SUCCESS) return Fail(err, display, ErrorText(rc));
  return 0;
}

}  // namespace vellumreg
