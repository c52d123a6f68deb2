#pragma once
// The progress window shown while a compile runs: a gradient background, the bar pg and one line of
// status text.
#include <QWidget>

class QLabel;

namespace platform::ui {
class Surface;
}

namespace brisel {

class SilverProgress;

class frmWait : public QWidget {
 public:
  // Loads the window: shows it and paints its background.
  frmWait();

  // Pass 1 to 4: bar and status text of that pass; 5: clears the status and closes the window;
  // any other pass changes nothing shown. Always lets pending messages run before returning.
  void Update(int pass);

  SilverProgress& pg() { return *pg_; }
  QLabel& labStatus() { return *labStatus_; }

 private:
  platform::ui::Surface* surface_;
  SilverProgress* pg_;
  QLabel* labStatus_;
};

}  // namespace brisel
