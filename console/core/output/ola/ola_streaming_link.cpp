#include <ola/DmxBuffer.h>
#include <ola/client/StreamingClient.h>

#include "console/core/output/ola/ola_link.h"

namespace tavir {
namespace {

class StreamingLink final : public OlaLink {
 public:
  explicit StreamingLink(std::uint16_t port) : client_(Options(port)) {}

  bool Connect() override { return client_.Setup(); }
  bool Send(unsigned universe, const UniverseBuffer& levels) override {
    buffer_.Set(levels.data(), static_cast<unsigned>(levels.size()));
    return client_.SendDmx(universe, buffer_);
  }

 private:
  static ola::client::StreamingClient::Options Options(std::uint16_t port) {
    ola::client::StreamingClient::Options options;
    options.auto_start = false;  // an olad the operator did not start would surprise
    options.server_port = port;
    return options;
  }

  ola::client::StreamingClient client_;
  ola::DmxBuffer buffer_;
};

}  // namespace

std::unique_ptr<OlaLink> MakeOlaStreamingLink(std::uint16_t port) {
  return std::make_unique<StreamingLink>(port);
}

}  // namespace tavir
