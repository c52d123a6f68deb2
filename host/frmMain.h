#pragma once
// The main window: the editor with the sample program, the compile button and the About button.
// A compile request hands the editor's text to one Ассемблер object of the library, made on the
// first request and kept until the window is destroyed.
#include <QString>
#include <QWidget>

#include "brisel/AssemblerInterface.h"
#include "platform/com/Ptr.h"

class QMessageBox;
class QTextEdit;
class QPushButton;

namespace sample {

class frmMain : public QWidget {
 public:
  // `programFolder` is the folder of the program file, where Hello.com is written if it can be.
  explicit frmMain(const QString& programFolder);
  // Releases the object. The window is destroyed only after the event loop has ended, so no call
  // into the object is running then.
  ~frmMain() override;

  // The object of the first compile request; null before it, or when it could not be created.
  _Ассемблер* Assembler() const { return assembler_.Get(); }
  // The output file handed to the library: Hello.com in the program's folder, or in the user's
  // data folder when the program's folder cannot be written.
  QString OutputFile() const;

 private:
  void cmdAbout_Click();
  void cmdCompile_Click();
  void Compile();
  void Report(const QString& text);

  QString programFolder_;
  QTextEdit* txtCod_;
  QPushButton* cmdAbout_;
  QPushButton* cmdCompile_;
  QMessageBox* message_ = nullptr;
  com::Ptr<_Ассемблер> assembler_;
  bool compiling_ = false;
};

}  // namespace sample
