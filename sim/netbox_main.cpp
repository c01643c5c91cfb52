// tavir-netboxsim: one simulated TAVIR-Net network box on an address of this machine.

#include <cstdio>
#include <string>
#include <string_view>

#include "console/core/network/net_adapter.h"
#include "sim/net_box_server.h"
#include "sim/sim_program.h"

namespace {

constexpr const char* kUsage = R"(Usage: tavir-netboxsim --net ADDRESS [options]

Runs one simulated TAVIR-Net network box. It listens on UDP port 6858 on every local address
(to hear the console's broadcast poll) and on ADDRESS, answers each poll from ADDRESS with the
maker's identity, and keeps the DMX universes the console streams to it. Point the console's
"广播或接收设备IP:" at ADDRESS, or at the broadcast address of the adapter both share.

Options:
  --net ADDRESS       IPv4 address of this machine the box uses (required)
  --dump FILE         append every DMX packet to FILE, one line each: net, SubUni, then the
                      512 levels, all in decimal
  --duration SECONDS  exit after this many seconds (default: run until SIGINT or SIGTERM)
  --help              show this text
)";

int Fail(const std::string& message) {
  return tavir::sim::UsageError("tavir-netboxsim", message);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tavir::sim;
  NetBoxOptions options;
  bool haveAddress = false;
  double duration = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (i + 1 >= argc) return Fail("missing value after " + std::string(arg));
    const std::string value = argv[++i];
    if (arg == "--net") {
      const auto address = tavir::ParseDottedAddress(value);
      if (!address) return Fail("not an IPv4 address: " + value);
      options.address = *address;
      haveAddress = true;
    } else if (arg == "--dump") {
      options.dumpPath = value;
    } else if (arg == "--duration") {
      const auto seconds = ParseDuration(value);
      if (!seconds) return Fail("bad --duration");
      duration = *seconds;
    } else {
      return Fail("unknown option " + std::string(arg));
    }
  }
  if (!haveAddress) return Fail("--net is required");

  const StopSignals signals;

  auto started = NetBoxServer::Start(options);
  if (!started) return Fail(started.error().message);
  NetBoxServer& server = *started.value();
  std::fprintf(stderr, "tavir-netboxsim: box on %s, UDP port 6858\n",
               tavir::DottedAddress(options.address).c_str());

  signals.Wait(duration);
  server.Stop();
  const auto counts = server.box().counts();
  std::fprintf(stderr, "tavir-netboxsim: %llu polls answered, %llu DMX packets, %llu others ignored\n",
               static_cast<unsigned long long>(counts.pollsAnswered),
               static_cast<unsigned long long>(counts.dmxPackets),
               static_cast<unsigned long long>(counts.ignored));
  for (const auto& [address, universe] : server.box().Universes()) {
    std::fprintf(stderr, "  net %u SubUni 0x%02X: %llu packets, last sequence %u, channel 1 = %u\n",
                 address >> 8, address & 0xFF, static_cast<unsigned long long>(universe.packets),
                 universe.lastSequence, universe.levels[0]);
  }
  return 0;
}
