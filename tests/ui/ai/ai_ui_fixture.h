// A kit window on a manual clock with an AI effect registry on the same
// clock, and the diagnostics lines captured.
#pragma once

#include "app/state/signals/ai_effect_registry.h"
#include "tests/support/sync_diag_capture.h"
#include "tests/ui/ui_fixture.h"

namespace dravel::test {

class AiUiTest : public UiTest {
 protected:
  // The SYNCDIAG lines that `action` prints, without their prefix.
  template <typename F>
  QStringList diagnosticsOf(F action) {
    return _diagnostics.linesOf(action);
  }

  SyncDiagCapture _diagnostics;
  AiEffectRegistry registry{clock};
};

}  // namespace dravel::test
