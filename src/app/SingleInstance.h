#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QString>
#include <functional>
#include <memory>

namespace varna {

// One running copy per executable file name: a lock file held for the life of
// the process marks the running copy, and a local socket next to it lets a
// later start ask that copy to bring its window to the front.
class SingleInstance {
  public:
    // name: the executable's file name without its extension.
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process is the first copy (the lock is now held).
    bool Acquire();
    // First copy: calls onRaise whenever a later start asks for the window.
    bool Listen(std::function<void()> onRaise);
    // Later copy: asks the running one to raise its window. False when no
    // running copy answers (it is still starting or already closing).
    bool AskRunningCopyToRaise() const;

    // The name of the running executable, as used for the instance.
    static QString ExecutableName();

  private:
    QString lockPath_;
    QString serverPath_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
    std::function<void()> onRaise_;
};

}  // namespace varna
