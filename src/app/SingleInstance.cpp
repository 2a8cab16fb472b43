#include "app/SingleInstance.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

namespace varna {

namespace {

constexpr int kConnectTimeoutMs = 2000;
constexpr int kWriteTimeoutMs = 2000;
constexpr char kRaiseRequest[] = "raise\n";

// The temporary directory, shared by every session of the machine; the user
// id in the file names keeps users apart.
QString InstanceDirectory() {
    return QDir::tempPath();
}

}  // namespace

SingleInstance::SingleInstance(const QString& name) {
    const QString base = QStringLiteral("%1/%2-%3").arg(InstanceDirectory(), name).arg(getuid());
    lockPath_ = base + QStringLiteral(".lock");
    serverPath_ = base + QStringLiteral(".sock");
}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
}

QString SingleInstance::ExecutableName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

bool SingleInstance::Acquire() {
    lock_ = std::make_unique<QLockFile>(lockPath_);
    // A lock left by a crashed copy is stale (its process is gone) and is taken over.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) return true;
    lock_.reset();
    return false;
}

bool SingleInstance::Listen(std::function<void()> onRaise) {
    onRaise_ = std::move(onRaise);
    // Holding the lock, any socket file left behind is ours to replace.
    QLocalServer::removeServer(serverPath_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(server_.get(), &QLocalServer::newConnection, [this] {
        while (QLocalSocket* client = server_->nextPendingConnection()) {
            QObject::connect(client, &QLocalSocket::readyRead, client, [this, client] {
                if (client->readAll().startsWith("raise") && onRaise_) onRaise_();
                client->disconnectFromServer();
            });
            QObject::connect(client, &QLocalSocket::disconnected, client,
                             &QLocalSocket::deleteLater);
        }
    });
    return server_->listen(serverPath_);
}

bool SingleInstance::AskRunningCopyToRaise() const {
    QLocalSocket socket;
    socket.connectToServer(serverPath_);
    if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
    socket.write(kRaiseRequest);
    const bool sent = socket.waitForBytesWritten(kWriteTimeoutMs);
    socket.disconnectFromServer();
    return sent;
}

}  // namespace varna
