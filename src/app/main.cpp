/*
 * Answers --help, -h and --version straight from the arguments and otherwise hands them all to
 * CVARNAApp, whose Start gives the process its exit code.
 */
#include <cstdio>
#include <cstring>

#include "app/CVARNAApp.h"

namespace {

constexpr const char* kHelpText =
    "Usage: varna [--help | --version]\n"
    "Configuration tool of the VARNA conference-discussion system: keeps the list of\n"
    "rooms (central units on the LAN, UDP port 6000), lays out and controls the\n"
    "microphone units of a room, reads and changes the central unit's parameters,\n"
    "sets up tracking cameras and the gains of loudspeaker zones.\n"
    "\n"
    "The tool keeps its rooms database (demodb.db), the administrator password, its\n"
    "window's place (varna-window.conf) and the backups taken before destructive\n"
    "writes in its working folder. The desktop entry starts it through\n"
    "varna-launcher, which makes that folder $XDG_DATA_HOME/varna, else\n"
    "~/.local/share/varna. varna-ctl works on the same database from the command\n"
    "line.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version\n";

}  // namespace

// The first of these arguments decides and the rest are not looked at: with --version --help only
// the version is printed. Other arguments are passed over here and reach Start.
int main(int argc, char** argv) {
    // Answered before anything opens a display or a file.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelpText, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("varna %s\n", VARNA_VERSION);
            return 0;
        }
    }
    // Built only now, so the answers above need no application object.
    varna::CVARNAApp app;
    return app.Start(argc, argv);
}
