#pragma once

#include <cstdint>

namespace varna {

// How many rooms the process may link. Each room's link holds one socket; the
// rest of the program (window system, fonts, the database, the video module,
// Qt's thread pools and dialogs) must keep descriptors of its own, or the next
// thread, font or save fails, and a Qt thread that cannot get its wake-up pipe
// aborts the process. The window with no room holds about 25 descriptors and
// opens a few dozen more at its peak (a message box, the camera preview); the
// reserve leaves several times that.
class LinkBudget {
  public:
    static constexpr int kReservedDescriptors = 256;
    // Datagram links bind local ports 1234 upward, one each; past the last
    // port every bind would fail with a message of its own. Kept below the
    // port count, as other programs hold some of those ports.
    static constexpr int kMaxRoomLinks = 60000;

    // The budget a limit of open files leaves (the soft limit, the one that
    // counts); an unlimited one is bounded by the ports.
    static int ForOpenFileLimit(std::uint64_t limit);
    // The budget of the process's current soft limit.
    static int ForThisProcess();
    // Raises the soft limit of open files to the hard one (thousands of rooms
    // need more than the usual 1024); false when the limits could not be read
    // or changed.
    static bool RaiseOpenFileLimit();
};

}  // namespace varna
