// Single instance: a lock in the user's runtime folder decides who is first; the
// first instance listens on a local socket beside it, and a later start connects
// and asks it to activate.
#include "platform/instance/instance.h"

#include "platform/instance/instance_lock_posix.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QThread>

namespace plat {

struct TSingleInstance::Impl {
    posix::TRuntimeLock lock;
    std::unique_ptr<QLocalServer> server;
    std::string problem;
};

TSingleInstance::TSingleInstance() : impl_(std::make_unique<Impl>()) {}

TSingleInstance::~TSingleInstance() = default;

const std::string& TSingleInstance::Problem() const
{
    return impl_->problem;
}

TSingleInstance::Start TSingleInstance::Acquire(std::function<void()> onActivate)
{
    std::string runtime;
    if (!posix::RuntimeFolder(runtime, impl_->problem)) return Start::Refused;
    const QString folder = QString::fromStdString(runtime);
    const QString socketPath = folder + QStringLiteral("/instance.socket");
    if (impl_->lock.TryLock((folder + QStringLiteral("/instance.lock")).toStdString())) {
        // A socket left behind by an instance that died is ours to replace.
        QLocalServer::removeServer(socketPath);
        impl_->server = std::make_unique<QLocalServer>();
        impl_->server->setSocketOptions(QLocalServer::UserAccessOption);
        QLocalServer* server = impl_->server.get();
        QObject::connect(server, &QLocalServer::newConnection, server, [server, onActivate] {
            while (QLocalSocket* peer = server->nextPendingConnection()) {
                QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
                QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, server, onActivate] {
                    if (!peer->readAll().contains("activate") || !onActivate) return;
                    // Not from inside the socket's signal: the activation may run a
                    // modal loop, during which this socket goes away.
                    QMetaObject::invokeMethod(server, onActivate, Qt::QueuedConnection);
                });
            }
        });
        server->listen(socketPath);
        return Start::First;
    }
    // The first instance may still be starting: give it a moment to listen.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(250)) {
            socket.write("activate\n");
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return Start::AnotherRuns;
        }
        QThread::msleep(100);
    }
    return Start::AnotherRuns;
}

} // namespace plat
