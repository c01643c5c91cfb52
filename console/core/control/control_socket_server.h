#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace tavir {

// The local control socket without Qt: one line in ("play", "pause", "stop"), one line back ("ok"
// or an error), then the connection ends; only the same user may talk to it. The owner polls fd()
// and calls Serve on its own thread when it is readable, so the handler runs there.
class ControlSocketServer {
 public:
  using Handler = std::function<bool(const std::string& word)>;

  ControlSocketServer(std::filesystem::path socketPath, Handler handler);
  ~ControlSocketServer();
  ControlSocketServer(const ControlSocketServer&) = delete;
  ControlSocketServer& operator=(const ControlSocketServer&) = delete;

  // False with the reason when another console answers on the path or the socket cannot be made.
  bool Listen(std::string& error);
  int fd() const { return listener_; }
  // Answers the connections waiting now.
  void Serve();

 private:
  void Answer(int client);

  std::filesystem::path socketPath_;
  Handler handler_;
  int listener_ = -1;
};

}  // namespace tavir
