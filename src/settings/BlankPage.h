#pragma once

#include "SettingsPage.h"

namespace varna {

// Stands in for an entry whose page is not built yet: the header opens and
// closes, sends its requests, and nothing is drawn under it.
class BlankPage : public SettingsPage {
  public:
    int Draw(Canvas& /*canvas*/, Point /*origin*/) override { return 0; }
};

}  // namespace varna
