/*
 * Builds a fixed-size dialog entirely in its constructor: two green labels on black above one
 * button. The labels and the button are children of the dialog, which deletes them with itself.
 * Clicking the button accepts the dialog, which ends a running exec().
 */
#include "host/frmAbout.h"

#include <QLabel>
#include <QPushButton>

#include "host/HostStyle.h"

namespace sample {
namespace {

const QColor kGreen{0, 255, 0};

const QString kAbout = QStringLiteral(
    "Kelvane — компилятор языка ассемблера x86 для реального режима.\n"
    "\n"
    "Программа пользуется библиотекой компилятора Brisel: она переводит текст из окна "
    "редактора в программу Hello.com.\n"
    "\n"
    "Замечания и предложения присылайте по адресу brisel@example.org.\n"
    "\n"
    "С уважением,\nразработчики Brisel");

QLabel* MakeLabel(QWidget& parent, const QString& name, const QString& text, QRect geometry,
                  const QFont& font) {
  auto* label = new QLabel(text, &parent);
  label->setObjectName(name);
  label->setGeometry(geometry);
  // Keeps Qt from guessing whether the text is rich text, where the "\n" breaks would collapse
  // into blanks.
  label->setTextFormat(Qt::PlainText);
  label->setAutoFillBackground(false);
  label->setFont(font);
  // palette() gives a copy to change, so the colour takes effect only once it is set back.
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, kGreen);
  label->setPalette(palette);
  return label;
}

}  // namespace

frmAbout::frmAbout(QWidget* owner) : QDialog(owner) {
  MakeToolWindow(*this, QStringLiteral("frmAbout"), QStringLiteral("О программе"), 5730, 4380,
                 false);
  SetColours(*this, Qt::black, Qt::white);

  QLabel* greeting =
      MakeLabel(*this, QStringLiteral("Label1"), QStringLiteral("Приветствие"),
                TwipRect(1283, 30, 3165, 525), Font(QStringLiteral("Arial"), 20.25, true));
  greeting->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  QLabel* about = MakeLabel(*this, QStringLiteral("Label2"), kAbout, TwipRect(30, 570, 5655, 3315),
                            Font(QStringLiteral("Times New Roman"), 11.25, true));
  about->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The paragraphs hold no breaks of their own, so without wrapping they would run past the
  // label's 377 pixels (5655 / 15).
  about->setWordWrap(true);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("cmdAbout"));
  ok->setGeometry(TwipRect(1583, 3930, 2565, 375));
  ok->setFont(Font(QStringLiteral("Arial"), 14.25, true));
  SetColours(*ok, kButtonGrey, Qt::black);
  // Enter presses this button too.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  CentreOnScreen(*this);
}

}  // namespace sample
