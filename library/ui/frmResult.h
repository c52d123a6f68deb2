#pragma once
// The result window: the outcome of a compile, the failing line and reason, and the buttons that
// start the produced program and close the window.
#include <QDialog>
#include <cstdint>
#include <string>

#include "platform/ui/PropertyBag.h"

class QLabel;
class QMessageBox;

namespace platform::ui {
class Surface;
}

namespace brisel {

class CompileOutput;
class SilverButton;

class frmResult : public QDialog {
 public:
  // Loads the window: background, button colours and captions. Shown by the caller. `output` is
  // the compile's, and outlives the window.
  explicit frmResult(CompileOutput& output);

  // Fills the texts; after a failure deletes the output file. `file` is not shown.
  void ShowInfo(std::int16_t& bytes, std::int16_t& line, std::u16string& file,
                std::int32_t& errMsg);

 private:
  void Run();

  CompileOutput& output_;
  platform::ui::Surface* surface_;
  // What the window keeps of each button, as it was saved with it.
  platform::ui::PropertyBag runBag_;
  platform::ui::PropertyBag closeBag_;
  QLabel* labInfo_;
  QLabel* labErr_;
  SilverButton* run_;
  SilverButton* close_;
  QMessageBox* notFound_ = nullptr;
};

}  // namespace brisel
