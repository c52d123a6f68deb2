// Without any display the library shows no windows, never aborts, and the compile still writes
// its file.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <thread>

#include "library/driver/CompileState.h"
#include "library/driver/RunCompile.h"
#include "library/encoder/InstructionTable.h"
#include "library/server/StateOutput.h"
#include "support/TempFolder.h"
#include "support/TestText.h"
#include "ui/UiSupport.h"

namespace {

using testing_support::EnvVar;

TEST(Headless, NoDisplayGivesTheSilentStandIn) {
  const EnvVar display("DISPLAY", std::nullopt);
  const EnvVar wayland("WAYLAND_DISPLAY", std::nullopt);
  const EnvVar session("XDG_SESSION_TYPE", std::nullopt);
  // Whatever platform is asked for, known, unknown or a list, the answer must be a null pointer
  // and not Qt's abort on a platform that fails to start.
  const std::optional<std::string> platforms[] = {
      std::nullopt, "xcb", "wayland", "eglfs", "no-such-platform", "xcb;wayland"};
  for (const auto& platform : platforms) {
    const EnvVar chosen("QT_QPA_PLATFORM", platform);
    brisel::StateOutput output;
    EXPECT_EQ(brisel::MakeWindows(output), nullptr) << platform.value_or("(unset)");
    // No application may be left behind by the attempt, or the next round would start from a
    // different state.
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
  }
}

// Qt's application is made on the process's first thread only.
TEST(Headless, AnotherThreadMakesNoApplication) {
  // This platform needs no display, so the thread alone can be the reason for the refusal.
  const EnvVar chosen("QT_QPA_PLATFORM", "offscreen");
  bool none = false;
  std::thread([&] {
    brisel::StateOutput output;
    // The result is carried out in a local and read after join, when the thread can no longer
    // write it.
    none = brisel::MakeWindows(output) == nullptr;
  }).join();
  EXPECT_TRUE(none);
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

TEST(Headless, TheCompileStillWritesItsFile) {
  const EnvVar display("DISPLAY", std::nullopt);
  const EnvVar chosen("QT_QPA_PLATFORM", "xcb");
  testing_support::TempFolder folder;
  brisel::BuildInstructionTable();
  brisel::State().SourceText = u"nop\r\n";
  brisel::State().OutputPath = testing_support::U(folder.File("out.com"));
  brisel::StateOutput output;
  EXPECT_EQ(brisel::MakeWindows(output), nullptr);
  brisel::NoWindows none;
  EXPECT_EQ(brisel::RunCompile(none, brisel::SourceFrom::Text), 0);
  EXPECT_EQ(folder.Read("out.com"), "\x90");
}

TEST(Headless, ACallersApplicationWithoutWidgetsGivesTheStandIn) {
  // QCoreApplication keeps a reference to argc and uses argv as long as it lives, so both are
  // declared before it.
  int argc = 1;
  char name[] = "headless";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  brisel::StateOutput output;
  EXPECT_EQ(brisel::MakeWindows(output), nullptr);
  // Widgets need a QApplication, and a process can have just one application object. The library
  // must therefore leave the caller's in place and not put its own there.
  EXPECT_EQ(QCoreApplication::instance(), &app);
}

}  // namespace
