/*
 * Shows a progress window and moves it on by pass number. The constructor already shows and paints
 * the window, so creating the object is enough to make it visible.
 */
#include "library/ui/frmWait.h"

#include <QLabel>
#include <array>

#include "library/ui/FormStyle.h"
#include "library/ui/SilverProgress.h"
#include "library/ui/modVis.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/PropertyBag.h"
#include "platform/ui/Surface.h"

namespace brisel {
namespace {

const std::array<QString, 4> kStatus = {
    QStringLiteral("Генерация исходного кода..."),
    QStringLiteral("Генерация виртуального смещения..."),
    QStringLiteral("Замена символов с соответствующими смещениями..."),
    QStringLiteral("Ассемблирование и запись кода в файл..."),
};

}  // namespace

frmWait::frmWait() : surface_(new platform::ui::Surface(this)) {
  MakeToolWindow(*this, QStringLiteral("frmWait"), QStringLiteral("Компиляция..."), 337, 60);

  pg_ = new SilverProgress(this);
  pg_->setObjectName(QStringLiteral("pg"));
  // An empty bag gives the bar its defaults, Value 0 and Max 100, in place of the zeros it is
  // constructed with.
  pg_->ReadProperties(platform::ui::PropertyBag());
  pg_->setGeometry(7, 10, 323, 21);

  labStatus_ = MakeLabel(*this, QStringLiteral("labStatus"), 6, 36, 325, 25,
                         platform::ui::kSystemButtonText, Qt::AlignLeft);
  CentreOnScreen(*this);

  show();
  PaintWindowGradient(*surface_);
  surface_->Refresh();
}

void frmWait::Update(int pass) {
  // SetMax doesn't redraw, so it precedes SetValue; with Max 4, pass 4 fills about 4/5 of the
  // width.
  pg_->SetMax(4);
  if (pass >= 1 && pass <= 4) {
    pg_->SetValue(pass);
    labStatus_->setText(kStatus[static_cast<std::size_t>(pass - 1)]);
  } else if (pass == 5) {
    labStatus_->clear();
    close();
  }
  // Handles queued events, so the change can show while the compile goes on.
  platform::ui::RunPendingMessages();
}

}  // namespace brisel
