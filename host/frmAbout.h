#pragma once
// The About box: a greeting, a few lines about the program, and the OK button that closes it.
#include <QDialog>

namespace sample {

class frmAbout : public QDialog {
 public:
  explicit frmAbout(QWidget* owner);
};

}  // namespace sample
