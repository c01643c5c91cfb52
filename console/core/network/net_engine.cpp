#include "console/core/network/net_engine.h"

#include <algorithm>
#include <chrono>

#include "common/thread_name.h"
#include "console/core/network/tavir_net_packets.h"

namespace tavir {
namespace {

constexpr std::uint32_t kEnableCheckMs = 300;
constexpr std::uint32_t kAnnounceDelayMs = 300;
constexpr std::uint32_t kIdleMs = 100;
constexpr std::uint32_t kNothingToDoMs = 10;
constexpr std::uint32_t kNothingReadMs = 2;
constexpr std::uint32_t kAfterReadMs = 1;
constexpr std::uint32_t kAfterPollMs = 100;
constexpr std::uint32_t kPollEveryPasses = 3;
constexpr int kBoxMinimumUniverses = 2;
constexpr std::uint32_t kLimitedBroadcast = 0xFFFFFFFFu;
// While sACN runs, the engine's longer waits are cut into steps, so its streams keep their own pace
// and its socket is read often whatever the Art-Net side waits for: 1 ms while it sends (the pace's
// resolution), 4 ms while it only receives (a fraction of a DMX frame late, and far fewer wake-ups
// under a flood).
constexpr std::uint32_t kSacnSendStepMs = 1;
constexpr std::uint32_t kSacnReceiveStepMs = 4;

// Sockets that failed to open are replaced by one that drops what it is given and reads nothing,
// so every branch runs the same with or without them.
class ClosedSocket final : public NetSocket {
 public:
  void SendTo(NetEndpoint, std::span<const std::uint8_t>) override {}
  std::size_t Drain(const Handler&) override { return 0; }
};

// 255.255.255.255 would leave by the default route, whatever adapter was chosen.
std::uint32_t OnAdapter(std::uint32_t address, const NetAdapter& adapter) {
  return address == kLimitedBroadcast ? adapter.broadcast : address;
}

}  // namespace

NetEngine::NetEngine(NetSettings& settings, NetEngineLinks links, NetTransport& transport, Pacer& pacer)
    : settings_(settings),
      links_(links),
      transport_(transport),
      pacer_(pacer),
      nowMs_([] {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
      }),
      receiver_(settings, links, counters_),
      sacn_(links) {}

NetEngine::~NetEngine() {
  Stop();
}

void NetEngine::SetEvents(ConsoleEvents* events) {
  events_ = events;
  receiver_.SetEvents(events);
  sacn_.SetEvents(events);
}

void NetEngine::Start() {
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] { Run(); });
}

void NetEngine::Stop() {
  stopping_ = true;
  pacer_.Wake();
  if (thread_.joinable()) thread_.join();
}

std::string NetEngine::openError() const {
  std::lock_guard lock(errorMutex_);
  return openError_;
}

void NetEngine::Run() {
  NameCurrentThread("tavir-net");
  if (!WaitUntilEnabled()) return;
  OpenAndAnnounce();
  while (!Stopping()) Pass();
  EndSacnStreams();
}

bool NetEngine::WaitUntilEnabled() {
  while (!settings_.enabled.load()) {
    if (Stopping()) return false;
    pacer_.Wait(kEnableCheckMs);
  }
  return !Stopping();
}

void NetEngine::OpenAndAnnounce() {
  const NetAdapter adapter = settings_.SelectedAdapter();
  if (adapter.address != 0) {
    sockets_ = transport_.Open(adapter);
  } else {
    sockets_.error = kNoAdapterText;
  }
  for (auto* socket : {&sockets_.sender, &sockets_.artNet, &sockets_.tavirNet, &sockets_.sacn}) {
    if (!*socket) *socket = std::make_unique<ClosedSocket>();
  }
  for (auto* socket : {&sockets_.artNet, &sockets_.tavirNet, &sockets_.sacn}) {
    *socket = std::make_unique<FilteredSocket>(std::move(*socket), sockets_.filter);
  }
  sacn_.Attach(*sockets_.sender, *sockets_.sacn, adapter.address);
  const std::uint32_t destination = OnAdapter(settings_.destination.load(), adapter);
  to_ = Destinations{{destination, artnet::kPort},
                     {destination, tavirnet::kPort},
                     {adapter.broadcast, artnet::kPort},
                     {adapter.broadcast, tavirnet::kPort}};
  {
    std::lock_guard lock(errorMutex_);
    sacnOpenError_ = sockets_.sacnError;
  }
  if (!sockets_.error.empty()) {
    {
      std::lock_guard lock(errorMutex_);
      openError_ = sockets_.error;
    }
    openFailed_ = true;
    if (openFailedHook_) openFailedHook_(kNetOpenFailedText + sockets_.error + kNetStartupAdvice);
  }
  opened_ = true;
  pacer_.Wait(kAnnounceDelayMs);
  if (settings_.enabled.load()) SendPoll();
}

void NetEngine::Pass() {
  readArtNet_ = false;
  readTavirNet_ = false;
  // First, so new settings are taken before the branch's waits.
  SacnStep(settings_.enabled.load());
  if (!settings_.enabled.load()) {
    Wait(kIdleMs);
  } else if (links_.status.usbConnected.load()) {
    UsbPass();
  } else if (!links_.status.artNetConnected.load()) {
    DiscoveryPass();
  } else {
    BoxPass();
  }
  DiscardUnread();
}

void NetEngine::SacnStep(bool active) {
  const std::uint64_t generation = sacnGeneration_.load();
  if (generation != sacnTaken_) {
    sacnTaken_ = generation;
    sacn_.Configure(sacnSettings());
  }
  sacn_.Step(nowMs_(), active, static_cast<std::uint32_t>(settings_.sendInterval.load()));
}

void NetEngine::Wait(std::uint32_t ms) {
  if (!sacn_.Active()) return pacer_.Wait(ms);
  const std::uint64_t end = nowMs_() + ms;
  for (std::uint64_t now = nowMs_(); now < end && !Stopping(); now = nowMs_()) {
    const std::uint32_t most = sacn_.Sending() ? kSacnSendStepMs : kSacnReceiveStepMs;
    const auto step = static_cast<std::uint32_t>(std::min<std::uint64_t>(end - now, most));
    pacer_.Wait(step);
    const bool woken = nowMs_() < now + step;
    SacnStep(settings_.enabled.load());
    // A wake-up ends the wait early, as it would without sACN.
    if (woken) return;
  }
}

void NetEngine::EndSacnStreams() {
  // One termination packet per send interval; the bound only guards against a clock that stands.
  for (int round = 0; round <= kSacnTerminationPackets && sacn_.Sending(); ++round) {
    SacnStep(false);
    if (sacn_.Sending()) pacer_.Wait(static_cast<std::uint32_t>(settings_.sendInterval.load()));
  }
}

void NetEngine::DiscardUnread() {
  // What arrived while this pass did not listen would be minutes old by the time a pass does:
  // polls answered late in one burst, levels long replaced.
  const auto ignore = [](const Datagram&) {};
  if (!readArtNet_) sockets_.artNet->Drain(ignore);
  if (!readTavirNet_) sockets_.tavirNet->Drain(ignore);
}

void NetEngine::UsbPass() {
  const int universes = links_.show.universeCount.load();
  const bool send = settings_.sendArtNet.load();
  if (links_.modes.inputMode.load()) {
    if (!send) return Wait(kNothingToDoMs);
    SendArtDmx(true, universes == 2 ? 2 : 1);
    return Wait(static_cast<std::uint32_t>(settings_.sendInterval.load()));
  }
  if (send) {
    SendArtDmx(false, std::clamp(universes, 0, static_cast<int>(kConsoleUniverses)));
    Wait(static_cast<std::uint32_t>(settings_.sendInterval.load()));
  } else if (settings_.receiveArtNet.load() && !links_.modes.IsPlaying()) {
    ReceiveStep();
  } else {
    Wait(kNothingToDoMs);
  }
}

void NetEngine::DiscoveryPass() {
  if (discoveryPasses_++ % kPollEveryPasses == 0) {
    SendPoll();
    Wait(kAfterPollMs);
  }
  bool found = false;
  readTavirNet_ = true;
  const std::size_t read = sockets_.tavirNet->Drain(
      [&](const Datagram& d) { found = found || tavirnet::IsIdentityReply(d.bytes); });
  if (found) MarkBoxFound();
  if (read == 0) Wait(kNothingReadMs);
  Wait(kAfterReadMs);
}

void NetEngine::BoxPass() {
  if (settings_.receiveArtNet.load()) return ReceiveStep();
  const int player = playerUniverses_.load();
  SendTavirNetDmx(player > kBoxMinimumUniverses ? std::min(player, static_cast<int>(kConsoleUniverses))
                                                : kBoxMinimumUniverses);
  Wait(static_cast<std::uint32_t>(settings_.sendInterval.load()));
}

void NetEngine::ReceiveStep() {
  readArtNet_ = true;
  if (!receiver_.Step(*sockets_.artNet, *sockets_.sender, to_.artNetBroadcast)) Wait(kNothingReadMs);
  Wait(kAfterReadMs);
}

void NetEngine::SendPoll() {
  sockets_.sender->SendTo(to_.tavirNetBroadcast, tavirnet::BuildPoll(pollCounter_++));
}

void NetEngine::Snapshot(bool fromInput, int count) {
  std::lock_guard lock(links_.show.outputMutex);
  const UniverseBank& bank = fromInput ? links_.show.inputUniverses() : links_.show.outputUniverses();
  std::copy_n(bank.begin(), count, snapshot_.begin());
}

void NetEngine::SendArtDmx(bool fromInput, int universes) {
  Snapshot(fromInput, universes);
  for (int u = 0; u < universes; ++u) {
    const artnet::PortAddress address{settings_.net.load(), settings_.subNet.load(),
                                      static_cast<std::uint8_t>(settings_.universe.load() + u)};
    sockets_.sender->SendTo(to_.artNet, artnet::BuildArtDmx(address, snapshot_[static_cast<std::size_t>(u)]));
  }
}

void NetEngine::SendTavirNetDmx(int universes) {
  Snapshot(false, universes);
  for (int u = 0; u < universes; ++u) {
    const auto index = static_cast<std::size_t>(u);
    const artnet::PortAddress address{settings_.net.load(), settings_.subNet.load(),
                                      static_cast<std::uint8_t>(settings_.universe.load() + u)};
    sockets_.sender->SendTo(to_.tavirNet, tavirnet::BuildDmx(sequence_[index]++, address.SubUni(),
                                                             address.net, snapshot_[index]));
  }
}

void NetEngine::MarkBoxFound() {
  links_.status.artNetConnected = true;
  links_.status.knownModel = true;
  if (events_) {
    events_->StatusTextChanged(kNetBoxConnectedText);
    events_->ConnectionIconChanged(true);
  }
}

void NetEngine::SetSacnSettings(const SacnSettings& settings) {
  {
    std::lock_guard lock(sacnMutex_);
    sacnSettings_ = settings;
  }
  sacnGeneration_.fetch_add(1);
}

SacnSettings NetEngine::sacnSettings() const {
  std::lock_guard lock(sacnMutex_);
  return sacnSettings_;
}

std::vector<SacnSourceInfo> NetEngine::SacnSources() const {
  return sacn_.Sources();
}

SacnReceiveCounters NetEngine::SacnCounters() const {
  return sacn_.Counters();
}

std::string NetEngine::SacnOpenError() const {
  std::lock_guard lock(errorMutex_);
  return sacnOpenError_;
}

}  // namespace tavir
