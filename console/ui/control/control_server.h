#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <string>

class QLocalServer;

namespace tavir {

// The console's local control socket: other programs of the same user send "play", "pause" or
// "stop" (one word a line) and get "ok" or "error: ..." back. The socket is owner-only, and a
// peer running as another user is refused even if it reaches the socket.
class ControlServer : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<bool(const std::string& word)>;

  ControlServer(std::filesystem::path socketPath, Handler handler, QObject* parent = nullptr);
  ~ControlServer() override;

  // False, with the reason, when the socket cannot be offered (the console runs on without it).
  bool Listen(std::string& error);

 private:
  void OnConnection();

  std::filesystem::path socketPath_;
  Handler handler_;
  QLocalServer* server_;
};

// The client side: sends `word` to the console at `socketPath` and returns its answer, or an error.
std::string SendControlWord(const std::filesystem::path& socketPath, const std::string& word);

}  // namespace tavir
