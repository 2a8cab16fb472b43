#pragma once

#include <QSocketNotifier>
#include <QString>
#include <functional>
#include <memory>

namespace varna {

// One running copy per executable file name, user and scope: a lock on a
// file, held for the life of the process, marks the running copy, and a
// local datagram socket next to it lets a later start ask that copy to bring
// its window to the front. Plain POSIX sockets: Qt's local sockets would load
// its network module and the Kerberos and proxy libraries behind it at every
// start. A scope (VARNA_INSTANCE) sets copies apart that must not meet the
// user's own window: the demo, the benches.
class SingleInstance {
  public:
    // The environment variable naming the scope; unset or empty: none.
    static constexpr const char* kScopeVariable = "VARNA_INSTANCE";

    // name: the executable's file name without its extension. scope: empty
    // for the user's one copy; letters, digits, '.', '_' and '-' are kept,
    // anything else becomes '_'.
    explicit SingleInstance(const QString& name, const QString& scope = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process is the first copy (the lock is now held).
    bool Acquire();
    // First copy: calls onRaise whenever a later start asks for the window.
    bool Listen(std::function<void()> onRaise);
    // Later copy: asks the running one to raise its window. False when no
    // running copy listens (it is still starting or already closing).
    bool AskRunningCopyToRaise() const;

    // The name of the running executable, as used for the instance.
    static QString ExecutableName();
    // The scope the environment gives (kScopeVariable), or empty.
    static QString ScopeFromEnvironment();

  private:
    void ReadRequests();

    QString lockPath_;
    QString serverPath_;
    // Holds the lock while open.
    int lockFd_ = -1;
    int serverFd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> onRaise_;
};

}  // namespace varna
