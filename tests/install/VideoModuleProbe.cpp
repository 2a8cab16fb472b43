// Loads the preview's module the way the tool does (from this program's own
// folder or the installed module folder relative to it), prints its path
// and starts its player's instance. Exit status 0 when all of that worked.
#include <cstdio>

#include "camera/VideoModule.h"

int main() {
    varna::VideoModule& module = varna::VideoModule::ForProcess();
    std::unique_ptr<varna::VideoEngine> engine = module.CreateEngine();
    if (!engine) return 1;
    std::printf("%s\n", module.Path().c_str());
    // An empty address only creates the instance: nothing is played.
    engine->Play("", 0);
    return engine->HasInstance() ? 0 : 1;
}
