#pragma once
// No exception crosses a COM call: what could throw runs inside Guarded.
#include <new>

#include "platform/com/Types.h"

namespace com {

// Runs `body`, which returns a status; E_OUTOFMEMORY when it throws bad_alloc, E_FAIL for any
// other exception.
template <typename Body>
HRESULT Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace com
