#pragma once
// The result window's picture: a clipboard with a written sheet and a yellow pencil, 48 x 48 on a
// transparent background.
#include <QImage>

namespace brisel {

QImage ClipboardPicture();

}  // namespace brisel
