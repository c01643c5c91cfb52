/*
 * Offers a QLocalServer at a fixed path, and refuses to start if another console already answers
 * there. Each accepted connection is first checked for the peer's uid. The first complete line
 * then goes to the handler, the reply "ok" or an error is written, and the connection is closed.
 * SendControlWord is the blocking client side: connect, write one line, wait for one reply line.
 */
#include "console/ui/control/control_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>

namespace tavir {
namespace {

constexpr int kReplyWaitMs = 3000;
constexpr qint64 kMaxLine = 64;

// SO_PEERCRED yields the connecting process's uid. If getsockopt fails, the peer is treated as
// another user.
bool PeerIsThisUser(const QLocalSocket& socket) {
  struct ucred credentials {};
  socklen_t size = sizeof credentials;
  if (::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
    return false;
  }
  return credentials.uid == ::getuid();
}

}  // namespace

ControlServer::ControlServer(std::filesystem::path socketPath, Handler handler, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)), handler_(std::move(handler)), server_(new QLocalServer(this)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &ControlServer::OnConnection);
}

ControlServer::~ControlServer() { server_->close(); }

bool ControlServer::Listen(std::string& error) {
  const QString path = QString::fromStdString(socketPath_.string());
  // A socket left by a console that crashed; a live one answers and is kept.
  QLocalSocket probe;
  probe.connectToServer(path);
  // Only a connection made within 200 ms counts as a live console. Otherwise the leftover socket
  // file is removed so listen can bind the path again.
  if (probe.waitForConnected(200)) {
    error = "another console answers on " + socketPath_.string();
    return false;
  }
  QLocalServer::removeServer(path);
  if (!server_->listen(path)) {
    error = server_->errorString().toStdString();
    return false;
  }
  return true;
}

void ControlServer::OnConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    // deleteLater on disconnect frees every socket, refused ones included.
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!PeerIsThisUser(*socket)) {
      socket->write("error: not allowed\n");
      socket->disconnectFromServer();
      continue;
    }
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
      // A line split across reads waits for more data. More than kMaxLine bytes with no newline
      // closes the connection.
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxLine) socket->disconnectFromServer();  // not one of ours
        return;
      }
      // readLine(kMaxLine) takes at most 63 bytes, and trimmed drops the newline before the word
      // reaches the handler.
      const std::string word = socket->readLine(kMaxLine).trimmed().toStdString();
      socket->write(handler_(word) ? "ok\n" : "error: unknown command (play, pause or stop)\n");
      socket->flush();
      socket->disconnectFromServer();
    });
  }
}

std::string SendControlWord(const std::filesystem::path& socketPath, const std::string& word) {
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(socketPath.string()));
  if (!socket.waitForConnected(kReplyWaitMs)) return "error: no console answers on " + socketPath.string();
  // The connect and the reply each get up to kReplyWaitMs (3000 ms) before an error string is
  // returned.
  socket.write((word + "\n").c_str());
  socket.flush();
  if (!socket.waitForReadyRead(kReplyWaitMs)) return "error: the console did not answer";
  return socket.readLine(kMaxLine).trimmed().toStdString();
}

}  // namespace tavir
