#include "host/frmMain.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>

#include "host/CreateFailure.h"
#include "host/HostStyle.h"
#include "host/OutputFolder.h"
#include "host/SampleProgram.h"
#include "host/frmAbout.h"

namespace sample {
namespace {

QPushButton* MakeButton(QWidget& parent, const QString& name, const QString& caption,
                        QRect geometry) {
  auto* button = new QPushButton(caption, &parent);
  button->setObjectName(name);
  button->setGeometry(geometry);
  button->setFont(Font(QStringLiteral("Arial"), 14.25, true));
  SetColours(*button, kButtonGrey, Qt::black);
  return button;
}

std::u16string_view View(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// One property put: the library copies the string that the argument points to.
HRESULT Put(_Ассемблер& object, HRESULT (_Ассемблер::*put)(BSTR*), const QString& value) {
  const com::Bstr text(View(value));
  BSTR raw = text.Get();
  return (object.*put)(&raw);
}

// Clears a flag when it goes, however the scope is left.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

frmMain::frmMain(const QString& programFolder) : programFolder_(programFolder) {
  MakeToolWindow(*this, QStringLiteral("frmMain"), QStringLiteral("Kelvane"), 5505, 5745, true);
  // A tool window ends no program by itself; this one is the program's main window.
  setAttribute(Qt::WA_QuitOnClose);
  SetColours(*this, Qt::black, QColor());

  txtCod_ = new QTextEdit(this);
  txtCod_->setObjectName(QStringLiteral("txtCod"));
  txtCod_->setGeometry(TwipRect(30, 30, 5445, 5235));
  txtCod_->setFrameShape(QFrame::NoFrame);
  txtCod_->setFont(Font(QStringLiteral("Courier New"), 12, false));
  SetColours(*txtCod_, Qt::black, QColor(255, 248, 211));
  // The tokeniser separates by blanks only, so Tab moves on to the buttons as in a form.
  txtCod_->setTabChangesFocus(true);
  txtCod_->setAcceptRichText(false);
  // A narrow margin, as a text box has: the sample's lines then fit without a scroll bar.
  txtCod_->document()->setDocumentMargin(2);
  txtCod_->setPlainText(SampleProgram());

  cmdAbout_ = MakeButton(*this, QStringLiteral("cmdAbout"), QStringLiteral("?"),
                         TwipRect(60, 5310, 375, 375));
  cmdCompile_ = MakeButton(*this, QStringLiteral("cmdCompile"), QStringLiteral("Компиляция"),
                           TwipRect(3420, 5310, 2055, 375));
  setTabOrder(txtCod_, cmdCompile_);
  setTabOrder(cmdCompile_, cmdAbout_);
  txtCod_->setFocus();
  CentreOnScreen(*this);

  connect(cmdAbout_, &QPushButton::clicked, this, &frmMain::cmdAbout_Click);
  connect(cmdCompile_, &QPushButton::clicked, this, &frmMain::cmdCompile_Click);
}

frmMain::~frmMain() = default;

QString frmMain::OutputFile() const {
  return OutputFolder(programFolder_) + QStringLiteral("/Hello.com");
}

void frmMain::cmdAbout_Click() {
  frmAbout about(this);
  about.exec();
}

void frmMain::cmdCompile_Click() {
  // The library's windows let messages run while it compiles; a click meanwhile would only be
  // refused by it.
  if (compiling_) return;
  const FlagScope scope(compiling_);
  Compile();
}

void frmMain::Compile() {
  if (!assembler_) {
    const HRESULT created = CoCreateInstance(CLSID_Ассемблер, nullptr, CLSCTX_INPROC_SERVER,
                                             IID__Ассемблер, assembler_.PutVoid());
    if (FAILED(created) || !assembler_) {
      Report(CreateFailureText(FAILED(created) ? created : E_POINTER, programFolder_));
      return;
    }
  }
  _Ассемблер& object = *assembler_.Get();
  // In this order: the source, the output file, the compile.
  HRESULT hr = Put(object, &_Ассемблер::put_Код, LibraryText(txtCod_->toPlainText()));
  if (FAILED(hr)) {
    Report(CallFailureText("Код", hr));
    return;
  }
  hr = Put(object, &_Ассемблер::put_FileName, OutputFile());
  if (FAILED(hr)) {
    Report(CallFailureText("FileName", hr));
    return;
  }
  hr = object.Компилировать();
  if (FAILED(hr)) Report(CallFailureText("Компилировать", hr));
}

void frmMain::Report(const QString& text) {
  // Kept and reused; shown without blocking, so the window stays usable behind it once closed.
  if (!message_) {
    message_ =
        new QMessageBox(QMessageBox::Warning, windowTitle(), QString(), QMessageBox::Ok, this);
    message_->setObjectName(QStringLiteral("msgAssembler"));
  }
  message_->setText(text);
  message_->open();
}

}  // namespace sample
