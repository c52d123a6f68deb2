// The road from the editor to Hello.com: a click on cmdCompile, the library's progress and result
// windows, and the file beside the program, with the real library created through the runtime.
#include <QMessageBox>
#include <QTextEdit>
#include <thread>

#include "HostSupport.h"

namespace {

using host_test::Bytes;
using host_test::CompileWatch;
using host_test::Host;
using host_test::Q;
using host_test::TopLevel;

const std::string kSampleBytes = Bytes(
    "B4 13 B0 01 B7 00 B3 E9 B9 05 00 B6 0C B2 23 0E 07 BD 1C 01 CD 10 30 E4 CD 16 CD 20 48 65 6C "
    "6C 6F");

const QStringList kStatuses = {
    Q("Генерация исходного кода..."),
    Q("Генерация виртуального смещения..."),
    Q("Замена символов с соответствующими смещениями..."),
    Q("Ассемблирование и запись кода в файл..."),
};

class Compile : public Host {
 protected:
  void SetUp() override {
    Host::SetUp();
    RegisterLibrary();
  }
  HRESULT CanUnloadNow() const {
    const com::EntryCall call = com::CallServerEntry(BRISEL_SERVER, "DllCanUnloadNow");
    EXPECT_EQ(call.outcome, com::EntryCall::Outcome::Called) << call.problem;
    return call.result;
  }
  QTextEdit& Editor() { return *Control<QTextEdit>("txtCod"); }
};

TEST_F(Compile, TheSampleBecomesHelloComBesideTheProgram) {
  EXPECT_EQ(Window().Assembler(), nullptr);
  CompileWatch watch;
  ClickCompile();

  EXPECT_TRUE(watch.waitShown);
  EXPECT_EQ(watch.statuses, kStatuses);
  EXPECT_EQ(watch.results, 1);
  EXPECT_TRUE(watch.waitGoneAtResult);
  EXPECT_TRUE(watch.resultModal);
  EXPECT_EQ(watch.info, Q("Компиляция удалась.\r\n33 байт записано."));
  EXPECT_EQ(watch.err, QString());
  EXPECT_TRUE(watch.resultClosed);
  EXPECT_EQ(TopLevel("frmResult"), nullptr);

  EXPECT_EQ(com_test::ReadWhole(ProgramFile("Hello.com")), kSampleBytes);
  EXPECT_FALSE(registry_.Folder().Exists("Hello.com"));  // not the current directory
  EXPECT_EQ(Window().OutputFile(), QString::fromStdString(ProgramFile("Hello.com")));
  EXPECT_NE(Window().Assembler(), nullptr);
  EXPECT_TRUE(Window().isVisible());
}

TEST_F(Compile, ASecondRequestReusesTheOneObjectUntilTheWindowGoes) {
  CompileWatch watch;
  ClickCompile();
  ASSERT_NE(Window().Assembler(), nullptr);
  EXPECT_EQ(CanUnloadNow(), S_FALSE);  // kept between requests
  {
    // Held here too, so that a new object could not take its place at the same address.
    const com::Ptr<_Ассемблер> first(Window().Assembler());
    registry_.Folder().Write("bin/Hello.com", "stale");
    ClickCompile();
    EXPECT_EQ(Window().Assembler(), first.Get());
  }
  EXPECT_EQ(watch.results, 2);
  EXPECT_EQ(watch.info, Q("Компиляция удалась.\r\n33 байт записано."));
  EXPECT_EQ(com_test::ReadWhole(ProgramFile("Hello.com")), kSampleBytes);
  // The window holds the only reference.
  _Ассемблер* object = Window().Assembler();
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->Release(), 1u);

  CloseWindow();
  EXPECT_EQ(CanUnloadNow(), S_OK);  // released with the window
}

TEST_F(Compile, AClickDuringACompileIsIgnored) {
  // The progress window lets messages run, so the button can be clicked again meanwhile.
  int clicksDuring = 0;
  const host_test::WhenShown during("frmWait", [&](QWidget&) {
    ++clicksDuring;
    ClickCompile();
  });
  CompileWatch watch;
  ClickCompile();
  EXPECT_EQ(clicksDuring, 1);
  EXPECT_EQ(watch.results, 1);
  EXPECT_EQ(watch.info, Q("Компиляция удалась.\r\n33 байт записано."));
  EXPECT_EQ(Window().findChild<QMessageBox*>(QStringLiteral("msgAssembler")), nullptr);
}

TEST_F(Compile, AnEditorEmptiedByTheUserGivesAnEmptyHelloCom) {
  QTextEdit& editor = Editor();
  editor.setFocus();
  QTest::keyClick(&editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&editor, Qt::Key_Delete);
  ASSERT_TRUE(editor.toPlainText().isEmpty());

  CompileWatch watch;
  ClickCompile();
  EXPECT_EQ(watch.results, 1);
  EXPECT_EQ(watch.info, Q("Компиляция удалась.\r\n0 байт записано."));
  ASSERT_TRUE(std::filesystem::exists(ProgramFile("Hello.com")));
  EXPECT_EQ(std::filesystem::file_size(ProgramFile("Hello.com")), 0u);
}

TEST_F(Compile, AnErrorReportsItsLineAndLeavesNoHelloCom) {
  registry_.Folder().Write("bin/Hello.com", "from before");
  Editor().setPlainText(QStringLiteral("org $0100\nmov ax,bx\nfoo ax\nint $20\n"));

  CompileWatch watch;
  ClickCompile();
  EXPECT_EQ(watch.results, 1);
  EXPECT_EQ(watch.info, Q("Невозможно завершить компиляцию.\r\nОшибка[Строка №3]"));
  EXPECT_EQ(watch.err, Q("Неизвесная инструкция."));
  EXPECT_FALSE(std::filesystem::exists(ProgramFile("Hello.com")));
}

TEST_F(Compile, TypedLinesReachTheLibraryAsLines) {
  // A label defined on a line typed after the sample: found only if the lines stay apart.
  QTextEdit& editor = Editor();
  editor.setFocus();
  QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(&editor, QStringLiteral("jmp     @done"));
  QTest::keyClick(&editor, Qt::Key_Return);
  QTest::keyClicks(&editor, QStringLiteral("done:   int     $20"));

  CompileWatch watch;
  ClickCompile();
  EXPECT_EQ(watch.info, Q("Компиляция удалась.\r\n37 байт записано."));
  // The sample, then a short jump over nothing and int 20.
  EXPECT_EQ(com_test::ReadWhole(ProgramFile("Hello.com")), kSampleBytes + Bytes("EB 00 CD 20"));
}

// The host's application lives on the main thread: a compile called on another one shows no window
// (it could neither show nor close one there) and still writes its file.
TEST_F(Compile, ACompileOnAnotherThreadShowsNoWindows) {
  CompileWatch watch;
  ClickCompile();
  ASSERT_EQ(watch.results, 1);
  _Ассемблер* object = Window().Assembler();
  ASSERT_NE(object, nullptr);
  const std::u16string other = com::FromUtf8(ProgramFile("Other.com"));
  com::Bstr file(other);
  BSTR raw = file.Get();
  ASSERT_EQ(object->put_FileName(&raw), S_OK);

  watch.waitShown = false;
  HRESULT status = E_FAIL;
  std::thread([&] { status = object->Компилировать(); }).join();
  EXPECT_EQ(status, S_OK);
  QApplication::processEvents();
  EXPECT_FALSE(watch.waitShown);
  EXPECT_EQ(watch.results, 1);
  EXPECT_EQ(TopLevel("frmWait"), nullptr);
  EXPECT_EQ(com_test::ReadWhole(ProgramFile("Other.com")), kSampleBytes);
}

}  // namespace
