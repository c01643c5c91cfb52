#pragma once

#include <filesystem>
#include <memory>

#include "common/operator_port.h"
#include "common/profile_file.h"
#include "console/core/fixtures/channel_groups.h"
#include "console/core/base/console_events.h"
#include "console/core/base/console_modes.h"
#include "console/core/playback/console_worker.h"
#include "console/core/output/dmx_device.h"
#include "console/core/playback/fade_clock.h"
#include "console/core/faders/fader_bank.h"
#include "console/core/fixtures/fixture_control.h"
#include "console/core/fixtures/fixture_patch.h"
#include "console/core/fixtures/fixture_selection.h"
#include "console/core/base/interface_status.h"
#include "console/core/output/ola/ola_input.h"
#include "console/core/output/ola/ola_output.h"
#include "console/core/output/output_pump.h"
#include "console/core/playback/playback_engine.h"
#include "console/core/playback/periodic_clock.h"
#include "console/core/playback/playback_settings.h"
#include "console/core/show/program_editor.h"
#include "console/core/show/program_files.h"
#include "console/core/show/show_data.h"
#include "console/core/showlist/show_list.h"
#include "console/core/interface/status_poll.h"
#include "console/core/playback/timer_service.h"
#include "console/core/playback/show_list_requests.h"
#include "console/core/recording/dmx_recorder.h"
#include "console/core/recording/player_guard_peers.h"
#include "console/core/recording/rec_play_clock.h"
#include "console/core/recording/recorded_player.h"
#include "console/core/recording/recording_menu_checks.h"
#include "console/core/fixtures/venue_file.h"
#include "console/core/visualiser/visualiser_bridge.h"
#include "console/core/interface/work_mode.h"
#include "console/core/interface/box_services.h"
#include "console/core/network/net_engine.h"
#include "console/core/network/net_settings.h"
#include "console/core/network/net_setup_commands.h"
#include "console/core/network/received_levels.h"
#include "console/core/network/udp_net_transport.h"

namespace tavir {

// What a console run needs from outside: the working folder, the interface driver, the operator's
// dialogs and the clocks. Production passes the real driver and clock thread; tests pass fakes.
struct ConsoleHost {
  std::filesystem::path programFolder;
  DmxDevice& device;
  OperatorPort& port;
  TimerService& timer;
  Pacer& pacer;
  int instanceNumber = 1;
  // The network engine's adapters and sockets; null for the system's adapters and real UDP sockets.
  NetTransport* netTransport = nullptr;
  // The recorder's and the player's clock; null for a clock thread of the console's own.
  TimerService* recPlayTimer = nullptr;
  // How the OLA output reaches olad; empty for OLA's streaming client.
  OlaLinkFactory olaLinks{};
  // How the OLA input reaches olad; empty for OLA's client.
  OlaInputLinkFactory olaInputLinks{};
};

// The console's show and output state for one run, split into its parts and wired together. The
// main window owns one; every part keeps its narrow interface and the window talks to the parts.
class Console {
 public:
  explicit Console(const ConsoleHost& host);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Where core parts report to the window; set before Start.
  void SetEvents(ConsoleEvents* events);

  // Reads the settings, makes the programs folder, starts the worker threads, opens the device and
  // sends the first (dark) output. The first status tick then reopens the last venue and the last
  // program.
  void Start();
  // Closes the device, ends the threads, writes the program folder and the exit scene. Safe to call
  // twice; the destructor calls it.
  void Shutdown();

  const std::filesystem::path& programFolder() const { return programFolder_; }
  int instanceNumber() const { return instanceNumber_; }

  ShowData& show() { return *show_; }
  ConsoleModes& modes() { return modes_; }
  InterfaceStatus& status() { return status_; }
  ProfileFile& settings() { return settings_; }
  ProgramEditor& editor() { return editor_; }
  ProgramFiles& files() { return files_; }
  OutputPump& pump() { return pump_; }
  const OutputRegistry& outputs() const { return outputs_; }
  OlaSettings& olaSettings() { return olaSettings_; }
  OlaOutput& olaOutput() { return olaOutput_; }
  OlaInput& olaInput() { return olaInput_; }
  PlaybackEngine& engine() { return engine_; }
  PlaybackSettings& playbackSettings() { return playbackSettings_; }
  FaderBank& faders() { return faders_; }
  StatusPoll& statusPoll() { return statusPoll_; }
  WorkModeCommands& workMode() { return workMode_; }
  BoxServices& boxServices() { return boxServices_; }
  VisualiserBridge& visualiser() { return visualiser_; }
  FixturePatch& patch() { return patch_; }
  VenueFiles& venues() { return venues_; }
  ChannelGroups& groups() { return groups_; }
  FixtureSelection& selection() { return selection_; }
  FixtureControl& fixtureControl() { return fixtureControl_; }
  ShowList& showList() { return showList_; }
  NetSettings& netSettings() { return netSettings_; }
  NetEngine& netEngine() { return netEngine_; }
  NetSetupCommands& netSetup() { return netSetup_; }
  RecPlayClock& recPlayClock() { return recPlayClock_; }
  DmxRecorder& recorder() { return recorder_; }
  RecordedPlayer& player() { return player_; }
  // What the "录制/播放" menu entries check, as of now (asks the box for its model).
  RecordingMenuState RecordingMenuNow();

 private:
  std::filesystem::path programFolder_;
  int instanceNumber_;
  DmxDevice& device_;
  std::unique_ptr<ShowData> show_;
  ConsoleModes modes_;
  InterfaceStatus status_;
  ProfileFile settings_;
  ProgramEditor editor_;
  ProgramFiles files_;
  // The USB box first: it is the output the console was built around.
  UsbBoxOutput usbOutput_;
  OlaSettings olaSettings_;
  OlaOutput olaOutput_;
  OutputRegistry outputs_;
  OutputPump pump_;
  FadeClock fadeClock_;
  PlaybackEngine engine_;
  PlaybackSettings playbackSettings_;
  FaderBank faders_;
  StatusPoll statusPoll_;
  WorkModeCommands workMode_;
  BoxServices boxServices_;
  VisualiserBridge visualiser_;
  VisualiserFeed visualiserFeed_;
  FixturePatch patch_;
  VenueFiles venues_;
  ChannelGroups groups_;
  FixtureSelection selection_;
  FixtureControl fixtureControl_;
  ShowList showList_;
  ConsoleWorker worker_;
  NetSettings netSettings_;
  UdpNetTransport udpTransport_;
  NetTransport& netTransport_;
  WakeablePacer netPacer_;
  NetEngine netEngine_;
  NetSetupCommands netSetup_;
  ReceivedLevels olaReceived_;
  OlaInput olaInput_;
  std::unique_ptr<PeriodicClock> ownRecPlayTimer_;
  RecPlayClock recPlayClock_;
  DmxRecorder recorder_;
  RecordedPlayer player_;
  PlayerGuardPeers playbackPeers_;
  bool started_ = false;
  ConsoleEvents* events_ = nullptr;

  // The faders show the universe on display again after a fixture or group tool changed it.
  void RefreshFadersAfterTool();
  // Levels of the OLA input, on its thread.
  void TakeOlaInput(std::size_t target, std::span<const std::uint8_t> levels);
};

// "MAX_STEP" from the settings: 1000..3000; anything else (a missing key too) becomes 1000 and is
// written back.
int LoadMaxStep(ProfileFile& settings);

}  // namespace tavir
