// What the store remembers between calls: an answer given again touches no file, and a change
// made by this process, by another process through the registry API or by any program through
// plain SQLite is seen by the very next call, also through a handle kept open.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RegTestUtil.h"
#include "WorkerRun.h"
#include "StoreSeam.h"
#include "WalIndex.h"
#include "support/TempStore.h"


using namespace store_test;

namespace {


// The sqlite3 shell on the store file, as any program with SQLite could write to it.
int Shell(const vellum_test::TempStore& store, const std::string& sql) {
  return RunProgram({"sqlite3", "-bail", "-cmd", ".timeout 5000", store.File().string(), sql},
                    true);
}

std::string Read(HKEY key, const std::string& name) {
  std::string data;
  const LONG code = GetBytes(key, name, &data);
  return code == ERROR_SUCCESS ? data : "#" + std::to_string(code);
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
  return text;
}

// A value read with its key's path in one call, which opens and closes the key itself.
std::string ReadInOne(const std::string& path, const std::string& name) {
  std::string data;
  const LONG code = RegReadValue(CurrentUser(), path, Access::Read, name, nullptr, &data);
  return code == ERROR_SUCCESS ? data : "#" + std::to_string(code);
}

// Everything a program could ask about key K: its values v and w read anew, through a handle
// kept open since before the change and in one call with the path, its value and subkey
// names, its counts, and whether K\Sub opens. Each answer is either data or "#" and the error
// code.
std::string Observe(HKEY kept) {
  std::string seen;
  Key k;
  const LONG opened = Open(CurrentUser(), "Shared\\K", &k, Access::Read);
  if (opened != ERROR_SUCCESS) {
    seen += "K #" + std::to_string(opened);
  } else {
    seen += "v=" + Read(k.get(), "v") + " w=" + Read(k.get(), "w");
    seen += " values=" + Joined(ValueNames(k.get())) + " subkeys=" + Joined(SubKeyNames(k.get()));
    KeyInfo info;
    if (RegQueryInfoKey(k.get(), &info) == ERROR_SUCCESS)
      seen += " counts=" + std::to_string(info.values) + "/" + std::to_string(info.subKeys);
  }
  Key sub;
  seen += " sub=" + std::to_string(Open(CurrentUser(), "Shared\\K\\Sub", &sub, Access::Read));
  seen += " kept:v=" + Read(kept, "v");
  seen += " one:" + ReadInOne("Shared\\K", "v") + "/" + ReadInOne("Shared\\K", "w");
  return seen;
}

constexpr const char* Before =
    "v=old w=#2 values=v subkeys= counts=1/0 sub=2 kept:v=old one:old/#2";

class CacheTest : public vellum_test::StoreTest {
 protected:
  // Key K with one value, read once so that the cache holds every answer, and a handle to K
  // kept open.
  Key Prepare() {
    Key k = MustCreate(CurrentUser(), "Shared\\K");
    EXPECT_EQ(SetBytes(k.get(), "v", REG_SZ, "old"), ERROR_SUCCESS);
    k.Reset();
    Key kept;
    EXPECT_EQ(Open(CurrentUser(), "Shared\\K", &kept, Access::Read), ERROR_SUCCESS);
    EXPECT_EQ(Observe(kept.get()), Before);
    // Opened again from the cache, the handle holds no read transaction of the reads above,
    // which would keep a checkpoint from starting the log over.
    kept.Reset();
    EXPECT_EQ(Open(CurrentUser(), "Shared\\K", &kept, Access::Read), ERROR_SUCCESS);
    return kept;
  }
};

TEST_F(CacheTest, AnswersGivenAgainTouchNoFileUntilSomethingChanges) {
  Key kept = Prepare();
  const uint64_t calls = vcl::regapi::seam::FileCalls();
  for (int i = 0; i < 20; ++i) ASSERT_EQ(Observe(kept.get()), Before);
  EXPECT_EQ(vcl::regapi::seam::FileCalls(), calls) << "a call answered again went to the files";

  // This process's own write is followed: reading it back needs no file either.
  {
    Key k = MustCreate(CurrentUser(), "Shared\\K");
    ASSERT_EQ(SetBytes(k.get(), "v", REG_SZ, "mine"), ERROR_SUCCESS);
  }
  const uint64_t afterWrite = vcl::regapi::seam::FileCalls();
  Key k;
  ASSERT_EQ(Open(CurrentUser(), "Shared\\K", &k, Access::Read), ERROR_SUCCESS);
  EXPECT_EQ(Read(k.get(), "v"), "mine");
  EXPECT_EQ(vcl::regapi::seam::FileCalls(), afterWrite) << "the own write was not followed";

  // Another process's write sends the next call to the database.
  ASSERT_EQ(Worker({"setdata", "Shared\\K", "v", "theirs"}), 0);
  EXPECT_EQ(Read(k.get(), "v"), "theirs");
  EXPECT_GT(vcl::regapi::seam::FileCalls(), afterWrite);
}

// Enough values that the table of values grows several times while it is filled; every one
// is then answered from memory with its own data, names that differ only in case included.
TEST_F(CacheTest, ManyValuesAreEachAnsweredWithTheirOwnData) {
  Key k = MustCreate(CurrentUser(), "Many");
  ASSERT_EQ(RegBeginTransaction(), ERROR_SUCCESS);
  constexpr int Count = 6000;
  for (int i = 0; i < Count; ++i) {
    const std::string name = (i % 2 ? "Value" : "value") + std::to_string(i);
    ASSERT_EQ(SetBytes(k.get(), name, REG_SZ, std::string(i % 40, 'x') + std::to_string(i)),
              ERROR_SUCCESS);
  }
  ASSERT_EQ(RegCommitTransaction(), ERROR_SUCCESS);
  const auto readAll = [&] {
    for (int i = Count; i-- > 0;) {
      ASSERT_EQ(Read(k.get(), "vAlUe" + std::to_string(i)),
                std::string(i % 40, 'x') + std::to_string(i));
      ASSERT_EQ(Read(k.get(), "value" + std::to_string(i) + "x"), "#2");
    }
  };
  readAll();  // from the database, and now held: the values and the misses
  const uint64_t calls = vcl::regapi::seam::FileCalls();
  readAll();
  EXPECT_EQ(vcl::regapi::seam::FileCalls(), calls) << "an answer given again went to the files";
}

// Values read with their paths in one call, hopping from key to key and from value to value as
// a program's settings are read: each answer is its own value's, again after values were
// replaced, and a second pass touches no file. Enough keys that the table of spelled paths
// grows several times while it is filled.
TEST_F(CacheTest, ReadsInOneCallHoppingFromKeyToKeyEachGetTheirOwnValue) {
  constexpr int Keys = 3000;
  const auto path = [](int k) { return "Hop\\K" + std::to_string(k); };
  const auto expected = [](int k, char name, int round) {
    return std::string(1, name) + std::to_string(k) + (round > 0 && k % 3 == 0 ? "new" : "");
  };
  ASSERT_EQ(RegBeginTransaction(), ERROR_SUCCESS);
  for (int k = 0; k < Keys; ++k) {
    Key key = MustCreate(CurrentUser(), path(k));
    for (const char name : {'a', 'b'})
      ASSERT_EQ(SetBytes(key.get(), std::string(1, name), REG_SZ, expected(k, name, 0)),
                ERROR_SUCCESS);
  }
  ASSERT_EQ(RegCommitTransaction(), ERROR_SUCCESS);
  const auto readAll = [&](int round) {
    for (int i = 0; i < 4 * Keys; ++i) {
      const int k = (i * 7) % Keys;
      const char name = (i / Keys + k) % 2 ? 'b' : 'a';  // each key both names, in turn
      ASSERT_EQ(ReadInOne(path(k), std::string(1, name == 'a' && i % 2 ? 'A' : name)),
                expected(k, name, round))
          << "key " << k << ", value " << name;
    }
  };
  readAll(0);
  const uint64_t calls = vcl::regapi::seam::FileCalls();
  readAll(0);
  EXPECT_EQ(vcl::regapi::seam::FileCalls(), calls) << "an answer given again went to the files";
  for (int k = 0; k < Keys; k += 3) {
    Key key = MustCreate(CurrentUser(), path(k));
    for (const char name : {'a', 'b'})
      ASSERT_EQ(SetBytes(key.get(), std::string(1, name), REG_SZ, expected(k, name, 1)),
                ERROR_SUCCESS);
  }
  readAll(1);
  readAll(1);
}

// A path asked for again is answered by its spelling; when keys are created, by this process
// or another one, a path that was missing or ended short leads further at the next call.
TEST_F(CacheTest, APathSpelledAgainFollowsTheKeysCreatedSince) {
  const auto opens = [](const char* path) {
    Key key;
    return Open(CurrentUser(), path, &key, Access::Read);
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "created by this process" : "created by another process");
    const std::string path = "Spelled" + std::to_string(round) + "\\A\\B";
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(opens(path.c_str()), ERROR_FILE_NOT_FOUND);
      EXPECT_EQ(opens("Elsewhere"), ERROR_FILE_NOT_FOUND);  // another path between the two
    }
    if (round == 0)
      MustCreate(CurrentUser(), path);
    else
      ASSERT_EQ(Worker({"create", path}), 0);
    EXPECT_EQ(opens(path.c_str()), ERROR_SUCCESS);
    EXPECT_EQ(opens("Elsewhere"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(opens(path.c_str()), ERROR_SUCCESS);
  }
}

struct Change {
  const char* what;
  std::vector<std::string> args;  // store_worker's, or the SQL for the sqlite3 shell
  const char* after;
};

TEST_F(CacheTest, AnotherProcesssWriteIsSeenByTheVeryNextCall) {
  const Change changes[] = {
      {"overwrite",
       {"setdata", "Shared\\K", "v", "new"},
       "v=new w=#2 values=v subkeys= counts=1/0 sub=2 kept:v=new one:new/#2"},
      {"new value",
       {"setdata", "Shared\\K", "w", "fresh"},
       "v=old w=fresh values=v,w subkeys= counts=2/0 sub=2 kept:v=old one:old/fresh"},
      {"deleted value",
       {"deletevalue", "Shared\\K", "v"},
       "v=#2 w=#2 values= subkeys= counts=0/0 sub=2 kept:v=#2 one:#2/#2"},
      {"new key",
       {"create", "Shared\\K\\Sub"},
       "v=old w=#2 values=v subkeys=Sub counts=1/1 sub=0 kept:v=old one:old/#2"},
      {"deleted tree", {"deletetree", "Shared"}, "K #2 sub=2 kept:v=#1018 one:#2/#2"},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    vellum_test::TempStore store;
    Key kept = Prepare();
    ASSERT_EQ(Worker(change.args), 0);
    EXPECT_EQ(Observe(kept.get()), change.after);
  }
}

TEST_F(CacheTest, PlainSqliteWritesAreSeenByTheVeryNextCall) {
  // The store's tables as SQLite sees them: names are blobs, folded to upper case for lookup.
  const std::string k = "(SELECT id FROM keys WHERE folded = CAST('K' AS BLOB))";
  const Change changes[] = {
      {"overwrite",
       {"UPDATE vals SET data = CAST('new' AS BLOB) WHERE key = " + k +
        " AND folded = CAST('V' AS BLOB)"},
       "v=new w=#2 values=v subkeys= counts=1/0 sub=2 kept:v=new one:new/#2"},
      {"new value",
       {"INSERT INTO vals(key, folded, seq, name, type, data) SELECT id, CAST('W' AS BLOB), 2,"
        " CAST('w' AS BLOB), 1, CAST('fresh' AS BLOB) FROM keys WHERE folded = CAST('K' AS BLOB)"},
       "v=old w=fresh values=v,w subkeys= counts=2/0 sub=2 kept:v=old one:old/fresh"},
      {"deleted value",
       {"DELETE FROM vals WHERE key = " + k},
       "v=#2 w=#2 values= subkeys= counts=0/0 sub=2 kept:v=#2 one:#2/#2"},
      {"new key",
       {"INSERT INTO keys(parent, name, folded) SELECT id, CAST('Sub' AS BLOB), CAST('SUB' AS BLOB)"
        " FROM keys WHERE folded = CAST('K' AS BLOB)"},
       "v=old w=#2 values=v subkeys=Sub counts=1/1 sub=0 kept:v=old one:old/#2"},
      // The log folded into the file and started over: the WAL index's header starts anew.
      {"checkpoint, then overwrite",
       {"PRAGMA wal_checkpoint(TRUNCATE); UPDATE vals SET data = CAST('new' AS BLOB) WHERE key = " +
        k},
       "v=new w=#2 values=v subkeys= counts=1/0 sub=2 kept:v=new one:new/#2"},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    vellum_test::TempStore store;
    Key kept = Prepare();
    ASSERT_EQ(Shell(store, change.args[0]), 0) << "the sqlite3 shell failed (is it installed?)";
    EXPECT_EQ(Observe(kept.get()), change.after);
  }
}

TEST_F(CacheTest, OwnWritesAreSeenByTheNextCall) {
  struct OwnChange {
    const char* what;
    LONG (*write)();
    const char* after;
  };
  const OwnChange changes[] = {
      {"overwrite",
       [] {
         Key k = MustCreate(CurrentUser(), "Shared\\K");
         return SetBytes(k.get(), "v", REG_SZ, "new");
       },
       "v=new w=#2 values=v subkeys= counts=1/0 sub=2 kept:v=new one:new/#2"},
      {"new value",
       [] {
         Key k = MustCreate(CurrentUser(), "Shared\\K");
         return SetBytes(k.get(), "w", REG_SZ, "fresh");
       },
       "v=old w=fresh values=v,w subkeys= counts=2/0 sub=2 kept:v=old one:old/fresh"},
      {"deleted value",
       [] {
         Key k = MustCreate(CurrentUser(), "Shared\\K");
         return RegDeleteValue(k.get(), "v");
       },
       "v=#2 w=#2 values= subkeys= counts=0/0 sub=2 kept:v=#2 one:#2/#2"},
      {"new key",
       [] {
         Key k = MustCreate(CurrentUser(), "Shared\\K\\Sub");
         return k ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
       },
       "v=old w=#2 values=v subkeys=Sub counts=1/1 sub=0 kept:v=old one:old/#2"},
      {"deleted tree", [] { return RegDeleteTree(CurrentUser(), "Shared"); },
       "K #2 sub=2 kept:v=#1018 one:#2/#2"},
      {"a batch",
       [] {
         LONG code = RegBeginTransaction();
         Key k = MustCreate(CurrentUser(), "Shared\\K\\Sub");
         if (code == ERROR_SUCCESS) code = SetBytes(k.get(), "x", REG_SZ, "in batch");
         k.Reset();
         Key parent = MustCreate(CurrentUser(), "Shared\\K");
         if (code == ERROR_SUCCESS) code = SetBytes(parent.get(), "v", REG_SZ, "batched");
         return code == ERROR_SUCCESS ? RegCommitTransaction() : code;
       },
       "v=batched w=#2 values=v subkeys=Sub counts=1/1 sub=0 kept:v=batched one:batched/#2"},
      {"a batch rolled back",
       [] {
         LONG code = RegBeginTransaction();
         Key parent = MustCreate(CurrentUser(), "Shared\\K");
         if (code == ERROR_SUCCESS) code = SetBytes(parent.get(), "v", REG_SZ, "undone");
         return code == ERROR_SUCCESS ? RegRollbackTransaction() : code;
       },
       Before},
  };
  for (const OwnChange& change : changes) {
    SCOPED_TRACE(change.what);
    vellum_test::TempStore store;
    Key kept = Prepare();
    ASSERT_EQ(change.write(), ERROR_SUCCESS);
    EXPECT_EQ(Observe(kept.get()), change.after);
  }
}

// What memory answers for a read-only key is what the database answers: every way of asking for
// full access is refused, the first time and when the path and the value are held, and asking
// to read is not.
TEST_F(CacheTest, AReadOnlyKeyRefusesFullAccessAlsoFromMemory) {
  {
    Key k = MustCreate(CurrentUser(), "Locked\\K");
    ASSERT_EQ(SetBytes(k.get(), "v", REG_SZ, "kept"), ERROR_SUCCESS);
    ASSERT_EQ(RegSetKeyReadOnly(k.get(), true), ERROR_SUCCESS);
  }
  struct Ask {
    const char* what;
    bool inOneCall;  // the one-call read of value v, else an open of the key
    Access access;
    const char* answer;
  };
  const Ask asks[] = {
      {"read in one call, full access", true, Access::All, "#5"},
      {"open, full access", false, Access::All, "5"},
      {"read in one call, read access", true, Access::Read, "kept"},
      {"open, read access", false, Access::Read, "0"},
  };
  const auto ask = [](const Ask& a) {
    if (!a.inOneCall) {
      Key k;
      return std::to_string(Open(CurrentUser(), "Locked\\K", &k, a.access));
    }
    std::string data;
    const LONG code = RegReadValue(CurrentUser(), "Locked\\K", a.access, "v", nullptr, &data);
    return code == ERROR_SUCCESS ? data : "#" + std::to_string(code);
  };
  // Each asked three times: the first fills the cache, the others are answered from it; and
  // all of them in turn, so that each one finds what the others left held.
  for (int round = 0; round < 3; ++round)
    for (const Ask& a : asks) EXPECT_EQ(ask(a), a.answer) << a.what << ", round " << round;
}

// A value too large for memory to hold its data is held by its type and size only; a read that
// wants the data must then get it whole from the database, in every form of read, also right
// after a query that asked for the size alone.
TEST_F(CacheTest, AValueHeldWithoutItsDataIsReadWholeFromTheDatabase) {
  std::string big(100 * 1024, 'x');
  for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
  {
    Key k = MustCreate(CurrentUser(), "Big");
    ASSERT_EQ(SetBytes(k.get(), "v", REG_BINARY, big), ERROR_SUCCESS);
  }
  struct Read {
    const char* what;
    std::string (*read)(HKEY);
  };
  const Read reads[] = {
      {"into a byte vector",
       [](HKEY k) {
         std::string data;
         const LONG code = GetBytes(k, "v", &data);
         return code == ERROR_SUCCESS ? data : "#" + std::to_string(code);
       }},
      {"into a string",
       [](HKEY k) {
         std::string data;
         const LONG code = RegQueryValue(k, "v", nullptr, &data);
         return code == ERROR_SUCCESS ? data : "#" + std::to_string(code);
       }},
      {"into a buffer",
       [](HKEY k) {
         std::string data(200 * 1024, '\0');
         uint32_t size = static_cast<uint32_t>(data.size());
         const LONG code =
             RegQueryValue(k, "v", nullptr, reinterpret_cast<uint8_t*>(data.data()), &size);
         return code == ERROR_SUCCESS ? data.substr(0, size) : "#" + std::to_string(code);
       }},
      {"in one call with the path", [](HKEY) { return ReadInOne("Big", "v"); }},
      {"by enumeration",
       [](HKEY k) {
         std::string name;
         std::vector<uint8_t> data;
         const LONG code = RegEnumValue(k, 0, &name, nullptr, &data);
         return code == ERROR_SUCCESS ? std::string(data.begin(), data.end())
                                      : "#" + std::to_string(code);
       }},
  };
  Key k;
  ASSERT_EQ(Open(CurrentUser(), "Big", &k, Access::Read), ERROR_SUCCESS);
  for (int round = 0; round < 2; ++round) {
    for (const Read& read : reads) {
      uint32_t type = 0, size = 0;
      ASSERT_EQ(RegQueryValue(k.get(), "v", &type, nullptr, &size), ERROR_SUCCESS);
      ASSERT_EQ(size, big.size());
      const std::string got = read.read(k.get());
      EXPECT_TRUE(got == big) << read.what << ", round " << round << ": " << got.size()
                              << " bytes, " << got.substr(0, 16);
    }
  }
}

// This process's writes and deletions, one call each, followed by the lists memory holds of the
// key: after every step the names, the counts and the enumeration with data are what the writes
// made of the key.
TEST_F(CacheTest, AKeysListsFollowEachOfItsOwnWrites) {
  Key k = MustCreate(CurrentUser(), "Lists");
  std::vector<std::pair<std::string, std::string>> model;  // in the order of creation
  uint64_t seed = 12345;
  for (int step = 0; step < 60; ++step) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    const std::string name = "n" + std::to_string((seed >> 33) % 8);
    const auto at = std::find_if(model.begin(), model.end(),
                                 [&](const auto& entry) { return entry.first == name; });
    if ((seed >> 40) % 3 == 0) {
      const LONG code = RegDeleteValue(k.get(), name);
      ASSERT_EQ(code, at == model.end() ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS) << step;
      if (at != model.end()) model.erase(at);
    } else {
      const std::string data = name + "@" + std::to_string(step);
      ASSERT_EQ(SetBytes(k.get(), name, REG_SZ, data), ERROR_SUCCESS) << step;
      if (at == model.end())
        model.emplace_back(name, data);
      else
        at->second = data;
    }
    std::string expectedNames, expectedData, names, data;
    for (const auto& [n, d] : model) {
      expectedNames += n + ",";
      expectedData += n + "=" + d + ",";
    }
    for (const std::string& n : ValueNames(k.get())) names += n + ",";
    std::string n;
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; RegEnumValue(k.get(), i, &n, nullptr, &bytes) == ERROR_SUCCESS; ++i)
      data += n + "=" + std::string(bytes.begin(), bytes.end()) + ",";
    std::vector<std::string> listed;
    ASSERT_EQ(RegEnumValueNames(k.get(), &listed), ERROR_SUCCESS);
    KeyInfo info;
    ASSERT_EQ(RegQueryInfoKey(k.get(), &info), ERROR_SUCCESS);
    EXPECT_EQ(names, expectedNames) << "step " << step;
    EXPECT_EQ(Joined(listed) + (listed.empty() ? "" : ","), expectedNames) << "step " << step;
    EXPECT_EQ(data, expectedData) << "step " << step;
    EXPECT_EQ(info.values, model.size()) << "step " << step;
  }
}

// A cache that fills past its limit drops everything and fills again, also in the middle of
// reading a list or a value into it: every answer stays right.
TEST_F(CacheTest, ACacheThatOverflowsStartsAgainAndStaysRight) {
  vcl::regapi::seam::SetCacheLimit(4096);
  std::vector<std::string> expectedKeys;
  for (int k = 0; k < 12; ++k) {
    const std::string name = "K" + std::to_string(k);
    expectedKeys.push_back(name);
    Key key = MustCreate(CurrentUser(), "Many\\" + name);
    for (int v = 0; v < 30; ++v)
      ASSERT_EQ(SetBytes(key.get(), "value number " + std::to_string(v), REG_SZ,
                         std::string(100 + v, static_cast<char>('a' + k))),
                ERROR_SUCCESS);
  }
  std::sort(expectedKeys.begin(), expectedKeys.end());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Key many;
    ASSERT_EQ(Open(CurrentUser(), "Many", &many, Access::Read), ERROR_SUCCESS);
    EXPECT_EQ(SubKeyNames(many.get()), expectedKeys);
    for (int k = 0; k < 12; ++k) {
      Key key;
      ASSERT_EQ(Open(many.get(), "K" + std::to_string(k), &key, Access::Read), ERROR_SUCCESS);
      const std::vector<std::string> names = ValueNames(key.get());
      ASSERT_EQ(names.size(), 30u);
      for (int v = 0; v < 30; ++v) {
        EXPECT_EQ(names[v], "value number " + std::to_string(v));
        std::string name, data;
        uint32_t type = 0;
        std::vector<uint8_t> bytes;
        ASSERT_EQ(RegEnumValue(key.get(), static_cast<uint32_t>(v), &name, &type, &bytes),
                  ERROR_SUCCESS);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
                  std::string(100 + v, static_cast<char>('a' + k)));
        EXPECT_EQ(Read(key.get(), names[v]), std::string(100 + v, static_cast<char>('a' + k)));
      }
    }
  }
  vcl::regapi::seam::SetCacheLimit(0);
}

// A tree walked as TVellum's GetAll and KeyScope walk one: a key's subkeys listed, then each
// of them opened by its path, its values enumerated with their data, its counts and its own
// subkeys; every answer or error code on a line.
std::string WalkDump(const std::string& path) {
  std::string dump;
  Key key;
  if (const LONG code = Open(CurrentUser(), path, &key, Access::Read); code != ERROR_SUCCESS)
    return path + " #" + std::to_string(code) + "\n";
  std::vector<std::string> subkeys;
  std::string name;
  for (uint32_t i = 0; RegEnumKey(key.get(), i, &name) == ERROR_SUCCESS; ++i)
    subkeys.push_back(name);
  dump += path + " subkeys=" + Joined(subkeys);
  KeyInfo info;
  if (RegQueryInfoKey(key.get(), &info) == ERROR_SUCCESS)
    dump += " info=" + std::to_string(info.subKeys) + "," + std::to_string(info.maxSubKeyLen) +
            "," + std::to_string(info.values) + "," + std::to_string(info.maxValueNameLen) + "," +
            std::to_string(info.maxValueLen);
  uint32_t type = 0;
  std::vector<uint8_t> data;
  uint32_t i = 0;
  LONG code;
  for (; (code = RegEnumValue(key.get(), i, &name, &type, &data)) == ERROR_SUCCESS; ++i)
    dump += " " + name + ":" + std::to_string(type) + ":" + std::to_string(data.size()) + ":" +
            std::to_string(std::count(data.begin(), data.end(), 'x'));
  dump += " end#" + std::to_string(code) + "\n";
  key.Reset();
  for (const std::string& sub : subkeys) dump += WalkDump(path + "\\" + sub);
  return dump;
}

// The first walk of a tree reads a key's children whole when it lists its subkeys. What it
// answers is what the database answers, for values of every kind and size (empty, of odd
// types and lengths, too large for memory to hold their data, past what one read keeps of a
// key's children) and for read-only keys; walking into the children then runs no statement;
// and a change made by another process after the listing is seen in the walk.
TEST_F(CacheTest, AFirstWalkAnswersAsTheDatabaseDoes) {
  {
    Key a = MustCreate(CurrentUser(), "Walk\\A");
    ASSERT_EQ(SetBytes(a.get(), "empty", REG_BINARY, ""), ERROR_SUCCESS);
    ASSERT_EQ(SetBytes(a.get(), "Five", REG_DWORD, "xxxxx"), ERROR_SUCCESS);
    ASSERT_EQ(SetBytes(a.get(), "odd", 0x1234, "xy"), ERROR_SUCCESS);
    ASSERT_EQ(SetBytes(a.get(), "large", REG_BINARY, std::string(70 * 1024, 'x')), ERROR_SUCCESS);
    ASSERT_EQ(SetBytes(a.get(), "v", REG_SZ, "old"), ERROR_SUCCESS);
    MustCreate(CurrentUser(), "Walk\\A\\Sub");
    MustCreate(CurrentUser(), "Walk\\A\\sub2");
    Key b = MustCreate(CurrentUser(), "Walk\\b");
    for (int i = 0; i < 80; ++i)  // some 4.7 MiB of data below Walk
      ASSERT_EQ(SetBytes(b.get(), "n" + std::to_string(i), REG_BINARY, std::string(60000, 'x')),
                ERROR_SUCCESS);
    Key c = MustCreate(CurrentUser(), "Walk\\C");
    ASSERT_EQ(SetBytes(c.get(), "w", REG_SZ, "xx"), ERROR_SUCCESS);
    ASSERT_EQ(RegSetKeyReadOnly(c.get(), true), ERROR_SUCCESS);
  }
  std::string database;
  {
    // The cache steps aside while a fault is armed (one that only refuses writes).
    const vcl::regapi::seam::ScopedFault busy(vcl::regapi::seam::Fault::Busy);
    database = WalkDump("Walk");
  }
  RegReconnect();
  EXPECT_EQ(WalkDump("Walk"), database) << "the first walk";
  EXPECT_EQ(WalkDump("Walk"), database) << "the walk again";

  // Into the children of a key opened by its name, by their names from its handle; into those
  // of a key opened by a longer path, by that path and their names.
  RegReconnect();
  Key walk;
  ASSERT_EQ(Open(CurrentUser(), "Walk", &walk, Access::Read), ERROR_SUCCESS);
  ASSERT_EQ(SubKeyNames(walk.get()).size(), 3u);
  uint64_t statements = vcl::regapi::seam::StatementsRun.load();
  Key c;
  ASSERT_EQ(Open(walk.get(), "C", &c, Access::Read), ERROR_SUCCESS);
  EXPECT_EQ(ValueNames(c.get()), std::vector<std::string>{"w"});
  EXPECT_EQ(Read(c.get(), "w"), "xx");
  EXPECT_EQ(SubKeyNames(c.get()), std::vector<std::string>{});
  EXPECT_EQ(vcl::regapi::seam::StatementsRun.load(), statements) << "C was not read with Walk";
  Key all;
  EXPECT_EQ(Open(walk.get(), "C", &all, Access::All), ERROR_ACCESS_DENIED);
  Key a;
  ASSERT_EQ(Open(CurrentUser(), "Walk\\A", &a, Access::Read), ERROR_SUCCESS);
  ASSERT_EQ(SubKeyNames(a.get()).size(), 2u);
  statements = vcl::regapi::seam::StatementsRun.load();
  Key sub;
  ASSERT_EQ(Open(CurrentUser(), "Walk\\A\\sub2", &sub, Access::Read), ERROR_SUCCESS);
  EXPECT_EQ(ValueNames(sub.get()), std::vector<std::string>{});
  EXPECT_EQ(vcl::regapi::seam::StatementsRun.load(), statements) << "sub2 was not read with A";
  walk.Reset();
  a.Reset();
  c.Reset();
  sub.Reset();

  ASSERT_EQ(Worker({"setdata", "Walk\\A", "v", "theirs"}), 0);
  const std::string after = WalkDump("Walk");
  EXPECT_NE(after.find(" v:1:6:0 "), std::string::npos) << after;
}

// A writer killed while it rewrote the WAL index's header (its second copy written, the first
// not yet) leaves a first copy that still reads as the old state: it must not be taken for it.
TEST_F(CacheTest, AHeaderHalfRewrittenByAKilledWriterIsNotTakenForTheOldState) {
  Key kept = Prepare();
  const std::string shm = Store.File().string() + "-shm";
  char before[48];
  {
    const int fd = open(shm.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pread(fd, before, sizeof before, 0), static_cast<ssize_t>(sizeof before));
    close(fd);
  }
  ASSERT_EQ(Worker({"setdata", "Shared\\K", "v", "new"}), 0);
  {
    // The first copy back as it was: what a writer killed between the two copies leaves.
    const int fd = open(shm.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, before, sizeof before, 0), static_cast<ssize_t>(sizeof before));
    close(fd);
  }
  EXPECT_EQ(Observe(kept.get()),
            "v=new w=#2 values=v subkeys= counts=1/0 sub=2 kept:v=new one:new/#2");
}

// The comparison that lets memory answer: a header is the remembered state only when both of its
// copies are, word for word. A change in any one word of either copy, as a commit or a writer
// killed halfway through one leaves, is another state, and such a header cannot be read whole.
TEST(WalHeaderTest, AnyWordOfEitherCopyChangedIsAnotherState) {
  alignas(8) uint32_t shm[24] = {};
  shm[0] = 3007000;  // a set-up header: a version, the "initialised" flag
  reinterpret_cast<unsigned char*>(shm)[12] = 1;
  for (int i = 4; i < 12; ++i) shm[i] = 0x1000u + static_cast<uint32_t>(i);
  std::memcpy(shm + 12, shm, 48);
  vcl::regapi::store::WalHeader stamp;
  ASSERT_TRUE(vcl::regapi::store::ReadWalHeader(shm, &stamp));
  ASSERT_TRUE(vcl::regapi::store::WalHeaderIs(shm, stamp));
  for (int word = 0; word < 24; ++word) {
    if (word == 3) continue;  // the "initialised" flag's word is tried below
    alignas(8) uint32_t changed[24];
    std::memcpy(changed, shm, sizeof shm);
    changed[word] ^= 0x40u;
    EXPECT_FALSE(vcl::regapi::store::WalHeaderIs(changed, stamp)) << "word " << word;
    vcl::regapi::store::WalHeader read;
    EXPECT_FALSE(vcl::regapi::store::ReadWalHeader(changed, &read) && read == stamp)
        << "word " << word;
  }
  alignas(8) uint32_t unset[24];
  std::memcpy(unset, shm, sizeof shm);
  reinterpret_cast<unsigned char*>(unset)[12] = 0;
  reinterpret_cast<unsigned char*>(unset)[48 + 12] = 0;
  vcl::regapi::store::WalHeader read;
  EXPECT_FALSE(vcl::regapi::store::ReadWalHeader(unset, &read)) << "a header not set up";
}

}  // namespace
