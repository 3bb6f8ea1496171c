// The system's 8-bit text in the controls: UTF-8 on Linux. Bytes that are not UTF-8 show as
// replacement characters and come back unchanged unless the text is edited.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeView>

#include "QtImpl.h"

#include "GuiTest.h"

namespace {

using TextTest = gui_test::GuiTest;

#ifndef _WIN32

TEST_F(TextTest, ConvertsUtf8BothWays) {
  struct Row {
    const char* title;
    std::string bytes;
    QString shown;
  } rows[] = {
      {"ASCII", "Traffic", QStringLiteral("Traffic")},
      {"letters",
       "Gr\xC3\xBC\xC3\x9F"
       "e",
       QString::fromUtf8(u8"Gr\u00FC\u00DFe")},
      {"euro sign", "\xE2\x82\xAC", QString(QChar(0x20AC))},
      {"outside the basic plane", "\xF0\x9F\x9A\xA6", QString::fromUcs4(U"\U0001F6A6", 1)},
      {"zero byte", std::string("a\0b", 3), QString("a") + QChar(0) + "b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    EXPECT_EQ(vcl::ToQString(row.bytes), row.shown);
    EXPECT_EQ(vcl::FromQString(row.shown), row.bytes);
  }
  // Not UTF-8: a replacement character for the byte, and nothing kept without its bytes.
  EXPECT_EQ(vcl::ToQString("caf\xE9"), QString("caf") + QChar(0xFFFD));
  EXPECT_FALSE(vcl::RawTextOf("caf\xC3\xA9").isValid());
  EXPECT_TRUE(vcl::RawTextOf("caf\xE9").isValid());
}

// Each control shows a text that is not UTF-8 with replacement characters, gives its bytes
// back while it is unchanged, and gives the edited text as UTF-8.
TEST_F(TextTest, ControlsKeepBytesThatAreNotUtf8UntilEdited) {
  auto* form = new vcl::TForm(&App());  // owned by the application
  auto* edit = new vcl::TEdit(form);    // the controls owned by the form
  edit->SetParent(form);
  auto* combo = new vcl::TComboBox(form);
  combo->SetParent(form);
  auto* list = new vcl::TListBox(form);
  list->SetParent(form);
  auto* tree = new vcl::TTreeView(form);
  tree->SetParent(form);

  const std::string latin1 =
      "Gr\xFC\xDF"
      "e";  // Windows-1252 bytes, as an old program stored them
  const QString shown = QString("Gr") + QChar(0xFFFD) + QChar(0xFFFD) + "e";
  const std::string edited =
      "Gr\xEF\xBF\xBD\xEF\xBF\xBD"
      "e!";  // the replacement characters and "!" in UTF-8

  struct Row {
    const char* control;
    std::function<void(const std::string&)> set;
    std::function<std::string()> get;
    std::function<QString()> widgetText;
    std::function<void(const QString&)> userEdit;
  } rows[] = {
      {"edit", [&](const std::string& s) { edit->SetText(s); }, [&] { return edit->Text(); },
       [&] { return vcl::EditWidget(edit)->text(); },
       [&](const QString& s) { vcl::EditWidget(edit)->setText(s); }},
      {"combo box text", [&](const std::string& s) { combo->SetText(s); },
       [&] { return combo->Text(); }, [&] { return vcl::ComboWidget(combo)->currentText(); },
       [&](const QString& s) { vcl::ComboWidget(combo)->lineEdit()->setText(s); }},
      {"combo box item",
       [&](const std::string& s) {
         combo->Items().Clear();
         combo->Items().Add(s);
       },
       [&] { return combo->Items().Strings(0); },
       [&] { return vcl::ComboWidget(combo)->itemText(0); },
       [&](const QString& s) { vcl::ComboWidget(combo)->setItemText(0, s); }},
      {"combo box text of the selected item",
       [&](const std::string& s) {
         combo->Items().Clear();
         combo->Items().Add(s);
         combo->SetItemIndex(0);
       },
       [&] { return combo->Text(); }, [&] { return vcl::ComboWidget(combo)->currentText(); },
       [&](const QString& s) { vcl::ComboWidget(combo)->lineEdit()->setText(s); }},
      {"list box line",
       [&](const std::string& s) {
         list->Items().Clear();
         list->Items().Add(s);
       },
       [&] { return list->Items().Strings(0); },
       [&] { return vcl::ListWidget(list)->item(0)->text(); },
       [&](const QString& s) { vcl::ListWidget(list)->item(0)->setText(s); }},
      {"tree node",
       [&](const std::string& s) {
         tree->Items().Clear();
         tree->Items().AddChild(nullptr, s);
       },
       [&] { return tree->Items().GetFirstNode()->Text(); },
       [&] { return vcl::TreeWidget(tree)->model()->index(0, 0).data().toString(); },
       // What the in-place editor hands the model when the user is done.
       [&](const QString& s) {
         QAbstractItemModel* model = vcl::TreeWidget(tree)->model();
         model->setData(model->index(0, 0), s, Qt::EditRole);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.control);
    row.set(latin1);
    EXPECT_EQ(row.widgetText(), shown);
    EXPECT_EQ(row.get(), latin1) << "unchanged: the bytes as given";
    row.userEdit(shown + "!");
    EXPECT_EQ(row.get(), edited) << "edited: the shown text in UTF-8";
    row.set("\xE2\x82\xAC 5");
    EXPECT_EQ(row.widgetText(), QString(QChar(0x20AC)) + " 5");
    EXPECT_EQ(row.get(), "\xE2\x82\xAC 5");
    row.set(latin1);
    row.set("plain");
    EXPECT_EQ(row.get(), "plain") << "no bytes left over from the text before";
  }
}

#else

TEST_F(TextTest, EveryByteOfTheCodePageSurvivesTheRoundTrip) {
  std::string all;
  for (int byte = 1; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  EXPECT_EQ(vcl::FromQString(vcl::ToQString(all)), all);
  EXPECT_EQ(vcl::ToQString("\x80"), QString(QChar(0x20AC))) << "the code page's euro sign";
  EXPECT_EQ(vcl::FromQString(QString(QChar(0x4E2D))), "?") << "outside the code page";
}

#endif

}  // namespace
