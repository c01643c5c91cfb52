#include <ola/Callback.h>
#include <ola/DmxBuffer.h>
#include <ola/client/OlaClient.h>
#include <ola/io/SelectServer.h>
#include <ola/network/IPV4Address.h>
#include <ola/network/SocketAddress.h>
#include <ola/network/TCPSocket.h>

#include <chrono>

#include "console/core/output/ola/ola_input_link.h"

namespace tavir {
namespace {

// olad answers a registration at once; a daemon that does not within this is taken as absent.
constexpr auto kRegisterTimeout = std::chrono::milliseconds(1000);
constexpr int kRegisterStepUs = 100 * 1000;

// OLA's client over a TCP socket of our own, as OLA's client wrapper does it, but on the port the
// settings name. Frames and the end of the connection come in while the select server runs.
class ClientInputLink final : public OlaInputLink {
 public:
  explicit ClientInputLink(std::uint16_t port) : port_(port) {}
  ~ClientInputLink() override {
    if (socket_) server_.RemoveReadDescriptor(socket_.get());
    client_.reset();
    // OLA's client neither runs nor frees a close handler that is still pending when it goes.
    delete closeHandler_;
  }

  bool Connect(unsigned universe) override {
    socket_.reset(ola::network::TCPSocket::Connect(
        ola::network::IPV4SocketAddress(ola::network::IPV4Address::Loopback(), port_)));
    if (!socket_) return false;
    socket_->SetNoDelay();
    client_ = std::make_unique<ola::client::OlaClient>(socket_.get());
    if (!server_.AddReadDescriptor(socket_.get()) || !client_->Setup()) return false;
    closeHandler_ = new CloseHandler(*this);
    client_->SetCloseHandler(closeHandler_);
    client_->SetDMXCallback(ola::NewCallback(this, &ClientInputLink::Frame));
    client_->RegisterUniverse(universe, ola::client::REGISTER,
                              ola::NewSingleCallback(this, &ClientInputLink::Registered));
    const auto deadline = std::chrono::steady_clock::now() + kRegisterTimeout;
    while (answer_ == Answer::kWaiting && !closed_ && std::chrono::steady_clock::now() < deadline)
      server_.RunOnce(ola::TimeInterval(0, kRegisterStepUs));
    return answer_ == Answer::kRegistered && !closed_;
  }

  bool Receive(std::uint32_t waitMs, const FrameHandler& onFrame) override {
    onFrame_ = &onFrame;
    server_.RunOnce(ola::TimeInterval(static_cast<std::int64_t>(waitMs) * 1000));
    onFrame_ = nullptr;
    return !closed_;
  }

 private:
  enum class Answer { kWaiting, kRegistered, kRefused };

  // Tells the link when olad closed the connection, and when it is gone, however it went: run
  // (which deletes it) or deleted by the client.
  class CloseHandler final : public ola::SingleUseCallback0<void> {
   public:
    explicit CloseHandler(ClientInputLink& link) : link_(link) {}
    ~CloseHandler() override { link_.closeHandler_ = nullptr; }

   private:
    void DoRun() override { link_.closed_ = true; }
    ClientInputLink& link_;
  };

  void Registered(const ola::client::Result& result) {
    answer_ = result.Success() ? Answer::kRegistered : Answer::kRefused;
  }
  void Frame(const ola::client::DMXMetadata&, const ola::DmxBuffer& levels) {
    if (onFrame_ != nullptr) (*onFrame_)(std::span(levels.GetRaw(), levels.Size()));
  }

  std::uint16_t port_;
  // Declared before the client and the server's descriptor use of it, so it outlives both.
  std::unique_ptr<ola::network::TCPSocket> socket_;
  ola::io::SelectServer server_;
  std::unique_ptr<ola::client::OlaClient> client_;
  const FrameHandler* onFrame_ = nullptr;
  CloseHandler* closeHandler_ = nullptr;  // while pending
  Answer answer_ = Answer::kWaiting;
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<OlaInputLink> MakeOlaClientInputLink(std::uint16_t port) {
  return std::make_unique<ClientInputLink>(port);
}

}  // namespace tavir
