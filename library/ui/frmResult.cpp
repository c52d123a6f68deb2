/*
 * Builds a modal dialog that reports how a compile ended and can start the produced program. The
 * constructor creates the children, wires the two buttons and paints the background; ShowInfo then
 * fills the labels, so it has to run before the dialog is shown. On failure ShowInfo also has the
 * output deleted, while Run asks the output for its path at each click.
 */
#include "library/ui/frmResult.h"

#include <QLabel>
#include <QMessageBox>

#include "library/server/WindowsModule.h"
#include "library/strings/StringTable.h"
#include "library/ui/FormStyle.h"
#include "library/ui/Picture.h"
#include "library/ui/SilverButton.h"
#include "library/ui/modVis.h"
#include "platform/ui/Launch.h"
#include "platform/ui/Surface.h"

namespace brisel {
namespace {

constexpr std::int32_t kLabelColour = Rgb(255, 248, 211);
const QString kCrLf = QStringLiteral("\r\n");

QString Text(int id) {
  const std::u16string_view text = LoadText(id);
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

SilverButton* MakeButton(QWidget& parent, const QString& name, platform::ui::PropertyBag& bag,
                         const QString& storedCaption, int left) {
  // The caption takes the way of a saved property: written to the window's bag, then read by the
  // button. Enabled and BackColor aren't written here, so they get their defaults.
  bag.Write(QStringLiteral("Caption"), storedCaption, SilverButton::DefaultCaption());
  auto* button = new SilverButton(&parent);
  button->setObjectName(name);
  button->ReadProperties(bag);
  button->setGeometry(left, 80, 119, 25);
  return button;
}

}  // namespace

frmResult::frmResult(CompileOutput& output)
    : output_(output), surface_(new platform::ui::Surface(this)) {
  MakeToolWindow(*this, QStringLiteral("frmResult"), QStringLiteral("Результат компиляции"), 297,
                 114);
  setModal(true);

  // Created in tab order; the labels take no focus, so the close button has it first.
  labInfo_ =
      MakeLabel(*this, QStringLiteral("labInfo"), 42, 2, 253, 37, kLabelColour, Qt::AlignRight);
  close_ =
      MakeButton(*this, QStringLiteral("SilverButton1"), closeBag_, QStringLiteral("Закрыть"), 168);
  run_ = MakeButton(*this, QStringLiteral("SilverButton2"), runBag_, QStringLiteral("Запуск"), 10);
  labErr_ =
      MakeLabel(*this, QStringLiteral("labErr"), 2, 42, 293, 37, kLabelColour, Qt::AlignRight);
  auto* image = new QLabel(this);
  image->setObjectName(QStringLiteral("Image1"));
  image->setGeometry(2, 2, 48, 48);
  image->setPixmap(QPixmap::fromImage(ClipboardPicture()));
  setTabOrder(close_, run_);
  close_->setFocus();
  CentreOnScreen(*this);

  connect(close_, &SilverButton::Click, this, &QDialog::close);
  connect(run_, &SilverButton::Click, this, &frmResult::Run);

  PaintWindowGradient(*surface_);
  close_->SetBackColor(kWindowLight);
  run_->SetBackColor(kWindowLight);
  // SetCaption redraws and SetBackColor doesn't, so the captions go last and bring the new
  // background colour with them.
  close_->SetCaption(Text(102));
  run_->SetCaption(Text(101));
}

void frmResult::ShowInfo(std::int16_t& bytes, std::int16_t& line, std::u16string&,
                         std::int32_t& errMsg) {
  if (errMsg == CodeNumber(ErrorCode::Success)) {
    // With 512 bytes this reads "Компиляция удалась.", then "512 байт записано." on the next line.
    labInfo_->setText(Text(103) + kCrLf + QString::number(bytes) + Text(104));
    return;
  }
  output_.DeleteFailed();
  labInfo_->setText(Text(105) + kCrLf + Text(106) + QStringLiteral("[") + Text(117) +
                    QString::number(line) + QStringLiteral("]"));
  const std::u16string_view reason = ResultCodeMessage(errMsg);
  if (!reason.empty()) {
    labErr_->setText(QString::fromUtf16(reason.data(), static_cast<qsizetype>(reason.size())));
  }
  // The table's reasons have no closing full stop, so it is added here.
  labErr_->setText(labErr_->text() + QStringLiteral("."));
}

void frmResult::Run() {
  // The local string keeps the characters alive while the QString is built from them.
  const std::u16string path = output_.Path();
  const QString program = QString::fromUtf16(path.data(), static_cast<qsizetype>(path.size()));
  const platform::ui::StartResult started = platform::ui::StartProgram(program);
  if (started == platform::ui::StartResult::Started) return;
  // The window stays open; the message waits on top of it without blocking the caller.
  if (!notFound_) {
    // Made once and reused at later failures; the dialog is its parent and deletes it.
    notFound_ =
        new QMessageBox(QMessageBox::Warning, windowTitle(), QString(), QMessageBox::Ok, this);
    notFound_->setObjectName(QStringLiteral("msgNotFound"));
  }
  // The program is there but nothing can run it: say what to install rather than "not found".
  notFound_->setText(Text(started == platform::ui::StartResult::NoDosbox ? 120 : 115));
  notFound_->open();
}

}  // namespace brisel
