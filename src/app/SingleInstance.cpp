#include "app/SingleInstance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <string_view>

#include "platform/FileLock.h"

namespace varna {

namespace {

constexpr std::string_view kRaiseRequest = "raise\n";
// Keeps the socket's path within the 108 bytes an address holds.
constexpr qsizetype kMaxScopeChars = 40;

// The temporary directory, shared by every session of the machine; the user
// id in the file names keeps users apart.
QString InstanceDirectory() {
    return QDir::tempPath();
}

// False when the path does not fit a socket address.
bool SocketAddress(const QString& path, sockaddr_un& address) {
    const QByteArray bytes = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (bytes.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
    std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

// The scope as a part of a file name: no '/' or other surprises.
QString FileNamePart(const QString& scope) {
    QString part = scope.left(kMaxScopeChars);
    for (QChar& c : part) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                           c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-');
        if (!plain) c = QLatin1Char('_');
    }
    return part;
}

}  // namespace

SingleInstance::SingleInstance(const QString& name, const QString& scope) {
    QString base = QStringLiteral("%1/%2-%3").arg(InstanceDirectory(), name).arg(getuid());
    if (!scope.isEmpty()) base += QStringLiteral("-scope-") + FileNamePart(scope);
    lockPath_ = base + QStringLiteral(".lock");
    serverPath_ = base + QStringLiteral(".sock");
}

SingleInstance::~SingleInstance() {
    if (lockFd_ >= 0) ::close(lockFd_);
    if (serverFd_ < 0) return;
    notifier_.reset();
    ::close(serverFd_);
    // Only the lock holder listens, so the socket file is ours to remove.
    ::unlink(QFile::encodeName(serverPath_).constData());
}

QString SingleInstance::ExecutableName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString SingleInstance::ScopeFromEnvironment() {
    return qEnvironmentVariable(kScopeVariable);
}

bool SingleInstance::Acquire() {
    // The system drops the lock when the process ends, however it ends: a
    // file left by a crashed copy is simply locked again. Nothing is written
    // to it, so nothing waits for the disk at start.
    if (lockFd_ < 0) {
        lockFd_ =
            TryExclusiveFileLock(QFile::encodeName(lockPath_).toStdString(), LockFileMode::Create);
    }
    return lockFd_ >= 0;
}

bool SingleInstance::Listen(std::function<void()> onRaise) {
    onRaise_ = std::move(onRaise);
    sockaddr_un address{};
    if (serverFd_ >= 0 || !SocketAddress(serverPath_, address)) return false;
    serverFd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (serverFd_ < 0) return false;
    // Holding the lock, any socket file left behind is ours to replace. The
    // file is created with the socket's mode: only this user may send to it.
    ::unlink(address.sun_path);
    if (::fchmod(serverFd_, S_IRUSR | S_IWUSR) != 0 ||
        ::bind(serverFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(serverFd_);
        serverFd_ = -1;
        return false;
    }
    notifier_ = std::make_unique<QSocketNotifier>(serverFd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { ReadRequests(); });
    return true;
}

void SingleInstance::ReadRequests() {
    char request[64];
    bool raise = false;
    for (;;) {
        const ssize_t n = ::recv(serverFd_, request, sizeof request, 0);
        if (n < 0) break;
        // The line end is not required.
        if (std::string_view(request, static_cast<std::size_t>(n)).starts_with("raise"))
            raise = true;
    }
    if (raise && onRaise_) onRaise_();
}

bool SingleInstance::AskRunningCopyToRaise() const {
    sockaddr_un address{};
    if (!SocketAddress(serverPath_, address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A missing file, a socket nobody reads any more and a full queue all
    // fail at once: a later start never waits here.
    const ssize_t sent = ::sendto(fd, kRaiseRequest.data(), kRaiseRequest.size(), MSG_DONTWAIT,
                                  reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::close(fd);
    return sent == static_cast<ssize_t>(kRaiseRequest.size());
}

}  // namespace varna
