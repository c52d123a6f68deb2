// One QApplication and one runtime session for the host's suites. The session ends after the
// application, as in the program: the library stays loaded while Qt may refer to its code.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/com/Api.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  (void)CoInitialize(nullptr);
  int result = 0;
  {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  CoUninitialize();
  return result;
}
