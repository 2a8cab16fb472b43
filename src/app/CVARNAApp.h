#pragma once

namespace varna {

// The application: one running copy per executable name, the main window for
// the whole run, the About box.
class CVARNAApp {
  public:
    // Runs the tool; returns the process exit code. A second start brings the
    // running copy's window to the front and returns at once.
    int Start(int argc, char** argv);
};

}  // namespace varna
