// How the window binds to the library: the calls of a request and their order, what the user is
// told when the class cannot be created, and the About box.
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QTextEdit>
#include <vector>

#include "HostSupport.h"
#include "Recording.h"
#include "SampleLines.h"
#include "host/CreateFailure.h"

namespace {

using host_test::CompileWatch;
using host_test::Host;
using host_test::Q;
using host_test::TopLevel;

// One call as the recording server noted it. Equality compares both strings, so two lists of calls
// match only when number, order and values all agree; the stream operator lets a failed
// expectation print the calls as UTF-8.
struct Call {
  std::u16string member, value;
  friend bool operator==(const Call&, const Call&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Call& c) {
    return out << com::ToUtf8(c.member) << "(" << com::ToUtf8(c.value) << ")";
  }
};

// Asks the object for its recording interface and copies the calls out in index order. A null
// object, or one that does not offer the interface, gives an empty list, so the caller's
// comparison fails instead of the test crashing.
std::vector<Call> Calls(_Ассемблер* object) {
  std::vector<Call> calls;
  com::Ptr<IRecording> recording;
  if (!object || FAILED(object->QueryInterface(IID_IRecording, recording.PutVoid()))) return calls;
  LONG count = 0;
  EXPECT_EQ(recording->Count(&count), S_OK);
  for (LONG i = 0; i < count; ++i) {
    com::Bstr member, value;
    EXPECT_EQ(recording->Call(i, member.Put(), value.Put()), S_OK);
    calls.push_back({member.Text(), value.Text()});
  }
  return calls;
}

// The sample as the UTF-16 string type that Call holds. The qualified name in the body is needed:
// unqualified, the call would find this function itself and recurse.
std::u16string SampleWithCrLf() {
  return host_test::SampleWithCrLf().toStdU16String();
}

using Binding = Host;

TEST_F(Binding, ARequestPutsTheCodeThenTheFileNameThenCompiles) {
  RegisterServerFile(RECORDING_SERVER);
  ClickCompile();
  const std::u16string file = com::FromUtf8(ProgramFile("Hello.com"));
  const std::vector<Call> one = {
      {u"Код", SampleWithCrLf()}, {u"FileName", file}, {u"Компилировать", u""}};
  EXPECT_EQ(Calls(Window().Assembler()), one);
  // Pins the length apart from the comparison above, whose expected value comes from the same
  // helper. A carriage return and its line feed count as two.
  EXPECT_EQ(SampleWithCrLf().size(), 249u);

  // The next request goes to the same object, with the editor's text as it is then.
  Control<QTextEdit>("txtCod")->setPlainText(QStringLiteral("nop\nint $20"));
  ClickCompile();
  // The recording goes on growing in the one object, so the second request must leave six calls,
  // the first three unchanged. A new object would show only the last three. The editor's 11
  // characters arrive as 12, the line feed having become CR LF.
  std::vector<Call> two = one;
  two.insert(two.end(),
             {{u"Код", u"nop\r\nint $20"}, {u"FileName", file}, {u"Компилировать", u""}});
  EXPECT_EQ(Calls(Window().Assembler()), two);
}

TEST_F(Binding, AnUnregisteredClassIsExplainedAndTheWindowStaysUsable) {
  // Made before the first click and kept through both requests, so the single result counted at
  // the end also shows that the failed request reported none.
  CompileWatch watch;
  ClickCompile();
  EXPECT_EQ(Window().Assembler(), nullptr);
  EXPECT_FALSE(watch.waitShown);
  // The click has already returned while the message is still open, so the message does not hold
  // up the caller.
  auto* message = Window().findChild<QMessageBox*>(QStringLiteral("msgAssembler"));
  ASSERT_TRUE(message);
  EXPECT_TRUE(message->isVisible());
  const QString text = message->text();
  EXPECT_TRUE(text.contains(Q("не зарегистрирован"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("REGDB_E_CLASSNOTREG"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("regsvr "))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("libbrisel.so"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromStdString(registry_.File()))) << text.toStdString();

  QTest::mouseClick(message->button(QMessageBox::Ok), Qt::LeftButton);
  EXPECT_FALSE(message->isVisible());
  EXPECT_FALSE(std::filesystem::exists(ProgramFile("Hello.com")));

  // Registered now, the next request makes the object and compiles.
  RegisterLibrary();
  ClickCompile();
  EXPECT_NE(Window().Assembler(), nullptr);
  EXPECT_EQ(watch.results, 1);
  EXPECT_EQ(watch.info, Q("Компиляция удалась.\r\n33 байт записано."));
  EXPECT_TRUE(std::filesystem::exists(ProgramFile("Hello.com")));
  // Reads the same message object again, so closing it with OK must hide it and not delete it.
  EXPECT_FALSE(message->isVisible());
}

TEST_F(Binding, AMissingLibraryIsNamed) {
  const std::string gone = registry_.Folder().File("gone/libbrisel.so");
  // The class is registered here but its file does not exist, so the failure is that of loading
  // the library, with another error name than for an unregistered class.
  RegisterServerFile(gone);
  ClickCompile();
  EXPECT_EQ(Window().Assembler(), nullptr);
  auto* message = Window().findChild<QMessageBox*>(QStringLiteral("msgAssembler"));
  ASSERT_TRUE(message);
  EXPECT_TRUE(message->isVisible());
  EXPECT_TRUE(message->text().contains(QString::fromStdString(gone)));
  EXPECT_TRUE(message->text().contains(QStringLiteral("CO_E_DLLNOTFOUND")));
  EXPECT_TRUE(message->text().contains(QStringLiteral("regsvr ")));
}

TEST_F(Binding, ARegistryThatCannotBeReadIsExplainedAndTheWindowStaysUsable) {
  // A directory where the registry file belongs cannot be read as a file, whatever the user's
  // rights. The assertion also requires that nothing stood at that path before.
  ASSERT_TRUE(std::filesystem::create_directory(registry_.File()));
  CompileWatch watch;
  ClickCompile();
  EXPECT_EQ(Window().Assembler(), nullptr);
  auto* message = Window().findChild<QMessageBox*>(QStringLiteral("msgAssembler"));
  ASSERT_TRUE(message);
  EXPECT_TRUE(message->isVisible());
  EXPECT_TRUE(message->text().contains(Q("реестр не читается"))) << message->text().toStdString();
  EXPECT_TRUE(message->text().contains(QStringLiteral("REGDB_E_READREGDB")));
  QTest::mouseClick(message->button(QMessageBox::Ok), Qt::LeftButton);
  // The failed request must leave what it found in the registry's place. The removal below also
  // works only on an empty directory.
  EXPECT_TRUE(std::filesystem::is_directory(registry_.File()));

  // With a registry in its place, the next request compiles.
  std::filesystem::remove(registry_.File());
  RegisterLibrary();
  ClickCompile();
  EXPECT_NE(Window().Assembler(), nullptr);
  EXPECT_EQ(watch.info, Q("Компиляция удалась.\r\n33 байт записано."));
}

TEST(RegisterCommand, NamesTheLibraryFoundBesideTheProgram) {
  const testing_support::TempFolder folder;
  const QDir root(QString::fromStdString(folder.Path()));
  ASSERT_TRUE(root.mkpath(QStringLiteral("bin")));
  const QString bin = root.filePath(QStringLiteral("bin"));
  // With no library in either place, the command carries a placeholder instead of a path.
  EXPECT_EQ(sample::RegisterCommand(bin), Q("regsvr ПУТЬ/libbrisel.so"));

  // As built: host/sample beside library/libbrisel.so.
  ASSERT_TRUE(root.mkpath(QStringLiteral("library")));
  // An empty file is enough, since it only has to be found. It must exist before the expectation
  // is built, because canonicalFilePath gives an empty string for a missing file.
  folder.Write("library/libbrisel.so", "");
  EXPECT_EQ(sample::RegisterCommand(bin),
            QStringLiteral("regsvr ") +
                QFileInfo(root.filePath("library/libbrisel.so")).canonicalFilePath());
  // As installed: bin/sample and lib/libbrisel.so, which comes first.
  ASSERT_TRUE(root.mkpath(QStringLiteral("lib")));
  // The other library file is still there, so this checks which place wins, not just that this one
  // is searched.
  folder.Write("lib/libbrisel.so", "");
  EXPECT_EQ(
      sample::RegisterCommand(bin),
      QStringLiteral("regsvr ") + QFileInfo(root.filePath("lib/libbrisel.so")).canonicalFilePath());
}

TEST_F(Binding, TheAboutBoxOpensModallyAndItsButtonDiscardsIt) {
  int shown = 0;
  QWidget* firstShowing = nullptr;
  bool modal = false, ownedByMain = false, closed = false;
  QString title, greeting;
  // Set up before the click, because a modal box would keep the click from returning. The callback
  // notes what it sees in the locals above and presses the box's own button; the expectations run
  // afterwards, when the box is gone.
  const host_test::WhenShown watch("frmAbout", [&](QWidget& about) {
    ++shown;
    if (!firstShowing) firstShowing = &about;
    modal = QApplication::activeModalWidget() == &about;
    ownedByMain = about.parentWidget() == &Window();
    title = about.windowTitle();
    greeting = host_test::Child<QLabel>(about, "Label1")->text();
    QTest::mouseClick(host_test::Child<QPushButton>(about, "cmdAbout"), Qt::LeftButton);
    closed = !about.isVisible();
  });
  for (int showing = 1; showing <= 2; ++showing) {
    // Cleared on each pass, so the second showing cannot pass on what the first one left.
    modal = ownedByMain = closed = false;
    QTest::mouseClick(Control<QPushButton>("cmdAbout"), Qt::LeftButton);
    EXPECT_EQ(shown, showing);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(ownedByMain);
    EXPECT_EQ(title, Q("О программе"));
    EXPECT_EQ(greeting, Q("Приветствие"));
    EXPECT_TRUE(closed);
    // Discarded: nothing of it is left.
    EXPECT_EQ(Window().findChild<QDialog*>(QStringLiteral("frmAbout")), nullptr);
    // The search above covers only the window's children; this one covers a box left open without
    // a parent.
    EXPECT_EQ(TopLevel("frmAbout"), nullptr);
  }
}

}  // namespace
