#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/core/network/art_net_receiver.h"
#include "console/core/network/net_engine_links.h"
#include "console/core/network/net_settings.h"
#include "console/core/network/net_transport.h"
#include "console/core/network/sacn_link.h"
#include "console/core/network/sacn_receiver.h"
#include "console/core/network/sacn_settings.h"
#include "console/core/playback/timer_service.h"

namespace tavir {

// The start of both failure messages when the Art-Net socket could not be opened.
inline constexpr char kNetOpenFailedText[] = "初始化网络失败!无法接收Art-Net信号！";
inline constexpr char kNetStartupAdvice[] = "如是USB设备请--》设置--》网络设置--》关闭网络！";
inline constexpr char kNetBoxConnectedText[] = "Art-Net设备已连接！";
// In place of the socket error when the system has no adapter to open the sockets on.
inline constexpr char kNoAdapterText[] =
    "未找到可用的网卡（本机回环和未连接的网卡不列出）！请接好网线或启用网卡后重启软件！";

// The network thread: idles until the network function is switched on, then opens its sockets on
// the chosen adapter once and, on every pass, sends the console's universes as Art-Net, receives
// Art-Net from other software, answers Art-Net polls, or finds and feeds a TAVIR-Net box, as the
// connection and the switches ask. Its sockets come from a transport and its waits from a pacer,
// so tests run it pass by pass on a hand-driven clock.
class NetEngine {
 public:
  NetEngine(NetSettings& settings, NetEngineLinks links, NetTransport& transport, Pacer& pacer);
  ~NetEngine();
  NetEngine(const NetEngine&) = delete;
  NetEngine& operator=(const NetEngine&) = delete;

  void SetEvents(ConsoleEvents* events);
  // Called on the engine's thread with the full message when the Art-Net socket could not be opened.
  void SetOpenFailedHook(std::function<void(const std::string&)> hook) { openFailedHook_ = std::move(hook); }
  // The universe count of the recorded program last opened in the player (0 before any).
  void SetPlayerUniverses(int universes) { playerUniverses_.store(universes); }

  // The engine's millisecond clock (sACN's pace and timeouts); the monotonic clock unless a test
  // drives one by hand. Set it before Start.
  void SetClock(std::function<std::uint64_t()> nowMs) { nowMs_ = std::move(nowMs); }

  void Start();
  // Ends the thread (after the sACN streams' termination packets); safe to call twice.
  void Stop();

  // The thread's steps, one by one: wait for the switch (false when stopping), open the sockets
  // and announce the console to TAVIR-Net boxes, then passes of the main loop.
  bool WaitUntilEnabled();
  void OpenAndAnnounce();
  void Pass();
  // Ends the sACN streams with their termination packets, one send interval apart; the thread's
  // last step.
  void EndSacnStreams();

  // The sACN settings the engine works with from its next pass; callable from any thread.
  void SetSacnSettings(const SacnSettings& settings);
  SacnSettings sacnSettings() const;
  // The sources now sending the console's sACN universes, for the live list; any thread.
  std::vector<SacnSourceInfo> SacnSources() const;
  // What the sACN receiver took and dropped since the receive settings last changed; any thread.
  SacnReceiveCounters SacnCounters() const;
  // Why the sACN port could not be opened (empty when it was, or before the sockets were opened);
  // sACN sending works without it. Any thread.
  std::string SacnOpenError() const;

  NetCounters& counters() { return counters_; }
  bool opened() const { return opened_.load(); }
  // True once the engine runs without one of its sockets; openError says which and why.
  bool openFailed() const { return openFailed_.load(); }
  std::string openError() const;

 private:
  struct Destinations {
    NetEndpoint artNet;
    NetEndpoint tavirNet;
    NetEndpoint artNetBroadcast;
    NetEndpoint tavirNetBroadcast;
  };

  void Run();
  void UsbPass();
  void DiscoveryPass();
  void BoxPass();
  void ReceiveStep();
  // Empties the receive sockets this pass did not read.
  void DiscardUnread();
  void SendPoll();
  void SendArtDmx(bool fromInput, int universes);
  void SendTavirNetDmx(int universes);
  // Copies the first `count` output or input universes under the show's lock.
  void Snapshot(bool fromInput, int count);
  void MarkBoxFound();
  void SacnStep(bool active);
  // The waits of the passes: the pacer's, with sACN steps inside while sACN runs.
  void Wait(std::uint32_t ms);
  bool Stopping() const { return stopping_.load(); }

  NetSettings& settings_;
  NetEngineLinks links_;
  NetTransport& transport_;
  Pacer& pacer_;
  ConsoleEvents* events_ = nullptr;
  std::function<void(const std::string&)> openFailedHook_;
  std::function<std::uint64_t()> nowMs_;
  NetCounters counters_;
  ArtNetReceiver receiver_;
  SacnLink sacn_;
  NetSockets sockets_;
  Destinations to_{};
  std::atomic<int> playerUniverses_{0};
  std::atomic<bool> opened_{false};
  std::atomic<bool> openFailed_{false};
  std::atomic<bool> stopping_{false};
  mutable std::mutex sacnMutex_;
  SacnSettings sacnSettings_;
  // Bumped by every SetSacnSettings, so a pass copies the settings only when they changed.
  std::atomic<std::uint64_t> sacnGeneration_{0};
  std::uint64_t sacnTaken_ = 0;
  mutable std::mutex errorMutex_;
  std::string openError_;
  std::string sacnOpenError_;
  std::uint16_t pollCounter_ = 0;
  std::uint32_t discoveryPasses_ = 0;
  bool readArtNet_ = false;
  bool readTavirNet_ = false;
  std::array<std::uint16_t, kConsoleUniverses> sequence_{};
  std::array<UniverseBuffer, kConsoleUniverses> snapshot_{};
  std::thread thread_;
};

}  // namespace tavir
