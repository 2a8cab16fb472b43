#pragma once

#include "widgets/Panel.h"

namespace varna {

// Holds a slot whose panel is not built yet: it keeps the rectangle it is
// given, draws nothing and ignores input, so the main window lays out, routes
// and draws its frame as it will with the real panel.
class EmptyPanel : public Panel {
  public:
    void Draw(Canvas& /*canvas*/, Point /*origin*/) override {}
};

}  // namespace varna
