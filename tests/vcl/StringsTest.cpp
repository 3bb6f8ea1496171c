#include <vcl/Classes.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/Text.h"

namespace {

using vcl::TStringList;
using vcl::TStrings;
using vellum_test::Lines;

using Lns = std::vector<std::string>;

// A line container that keeps its lines itself and records every update-state change, as a
// list box that redraws when the update count returns to 0 would.
class RecordingStrings : public TStrings {
 public:
  int Count() const override { return static_cast<int>(Items.size()); }
  // A negative Index turns into a huge size_t, so at() throws std::out_of_range for it just as for
  // one past the end.
  std::string Strings(int Index) const override { return Items.at(static_cast<size_t>(Index)); }
  void Insert(int Index, const std::string& S) override {
    Items.insert(Items.begin() + Index, S);
    Log.push_back(Updating ? "insert(updating)" : "insert");
  }
  // Delete and Clear leave no entry in Log, so removed lines don't show up in the sequences the
  // tests expect.
  void Delete(int Index) override { Items.erase(Items.begin() + Index); }
  void Clear() override { Items.clear(); }

  std::vector<std::string> Items;
  std::vector<std::string> Log;
  bool Updating = false;

 protected:
  void SetUpdateState(bool U) override {
    Updating = U;
    Log.push_back(U ? "begin" : "end");
  }
};

TEST(TStringList, AddInsertDeleteClear) {
  TStringList list;
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Add("b"), 0);
  EXPECT_EQ(list.Add("d"), 1);
  list.Insert(0, "a");
  list.Insert(2, "c");
  // The list holds four lines here, and an index equal to Count appends.
  list.Insert(4, "e");
  EXPECT_EQ(Lines(list), (Lns{"a", "b", "c", "d", "e"}));
  list.Delete(0);
  // Deleting "a" moved the rest down by one, so "e" is now at 3.
  list.Delete(3);
  EXPECT_EQ(Lines(list), (Lns{"b", "c", "d"}));
  list.SetStrings(1, "C");
  EXPECT_EQ(Lines(list), (Lns{"b", "C", "d"}));
  list.Add("b");  // duplicates are kept, order is kept
  EXPECT_EQ(Lines(list), (Lns{"b", "C", "d", "b"}));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(TStringList, IndexOutsideTheListRaises) {
  TStringList list;
  list.Add("x");
  EXPECT_THROW(list.Strings(1), vcl::EStringListError);
  EXPECT_THROW(list.Strings(-1), vcl::EStringListError);
  // Insert takes indexes up to Count, here 1, so 2 is the first to fail; the other calls already
  // fail at 1.
  EXPECT_THROW(list.Insert(2, "y"), vcl::EStringListError);
  EXPECT_THROW(list.Delete(1), vcl::EStringListError);
  EXPECT_THROW(list.SetStrings(1, "y"), vcl::EStringListError);
  try {
    list.Strings(5);
  } catch (const vcl::Exception& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (5)");
  }
  EXPECT_EQ(Lines(list), (Lns{"x"}));
}

TEST(TStrings, IndexOfIgnoresCaseAndFindsTheFirst) {
  TStringList list;
#ifdef _WIN32
  const char* const ete = "\xC9t\xE9";  // Étè in the code page
  const char* const ETE = "\xE9T\xC9";
#else
  const char* const ete = "\xC3\x89t\xC3\xA9";  // in UTF-8
  const char* const ETE = "\xC3\xA9T\xC3\x89";
#endif
  for (const char* s : {"Alpha", "beta", "BETA", ete, ""}) list.Add(s);
  EXPECT_EQ(list.IndexOf("alpha"), 0);
  EXPECT_EQ(list.IndexOf("Beta"), 1);
  EXPECT_EQ(list.IndexOf(ETE), 3);
  EXPECT_EQ(list.IndexOf(""), 4);
  EXPECT_EQ(list.IndexOf("gamma"), -1);
  // The whole line has to match, not just its beginning.
  EXPECT_EQ(list.IndexOf("alph"), -1);
}

TEST(TStrings, TextEndsEveryLineWithCrLf) {
  TStringList list;
  EXPECT_EQ(list.Text(), "");
  list.Add("a");
  list.Add("");
  list.Add("b c");
  // The empty line adds a bare CR LF, and the last line is ended like the others.
  EXPECT_EQ(list.Text(), "a\r\n\r\nb c\r\n");
}

TEST(TStrings, UpdatesNestAndReportOnlyTheOuterEdges) {
  RecordingStrings s;
  s.BeginUpdate();
  s.BeginUpdate();
  EXPECT_EQ(s.UpdateCount(), 2);
  s.Add("x");
  s.EndUpdate();
  EXPECT_TRUE(s.Updating);
  s.EndUpdate();
  EXPECT_FALSE(s.Updating);
  EXPECT_EQ(s.Log, (Lns{"begin", "insert(updating)", "end"}));
  s.EndUpdate();  // one too many changes nothing
  EXPECT_EQ(s.UpdateCount(), 0);
  // The surplus EndUpdate must neither take the count to -1 nor log a second "end".
  EXPECT_EQ(s.Log.size(), 3u);
}

TEST(TStrings, BaseReplaceAndAddWork) {
  RecordingStrings s;
  s.Add("a");
  s.Add("b");
  s.SetStrings(0, "A");
  EXPECT_EQ(s.Items, (Lns{"A", "b"}));
}

TEST(TStrings, AssignReplacesLinesInOneUpdate) {
  TStringList source;
  source.Add("one");
  source.Add("two");
  RecordingStrings target;
  // Filled directly, because Insert would put an entry in Log before Assign starts.
  target.Items = {"old"};
  target.Assign(source);
  EXPECT_EQ(target.Items, (Lns{"one", "two"}));
  EXPECT_EQ(target.Log, (Lns{"begin", "insert(updating)", "insert(updating)", "end"}));

  TStringList copy;
  copy.Assign(target);
  EXPECT_EQ(Lines(copy), (Lns{"one", "two"}));
  // Clearing the target before reading the source would lose the lines here, as both are one
  // object.
  copy.Assign(copy);
  EXPECT_EQ(Lines(copy), (Lns{"one", "two"}));
}

TEST(TStrings, AssignFromAnUnrelatedClassRaises) {
  class Other : public vcl::TPersistent {
   protected:
    const char* ClassName() const override { return "TOther"; }
  } other;
  TStringList list;
  list.Add("kept");
  try {
    list.Assign(other);
    ADD_FAILURE() << "no exception";
  } catch (const vcl::EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TOther to a TStringList");
  }
  // The refusal has to come before the old lines are cleared.
  EXPECT_EQ(Lines(list), (Lns{"kept"}));
}

}  // namespace
