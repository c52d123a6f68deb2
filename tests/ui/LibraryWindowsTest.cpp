// The library's windows bound to the compile driver, in a process that has no QApplication of its
// own: the library makes one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <thread>
#include <vector>

#include "library/driver/CompileState.h"
#include "library/driver/RunCompile.h"
#include "library/encoder/InstructionTable.h"
#include "library/server/StateOutput.h"
#include "library/ui/SilverButton.h"
#include "library/ui/SilverProgress.h"
#include "support/TempFolder.h"
#include "support/TestText.h"
#include "ui/UiSupport.h"

// The library keeps the QApplication it made until the process ends, so the caches that Qt's font
// lookup left in fontconfig are still held at exit. Read by the leak checker of sanitized builds.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer finds this function by its C name. A leak is dropped from the report when a
  // frame of its allocation stack matches the pattern after "leak:".
  return "leak:libfontconfig\n";
}

namespace {

using testing_support::U;

// Looks a window up by object name among the visible ones only: a window that is hidden but not
// yet deleted counts as gone.
QWidget* TopLevel(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
  }
  return nullptr;
}

// Passes everything on to the library's windows and notes what the progress window shows after
// each Update, and what the result window shows when it is up.
class Watched : public brisel::CompileWindows {
 public:
  explicit Watched(std::unique_ptr<brisel::CompileWindows> inner) : inner_(std::move(inner)) {}

  // What the progress window showed after one Update; a value of -1 with an empty status means
  // that it was no longer up.
  struct Step {
    int pass;
    int value;
    QString status;
  };
  std::vector<Step> steps;
  bool waitGoneBeforeResult = false;
  QString info, err;

  void ShowProgress() override { inner_->ShowProgress(); }
  void Update(int pass) override {
    // Passed on first, so that the bar and the label are read after the library has changed them.
    inner_->Update(pass);
    QWidget* wait = TopLevel("frmWait");
    if (!wait) {
      steps.push_back({pass, -1, QString()});
      return;
    }
    steps.push_back({pass, wait->findChild<brisel::SilverProgress*>(QStringLiteral("pg"))->Value(),
                     wait->findChild<QLabel*>(QStringLiteral("labStatus"))->text()});
  }
  void ShowInfo(std::int16_t& bytes, std::int16_t& line, std::u16string& file,
                std::int32_t& errMsg) override {
    inner_->ShowInfo(bytes, line, file, errMsg);
  }
  void ShowResult() override {
    // Has to be queued before the call below, which stays in the modal window's event loop until
    // that window is closed. The timer fires inside that loop, reads the labels and clicks the
    // button; without the click the test would hang.
    QTimer::singleShot(0, [this] {
      waitGoneBeforeResult = TopLevel("frmWait") == nullptr;
      QWidget* result = TopLevel("frmResult");
      // Leaves only the lambda on failure, before the null pointer would be used.
      ASSERT_TRUE(result);
      EXPECT_EQ(QApplication::activeModalWidget(), result);
      info = result->findChild<QLabel*>(QStringLiteral("labInfo"))->text();
      err = result->findChild<QLabel*>(QStringLiteral("labErr"))->text();
      QTest::mouseClick(result->findChild<brisel::SilverButton*>(QStringLiteral("SilverButton1")),
                        Qt::LeftButton);
    });
    inner_->ShowResult();
  }

 private:
  std::unique_ptr<brisel::CompileWindows> inner_;
};

class LibraryWindows : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite; the compiles look instructions up in this table.
  static void SetUpTestSuite() { brisel::BuildInstructionTable(); }
  std::int32_t Compile(const char* source) {
    brisel::State().SourceText = U(source);
    brisel::State().OutputPath = U(folder.File("out.com"));
    return brisel::RunCompile(windows, brisel::SourceFrom::Text);
  }

  testing_support::TempFolder folder;
  // Must stand before `windows`: members are initialised in the order of declaration, and the
  // initialiser of `windows` already uses it.
  brisel::StateOutput output;
  Watched windows{brisel::MakeWindows(output)};
};

TEST_F(LibraryWindows, TheLibraryMakesTheApplicationWhenTheProcessHasNone) {
  // The application was made by the fixture's own call of MakeWindows. The cast gives null for a
  // bare QCoreApplication, which could not carry widgets.
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  ASSERT_TRUE(app);
  EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
  // The progress window closes before the result window opens. With this setting on, closing the
  // last window would ask the application to quit in the middle of a compile.
  EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
  // A second call uses the same one.
  auto again = brisel::MakeWindows(output);
  EXPECT_EQ(QCoreApplication::instance(), app);
  EXPECT_NE(again, nullptr);
}

TEST_F(LibraryWindows, AnotherThreadGetsNoWindows) {
  // Makes sure that an application is there already, so that the refusal below is due to the
  // thread and not to a missing application.
  ASSERT_TRUE(QCoreApplication::instance());
  bool none = false;
  std::thread([&] { none = brisel::MakeWindows(output) == nullptr; }).join();
  EXPECT_TRUE(none);
}

TEST_F(LibraryWindows, ASuccessfulCompileShowsEveryPassThenTheResult) {
  EXPECT_EQ(Compile("org $0100\r\nnop\r\nint $20\r\n"), 0);
  // Four passes and a closing Update(5). It is an ASSERT because the steps are indexed below.
  ASSERT_EQ(windows.steps.size(), 5u);
  const char* status[] = {"Генерация исходного кода...", "Генерация виртуального смещения...",
                          "Замена символов с соответствующими смещениями...",
                          "Ассемблирование и запись кода в файл..."};
  for (int pass = 1; pass <= 4; ++pass) {
    const auto& step = windows.steps[static_cast<std::size_t>(pass - 1)];
    EXPECT_EQ(step.pass, pass);
    EXPECT_EQ(step.value, pass);
    EXPECT_EQ(step.status, QString::fromUtf8(status[pass - 1]));
  }
  EXPECT_EQ(windows.steps[4].pass, 5);
  EXPECT_EQ(windows.steps[4].value, -1);  // closed
  EXPECT_TRUE(windows.waitGoneBeforeResult);
  // org sets the offset and writes nothing; nop gives 90 and int $20 gives CD 20, three bytes in
  // all.
  EXPECT_EQ(windows.info, QString::fromUtf8("Компиляция удалась.\r\n3 байт записано."));
  EXPECT_TRUE(windows.err.isEmpty());
  EXPECT_EQ(folder.Read("out.com"), "\x90\xCD\x20");
  // The click has closed the result window, so RunCompile could return.
  EXPECT_EQ(TopLevel("frmResult"), nullptr);
}

TEST_F(LibraryWindows, AFailedCompileReportsTheLineAndDeletesTheOutput) {
  // An output from before is put there first, so the last check proves a deletion and not just
  // that nothing was written.
  folder.Write("out.com", "old");
  EXPECT_EQ(Compile("nop\r\nfoo ax\r\n"), 1);
  ASSERT_FALSE(windows.steps.empty());
  EXPECT_EQ(windows.info,
            QString::fromUtf8("Невозможно завершить компиляцию.\r\nОшибка[Строка №2]"));
  EXPECT_EQ(windows.err, QString::fromUtf8("Неизвесная инструкция."));
  EXPECT_FALSE(folder.Exists("out.com"));
}

// The second `a:` repeats a label, which pass 1 already rejects. Passes 2 to 4 are never reported,
// yet Update(5) still comes, so the progress window is closed after a failure too.
TEST_F(LibraryWindows, APassOneFailureNeverShowsTheLaterSteps) {
  EXPECT_EQ(Compile("a:\r\na:\r\n"), 10);
  ASSERT_EQ(windows.steps.size(), 2u);
  EXPECT_EQ(windows.steps[0].pass, 1);
  EXPECT_EQ(windows.steps[1].pass, 5);
  EXPECT_EQ(windows.err, QString::fromUtf8("Символ уже существует."));
}

}  // namespace
