#pragma once
// What the host's suites share: the window in a folder of its own with a registry of its own, the
// real library registered there, and a watch over the library's windows during a compile that
// reads the result window and closes it with its close button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "com/ComTestSupport.h"
#include "host/frmMain.h"
#include "platform/com/Registry.h"
#include "ui/UiSupport.h"

namespace host_test {

inline QString Q(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// A visible top-level window of that name.
inline QWidget* TopLevel(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
  }
  return nullptr;
}

template <typename T>
T* Child(const QWidget& parent, const char* name) {
  return parent.findChild<T*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

// Bytes from their hexadecimal text, "B4 13 ...".
inline std::string Bytes(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 3) {
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return bytes;
}

// What the library's windows showed during compiles, seen from the outside. Every result window
// is read once it is up and closed with its "Закрыть" button.
class CompileWatch : public QObject {
 public:
  CompileWatch() { qApp->installEventFilter(this); }
  ~CompileWatch() override { qApp->removeEventFilter(this); }

  bool waitShown = false;
  QStringList statuses;  // the progress window's status texts, in the order they showed
  int results = 0;
  bool waitGoneAtResult = false;
  bool resultModal = false;
  bool resultClosed = false;
  QString info, err;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow()) return false;
    if (window->objectName() == QLatin1String("frmWait")) {
      if (event->type() == QEvent::Show) waitShown = true;
      const auto* status = Child<QLabel>(*window, "labStatus");
      if (status && !status->text().isEmpty() &&
          (statuses.isEmpty() || statuses.back() != status->text())) {
        statuses.push_back(status->text());
      }
    } else if (window->objectName() == QLatin1String("frmResult") &&
               event->type() == QEvent::Show) {
      ++results;
      waitGoneAtResult = TopLevel("frmWait") == nullptr;
      // Read and closed once its modal loop runs.
      QTimer::singleShot(0, this, [this, result = QPointer<QWidget>(window)] { Close(result); });
    }
    return false;
  }

 private:
  void Close(QWidget* result) {
    if (!result) return;
    resultModal = QApplication::activeModalWidget() == result;
    info = Child<QLabel>(*result, "labInfo")->text();
    err = Child<QLabel>(*result, "labErr")->text();
    QTest::mouseClick(Child<QWidget>(*result, "SilverButton1"), Qt::LeftButton);
    resultClosed = TopLevel("frmResult") == nullptr;
  }
};

// Runs `act` on each window of that name once it is shown and its event loop runs, as a modal
// window needs that blocks its caller.
class WhenShown : public QObject {
 public:
  WhenShown(const char* name, std::function<void(QWidget&)> act)
      : name_(QLatin1String(name)), act_(std::move(act)) {
    qApp->installEventFilter(this);
  }
  ~WhenShown() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType() &&
        watched->objectName() == name_ && static_cast<QWidget*>(watched)->isWindow()) {
      QTimer::singleShot(0, this,
                         [this, window = QPointer<QWidget>(static_cast<QWidget*>(watched))] {
                           if (window) act_(*window);
                         });
    }
    return false;
  }

 private:
  QString name_;
  std::function<void(QWidget&)> act_;
};

// The window of a program whose file lies in bin/ of a temporary folder, which is the current
// directory and holds the registry.
class Host : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directory(ProgramFolder()); }

  std::string ProgramFolder() const { return registry_.Folder().File("bin"); }
  std::string ProgramFile(const std::string& name) const { return ProgramFolder() + "/" + name; }

  // What regsvr PATH does, in this process.
  void RegisterLibrary() {
    const com::EntryCall call = com::CallServerEntry(BRISEL_SERVER, "DllRegisterServer");
    ASSERT_EQ(call.outcome, com::EntryCall::Outcome::Called) << call.problem;
    ASSERT_EQ(call.result, S_OK);
  }
  // Records `file` as the class's server, whatever it is.
  static void RegisterServerFile(const std::string& file) {
    ASSERT_EQ(com::Registry::Change([&](com::Registry& registry) {
                return registry.Set(com::ClassServerKey(CLSID_Ассемблер), com::FromUtf8(file));
              }),
              S_OK);
  }

  sample::frmMain& Window() {
    if (!window_) {
      window_ = std::make_unique<sample::frmMain>(QString::fromStdString(ProgramFolder()));
      EXPECT_TRUE(testing_support::ShowActive(*window_));
    }
    return *window_;
  }
  // As the user closes it; the program then destroys it.
  void CloseWindow() {
    if (window_) window_->close();
    window_.reset();
  }

  template <typename T = QWidget>
  T* Control(const char* name) {
    return Child<T>(Window(), name);
  }
  void ClickCompile() { QTest::mouseClick(Control<QPushButton>("cmdCompile"), Qt::LeftButton); }

  com_test::ScopedRegistry registry_;
  std::unique_ptr<sample::frmMain> window_;
};

}  // namespace host_test
