// The network engine's receive path under load, and its send pacing, on real sockets between two
// network namespaces this program makes (so it needs root; without root it says so and measures
// nothing). A sender process in namespace B floods ArtDmx (or sACN, to each universe's multicast
// group) for four universes at a fixed rate to the receiver in namespace A; the receiver is first
// the console's engine, then OLA's olad (its Art-Net or E1.31 plugin) on the same namespaces, each
// measured the same way: packets that reached the receiver per CPU-second of the receiving process
// (from /proc), and packets lost on the way. Then the engine sends at SEND_FRQ 25 and the intervals
// between its frames of the first universe are taken from kernel time stamps in namespace B.
//
//   net_receive_bench [seconds per run] [artnet|sacn|both]       (default 4 both)

#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/null_operator.h"
#include "console/core/network/art_net_packets.h"
#include "console/core/network/net_engine.h"
#include "console/core/network/sacn_packets.h"
#include "console/core/network/udp_socket.h"
#include "console/core/output/output_pump.h"
#include "console/core/playback/fade_clock.h"
#include "console/core/playback/periodic_clock.h"
#include "console/core/playback/playback_engine.h"
#include "console/core/show/program_editor.h"
#include "tests/console/core/network/namespaced_transport.h"
#include "tests/console/core/network/ola_daemon.h"

namespace tavir::bench {
namespace {

using testing::NetNamespaces;
using Clock = std::chrono::steady_clock;

constexpr int kSubnet = 9;
constexpr int kFloodUniverses = 4;
constexpr std::uint8_t kFirstUniverse = 1;  // the sender floods universes 1..4; the console takes 1 and 2
constexpr std::array<int, 2> kRates = {10'000, 50'000};
constexpr int kSendInterval = 25;
// A receiver that keeps up has read everything well within this after the last packet.
constexpr auto kDrainAfterFlood = std::chrono::seconds(2);

enum class Protocol { kArtNet, kSacn };

const char* NameOf(Protocol protocol) {
  return protocol == Protocol::kArtNet ? "artnet" : "sacn";
}
std::uint16_t PortOf(Protocol protocol) {
  return protocol == Protocol::kArtNet ? artnet::kPort : sacn::kPort;
}

// The box side of the console, reduced to counting what it is handed.
class CountingDevice final : public DmxDevice {
 public:
  int OpenDevice() override { return 1; }
  void CloseDevice() override {}
  int SetDmxUx(std::uint8_t, const std::uint8_t*) override {
    calls.fetch_add(1, std::memory_order_relaxed);
    return 0;
  }
  int SetDmxUxAll(std::uint8_t, std::uint8_t) override { return 0; }
  std::uint8_t GetUsbStatus() override { return 1; }
  int HardCommand(std::uint8_t*, int, int) override { return 0; }
  std::atomic<std::uint64_t> calls{0};
};

// The thread ids of a process.
std::vector<std::string> ThreadIds(pid_t pid) {
  std::vector<std::string> ids;
  DIR* dir = ::opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
  if (dir == nullptr) return ids;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] != '.') ids.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return ids;
}

// What is measured: every thread of a process, or only the given ones.
struct Receiver {
  pid_t pid = 0;
  std::vector<std::string> threads;
};

// CPU time of the receiver so far, in seconds, from the scheduler's nanosecond accounting
// (/proc/PID/task/TID/schedstat), which is finer than the tick-based /proc/PID/stat.
double CpuSeconds(const Receiver& receiver) {
  double total = 0;
  for (const std::string& tid : receiver.threads.empty() ? ThreadIds(receiver.pid) : receiver.threads) {
    std::ifstream in("/proc/" + std::to_string(receiver.pid) + "/task/" + tid + "/schedstat");
    unsigned long long runNs = 0;
    if (in >> runNs) total += static_cast<double>(runNs) / 1e9;
  }
  return total;
}

// The console parts the network engine links to, with the engine on real sockets in namespace A:
// a USB box connected in output mode, so the engine either receives Art-Net (or sACN) or sends it.
struct EngineInNamespace {
  std::unique_ptr<ShowData> show = std::make_unique<ShowData>();
  ConsoleModes modes;
  InterfaceStatus status;
  NullOperator port;
  ProgramEditor editor{*show, modes, port};
  CountingDevice device;
  OutputPump pump{*show, modes, status, device};
  PeriodicClock timer;
  WakeablePacer fadePacer;
  FadeClock fade{timer, fadePacer};
  PlaybackEngine playback{*show, modes, status, editor, pump, fade, fadePacer, port};
  NetSettings settings;
  testing::NamespacedTransport transport;
  WakeablePacer pacer;
  NetEngine net{settings, NetEngineLinks{*show, modes, status, device, playback}, transport, pacer};

  EngineInNamespace(const NetNamespaces& spaces, bool send, Protocol protocol) : transport(spaces.nameA()) {
    testing::OnNamespaceA(settings, spaces, kSubnet);
    settings.universe = kFirstUniverse;
    settings.sendInterval = kSendInterval;
    const bool artNet = protocol == Protocol::kArtNet;
    settings.sendArtNet = artNet && send;
    settings.receiveArtNet = artNet && !send;
    SacnSettings sacn;
    sacn.send = !artNet && send;
    sacn.receive = !artNet && !send;
    sacn.firstUniverse = kFirstUniverse;
    sacn.secondUniverse = kFirstUniverse + 1;
    net.SetSacnSettings(sacn);
    status.usbConnected = true;
    show->universeCount = 2;
    const std::vector<std::string> before = ThreadIds(::getpid());
    net.Start();
    while (!net.opened()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (const std::string& id : ThreadIds(::getpid())) {
      if (std::find(before.begin(), before.end(), id) == before.end()) thread.threads.push_back(id);
    }
  }
  ~EngineInNamespace() { net.Stop(); }

  // The engine's own thread, the one that receives.
  Receiver thread{::getpid(), {}};
};

// Output of a command.
std::string Capture(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string text;
  std::array<char, 4096> chunk;
  while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) text.append(chunk.data(), n);
  ::pclose(pipe);
  return text;
}

// UDP counters of a namespace (the "Udp:" lines of /proc/net/snmp seen from inside it).
struct UdpCounters {
  long long inDatagrams = 0;
  long long receiveBufferErrors = 0;
};

UdpCounters ReadUdpCounters(const std::string& netns) {
  std::istringstream text(Capture("ip netns exec " + netns + " cat /proc/net/snmp"));
  std::vector<std::string> names, values;
  for (std::string line; std::getline(text, line);) {
    if (line.rfind("Udp: ", 0) != 0) continue;
    (names.empty() ? names : values) = [&] {
      std::vector<std::string> words;
      std::istringstream in(line.substr(5));
      for (std::string w; in >> w;) words.push_back(w);
      return words;
    }();
  }
  UdpCounters counters;
  for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
    if (names[i] == "InDatagrams") counters.inDatagrams = std::stoll(values[i]);
    if (names[i] == "RcvbufErrors") counters.receiveBufferErrors = std::stoll(values[i]);
  }
  return counters;
}

struct FloodResult {
  long long sent = 0;
  // What the receiver asked for: the engine joins the groups of its 2 sACN universes only, so the
  // system never hands it the other half of an sACN flood.
  long long expected = 0;
  long long delivered = 0;
  long long bufferDrops = 0;
  double cpuSeconds = 0;

  long long lost() const { return std::max(0LL, expected - delivered); }
  long long received() const { return expected - lost(); }
  double perCpuSecond() const { return cpuSeconds > 0 ? static_cast<double>(received()) / cpuSeconds : 0; }
};

// Bytes waiting in the sockets of `port` in a namespace (rx_queue in /proc/net/udp).
long long Queued(const std::string& netns, std::uint16_t port) {
  char suffix[8];
  std::snprintf(suffix, sizeof suffix, ":%04X", static_cast<unsigned>(port));
  std::istringstream text(Capture("ip netns exec " + netns + " cat /proc/net/udp"));
  long long queued = 0;
  for (std::string line; std::getline(text, line);) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues;
    if (!(fields >> slot >> local >> remote >> state >> queues)) continue;
    if (local.size() < 5 || local.substr(local.size() - 5) != suffix) continue;
    queued += std::stoll(queues.substr(queues.find(':') + 1), nullptr, 16);
  }
  return queued;
}

void SleepUntil(std::int64_t monotonicNs) {
  const timespec until{static_cast<time_t>(monotonicNs / 1'000'000'000LL),
                       static_cast<long>(monotonicNs % 1'000'000'000LL)};
  ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
}

std::int64_t MonotonicNs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

// Runs the sender in namespace B (this program again, with --flood) while measuring `receiver`
// from the sender's first packet until the receiver has read everything that arrived.
FloodResult Flood(const NetNamespaces& spaces, const std::string& self, const Receiver& receiver, int rate,
                  int seconds, Protocol protocol, int universesTaken = kFloodUniverses) {
  const UdpCounters before = ReadUdpCounters(spaces.nameA());
  // The sender starts at an agreed time on the shared monotonic clock, so starting it is not measured.
  const std::int64_t startNs = MonotonicNs() + 300'000'000LL;
  FILE* sender = ::popen(("ip netns exec " + spaces.nameB() + " " + self + " --flood " +
                          DottedAddress(NetNamespaces::AddressA(kSubnet)) + " " + std::to_string(rate) + " " +
                          std::to_string(seconds) + " " + std::to_string(startNs) + " " + NameOf(protocol))
                             .c_str(),
                         "r");
  if (sender == nullptr) return {};
  SleepUntil(startNs);
  const double cpuBefore = CpuSeconds(receiver);
  std::array<char, 64> output{};
  const std::size_t length = std::fread(output.data(), 1, output.size() - 1, sender);
  ::pclose(sender);
  output[length] = 0;
  const auto until = Clock::now() + kDrainAfterFlood;
  while (Queued(spaces.nameA(), PortOf(protocol)) > 0 && Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  FloodResult result;
  result.cpuSeconds = CpuSeconds(receiver) - cpuBefore;
  const UdpCounters after = ReadUdpCounters(spaces.nameA());
  result.sent = std::atoll(output.data());
  result.expected = result.sent * universesTaken / kFloodUniverses;
  result.delivered = after.inDatagrams - before.inDatagrams;
  result.bufferDrops = after.receiveBufferErrors - before.receiveBufferErrors;
  return result;
}

void PrintFlood(const char* who, int rate, const FloodResult& r, const std::string& extra) {
  std::printf(
      "%-8s %6d pkt/s  sent %8lld  for it %8lld  received %8lld  lost %6lld (socket buffer %lld)  CPU %.3f s "
      " "
      "%8.0f pkt per CPU-second%s\n",
      who, rate, r.sent, r.expected, r.received(), r.lost(), r.bufferDrops, r.cpuSeconds, r.perCpuSecond(),
      extra.c_str());
}

// The flood's packets, one template per universe; each sACN packet gets the next sequence number of
// its universe, so receivers take it as new.
class FloodPackets {
 public:
  // Each run is a source of its own (its CID from `run`), so a run's sequence numbers never look
  // stale to a receiver that still remembers the run before.
  FloodPackets(Protocol protocol, std::int64_t run) : protocol_(protocol) {
    for (int u = 0; u < kFloodUniverses; ++u) {
      const auto index = static_cast<std::size_t>(u);
      UniverseBuffer levels;
      for (std::size_t c = 0; c < levels.size(); ++c) levels[c] = static_cast<std::uint8_t>(c + index);
      const auto universe = static_cast<std::uint8_t>(kFirstUniverse + u);
      if (protocol == Protocol::kArtNet) {
        const auto packet = artnet::BuildArtDmx({0, 0, universe}, levels);
        templates_[index].assign(packet.begin(), packet.end());
      } else {
        sacn::Cid cid;
        cid.bytes.fill(0xF1);
        std::memcpy(cid.bytes.data(), &run, sizeof run);
        const auto packet = sacn::BuildDataPacket({cid, "flood", sacn::kDefaultPriority, false},
                                                  {universe, 0, 0, false, false}, levels);
        templates_[index].assign(packet.begin(), packet.end());
      }
    }
  }
  // The n-th packet of the flood, written into `slot`.
  std::span<std::uint8_t> Fill(long long n, std::vector<std::uint8_t>& slot) {
    const auto index = static_cast<std::size_t>(n % kFloodUniverses);
    slot = templates_[index];
    if (protocol_ == Protocol::kSacn) slot[sacn::offset::kSequence] = sequences_[index]++;
    return slot;
  }
  std::uint32_t Destination(long long n, std::uint32_t unicast) const {
    if (protocol_ == Protocol::kArtNet) return unicast;
    return sacn::MulticastAddress(static_cast<std::uint16_t>(kFirstUniverse + n % kFloodUniverses));
  }

 private:
  Protocol protocol_;
  std::array<std::vector<std::uint8_t>, kFloodUniverses> templates_;
  std::array<std::uint8_t, kFloodUniverses> sequences_{};
};

// The sender: packets for universes 1..4 in turn at `rate` packets per second for `seconds`, paced
// on absolute 1 ms deadlines from `startNs` on the monotonic clock; prints how many left. ArtDmx goes
// to `address`, sACN to each universe's group out of this namespace's adapter.
int RunFlood(const char* address, int rate, int seconds, std::int64_t startNs, Protocol protocol) {
  const auto destination = ParseDottedAddress(address);
  const std::uint32_t local = protocol == Protocol::kSacn ? NetNamespaces::AddressB(kSubnet) : 0;
  auto opened = UdpSocket::Open({local, 0, false, false, 0});
  if (!destination || !opened) return 1;
  const int fd = opened.value()->Descriptor();
  FloodPackets packets(protocol, startNs);
  constexpr std::size_t kBatch = 64;
  std::array<mmsghdr, kBatch> messages{};
  std::array<iovec, kBatch> vectors{};
  std::array<sockaddr_in, kBatch> targets{};
  std::array<std::vector<std::uint8_t>, kBatch> slots;
  long long sent = 0;
  const long long total = static_cast<long long>(rate) * seconds;
  SleepUntil(startNs);
  for (std::int64_t tick = 1; sent < total; ++tick) {
    SleepUntil(startNs + tick * 1'000'000LL);
    const double elapsed = static_cast<double>(MonotonicNs() - startNs) / 1e9;
    long long due = std::min(total, static_cast<long long>(elapsed * rate)) - sent;
    while (due > 0) {
      const auto count = static_cast<std::size_t>(std::min<long long>(due, kBatch));
      for (std::size_t i = 0; i < count; ++i) {
        const long long n = sent + static_cast<long long>(i);
        const auto bytes = packets.Fill(n, slots[i]);
        targets[i] = sockaddr_in{};
        targets[i].sin_family = AF_INET;
        targets[i].sin_addr.s_addr = htonl(packets.Destination(n, *destination));
        targets[i].sin_port = htons(PortOf(protocol));
        vectors[i] = iovec{bytes.data(), bytes.size()};
        messages[i].msg_hdr = msghdr{};
        messages[i].msg_hdr.msg_name = &targets[i];
        messages[i].msg_hdr.msg_namelen = sizeof targets[i];
        messages[i].msg_hdr.msg_iov = &vectors[i];
        messages[i].msg_hdr.msg_iovlen = 1;
      }
      const int went = ::sendmmsg(fd, messages.data(), static_cast<unsigned>(count), 0);
      if (went <= 0) break;
      sent += went;
      due -= went;
    }
  }
  std::printf("%lld\n", sent);
  return 0;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

// Whether a datagram is the engine's frame of its first universe.
bool IsFirstUniverseFrame(std::span<const std::uint8_t> bytes, Protocol protocol) {
  if (protocol == Protocol::kArtNet) {
    const auto dmx = artnet::ParseArtDmx(bytes);
    return dmx && (dmx->subUni & 0x0F) == kFirstUniverse;
  }
  const auto parsed = sacn::ParsePacket(bytes);
  const auto* data = std::get_if<sacn::DataView>(&parsed);
  return data != nullptr && data->universe == kFirstUniverse;
}

// Kernel receive times (ns) in namespace B of the engine's frames of its first universe.
std::vector<long long> CaptureFrames(const NetNamespaces& spaces, int seconds, Protocol protocol) {
  std::vector<long long> times;
  NetNamespaces::RunIn(spaces.nameB(), [&] {
    const std::uint32_t local = protocol == Protocol::kArtNet ? NetNamespaces::AddressB(kSubnet) : 0;
    auto opened = UdpSocket::Open({local, PortOf(protocol), true, false, 1 << 20});
    if (!opened) return;
    if (protocol == Protocol::kSacn)
      opened.value()->JoinGroup(sacn::MulticastAddress(kFirstUniverse), NetNamespaces::AddressB(kSubnet));
    const int fd = opened.value()->Descriptor();
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    std::array<std::uint8_t, 2048> bytes;
    std::array<char, CMSG_SPACE(sizeof(timespec))> control;
    while (Clock::now() < end) {
      pollfd entry{fd, POLLIN, 0};
      if (::poll(&entry, 1, 100) <= 0) continue;
      iovec vector{bytes.data(), bytes.size()};
      msghdr message{};
      message.msg_iov = &vector;
      message.msg_iovlen = 1;
      message.msg_control = control.data();
      message.msg_controllen = control.size();
      const ssize_t got = ::recvmsg(fd, &message, MSG_DONTWAIT);
      if (got <= 0) continue;
      if (!IsFirstUniverseFrame({bytes.data(), static_cast<std::size_t>(got)}, protocol)) continue;
      for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
        timespec stamp{};
        std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
        times.push_back(stamp.tv_sec * 1'000'000'000LL + stamp.tv_nsec);
      }
    }
  });
  return times;
}

// olad on namespace A's address with its four Art-Net (or E1.31) input ports patched to the flooded
// universes; null (and said why) when it cannot run, so the engine's figures still stand.
std::unique_ptr<testing::OlaDaemon> StartOla(const NetNamespaces& spaces, Protocol protocol) {
  const bool artNet = protocol == Protocol::kArtNet;
  auto ola =
      std::make_unique<testing::OlaDaemon>(spaces.nameA(), NetNamespaces::AddressA(kSubnet),
                                           artNet ? testing::OlaPlugin::kArtNet : testing::OlaPlugin::kE131);
  const char* device = artNet ? "ArtNet" : "E1.31";
  std::string devices;
  const auto until = Clock::now() + std::chrono::seconds(20);
  while (!(ola->Client("ola_dev_info", &devices) && devices.find(device) != std::string::npos)) {
    if (!ola->started() || Clock::now() > until) {
      std::fprintf(stderr, "olad (Debian package ola) did not come up; not measured:\n%s\n",
                   ola->Log().c_str());
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (int port = 0; port < kFloodUniverses; ++port) {
    ola->Client("ola_patch -d 1 -p " + std::to_string(port) + " -i -u " +
                std::to_string(kFirstUniverse + port));
  }
  return ola;
}

// The engine's output universe 0 changes every millisecond, so sACN sends at the full pace instead of
// keep-alives.
class ChangingLevels {
 public:
  explicit ChangingLevels(ShowData& show)
      : thread_([this, &show] {
          for (std::uint8_t level = 0; running_.load(); ++level) {
            {
              std::lock_guard lock(show.outputMutex);
              show.outputUniverses()[0].fill(level);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}
  ~ChangingLevels() {
    running_ = false;
    thread_.join();
  }

 private:
  std::atomic<bool> running_{true};
  std::thread thread_;
};

void RunProtocol(const NetNamespaces& spaces, const std::string& self, int seconds, Protocol protocol) {
  const bool artNet = protocol == Protocol::kArtNet;
  std::printf(
      "%s for %d universes from namespace B to A, %d s per run; CPU of the engine's thread and of "
      "olad's process from /proc/PID/task/TID/schedstat\n",
      artNet ? "ArtDmx" : "sACN (multicast)", kFloodUniverses, seconds);
  {
    EngineInNamespace engine(spaces, false, protocol);
    for (const int rate : kRates) {
      const auto acceptedBefore =
          artNet ? engine.net.counters().receivedArtDmxCount.load() : engine.net.SacnCounters().merged;
      const FloodResult r =
          Flood(spaces, self, engine.thread, rate, seconds, protocol, artNet ? kFloodUniverses : 2);
      // The engine publishes its sACN counters four times a second.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      const auto accepted =
          (artNet ? engine.net.counters().receivedArtDmxCount.load() : engine.net.SacnCounters().merged) -
          acceptedBefore;
      PrintFlood("engine", rate, r,
                 std::string(artNet ? "  (ArtDmx" : "  (sACN packets merged") +
                     " accepted for the console's 2 universes: " + std::to_string(accepted) + ")");
    }
  }
  if (const auto ola = StartOla(spaces, protocol)) {
    for (const int rate : kRates)
      PrintFlood("olad", rate, Flood(spaces, self, Receiver{ola->pid(), {}}, rate, seconds, protocol), "");
  }
  {
    EngineInNamespace engine(spaces, true, protocol);
    const ChangingLevels changing(*engine.show);
    const auto times = CaptureFrames(spaces, 2 * seconds, protocol);
    std::vector<double> intervals;
    for (std::size_t i = 1; i < times.size(); ++i)
      intervals.push_back(static_cast<double>(times[i] - times[i - 1]) / 1e6);
    std::printf(
        "send     SEND_FRQ %d ms: %zu intervals  p50 %.3f ms  p99 %.3f ms  min %.3f ms  max %.3f ms\n",
        kSendInterval, intervals.size(), Percentile(intervals, 0.50), Percentile(intervals, 0.99),
        intervals.empty() ? 0.0 : *std::min_element(intervals.begin(), intervals.end()),
        intervals.empty() ? 0.0 : *std::max_element(intervals.begin(), intervals.end()));
  }
}

int Run(const std::string& self, int seconds, const std::string& which) {
  if (::geteuid() != 0) {
    std::printf("net_receive_bench: needs root to make its network namespaces; nothing measured.\n");
    return 0;
  }
  NetNamespaces spaces(kSubnet);
  if (!spaces.error().empty()) {
    std::fprintf(stderr, "network namespaces could not be made: %s\n", spaces.error().c_str());
    return 1;
  }
  if (const std::string routes = spaces.RouteMulticast(kSubnet); !routes.empty()) {
    std::fprintf(stderr, "multicast routes could not be made: %s\n", routes.c_str());
    return 1;
  }
  if (which != "sacn") RunProtocol(spaces, self, seconds, Protocol::kArtNet);
  if (which != "artnet") RunProtocol(spaces, self, seconds, Protocol::kSacn);
  return 0;
}

}  // namespace
}  // namespace tavir::bench

int main(int argc, char** argv) {
  if (argc == 7 && std::strcmp(argv[1], "--flood") == 0) {
    const auto protocol =
        std::strcmp(argv[6], "sacn") == 0 ? tavir::bench::Protocol::kSacn : tavir::bench::Protocol::kArtNet;
    return tavir::bench::RunFlood(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoll(argv[5]),
                                  protocol);
  }
  std::array<char, 4096> self{};
  if (::readlink("/proc/self/exe", self.data(), self.size() - 1) <= 0) return 1;
  const int seconds = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 4;
  return tavir::bench::Run(self.data(), seconds, argc >= 3 ? argv[2] : "both");
}
