/*
 * Maps a colour lookup that fails to -1 instead of an optional.
 */
#include "library/ui/modGeneral.h"

#include "platform/ui/Colors.h"

namespace brisel {

std::int32_t TranslateColor(std::int32_t colour) {
  return platform::ui::TranslateSystemColor(colour).value_or(-1);
}

}  // namespace brisel
