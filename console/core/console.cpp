/*
 * Builds the console's parts, wires them together and runs their start and stop sequences. The
 * constructor connects parts through references, hooks and peer pointers. Start loads settings,
 * starts the worker, visualiser, network and OLA threads, clears the displayed universe, opens the
 * device and sends the first output. Shutdown stops recording and playing, closes the device, ends
 * the threads and writes the program folder and exit scene. The started_ flag makes each run once
 * per start.
 */
#include "console/core/console.h"

#include "console/core/base/setting_keys.h"
#include "console/core/interface/box_identity_strings.h"

namespace tavir {

// A stored value outside 1000..3000, or a missing key read as 0, is replaced by the default and
// written back; 5000, for example, becomes the default.
int LoadMaxStep(ProfileFile& settings) {
  const int stored = settings.ReadInt(kSetupSection, kMaxStepKey, 0);
  if (stored >= kLowestMaxStep && stored <= kHighestMaxStep) return stored;
  // A settings file that cannot be written only costs the correction in the file.
  (void)settings.WriteString(kSetupSection, kMaxStepKey, std::to_string(kDefaultMaxStep));
  return kDefaultMaxStep;
}

// Members are built in declaration order and each part is given only parts declared before it.
// netTransport_ is the host's transport or the own UDP one. recPlayClock_ is the host's timer or
// ownRecPlayTimer_, which is made only when the host gives none.
Console::Console(const ConsoleHost& host)
    : programFolder_(host.programFolder),
      instanceNumber_(host.instanceNumber),
      device_(host.device),
      show_(std::make_unique<ShowData>()),
      settings_(programFolder_ / kSettingsFileName),
      editor_(*show_, modes_, host.port),
      files_(*show_, editor_, modes_, host.port, settings_, programFolder_),
      usbOutput_(status_, host.device),
      olaOutput_(olaSettings_, host.olaLinks ? host.olaLinks : OlaLinkFactory(MakeOlaStreamingLink)),
      pump_(*show_, modes_, outputs_),
      fadeClock_(host.timer, host.pacer),
      engine_(*show_, modes_, status_, editor_, pump_, fadeClock_, host.pacer, host.port),
      playbackSettings_(engine_, files_, *show_, settings_, host.port),
      faders_(*show_, modes_, status_, pump_, editor_, engine_),
      statusPoll_(status_, *show_, host.device),
      workMode_(status_, modes_, *show_, host.device, engine_, host.port),
      boxServices_(BoxServicesLinks{status_, modes_, host.device, host.port, programFolder_}),
      visualiser_(host.port, settings_, VisualiserLibraryCandidates(host.programFolder)),
      visualiserFeed_(visualiser_, *show_, modes_, pump_, host.instanceNumber),
      patch_(show_->channels, host.port, programFolder_),
      venues_(patch_, host.port, settings_, programFolder_),
      groups_(*show_, modes_, pump_, host.port, programFolder_),
      selection_(patch_),
      fixtureControl_(*show_, modes_, patch_, selection_, pump_, editor_),
      showList_(*show_, modes_, engine_, files_, settings_, host.port, host.pacer, programFolder_),
      worker_(engine_, *show_, modes_, host.device),
      netTransport_(host.netTransport != nullptr ? *host.netTransport : udpTransport_),
      netEngine_(netSettings_, NetEngineLinks{*show_, modes_, status_, host.device, engine_}, netTransport_,
                 netPacer_),
      netSetup_(netSettings_, netEngine_, settings_, host.port),
      olaReceived_(NetEngineLinks{*show_, modes_, status_, host.device, engine_}),
      olaInput_(
          olaSettings_, host.olaInputLinks ? host.olaInputLinks : OlaInputLinkFactory(MakeOlaClientInputLink),
          [this](std::size_t target, std::span<const std::uint8_t> levels) { TakeOlaInput(target, levels); }),
      ownRecPlayTimer_(host.recPlayTimer != nullptr ? nullptr : std::make_unique<PeriodicClock>()),
      recPlayClock_(host.recPlayTimer != nullptr ? *host.recPlayTimer : *ownRecPlayTimer_),
      recorder_(RecorderLinks{*show_, modes_, recPlayClock_, showList_, host.port, programFolder_}),
      player_(PlayerLinks{*show_, modes_, pump_, recPlayClock_, showList_, host.port, settings_, programFolder_,
                          [this] { RefreshFadersAfterTool(); }, nullptr,
                          [this](int universes) { netEngine_.SetPlayerUniverses(universes); }}),
      playbackPeers_(recPlayClock_, showList_) {
  outputs_.Add(usbOutput_);
  outputs_.Add(olaOutput_);
  // The show list follows the engine's Play, Pause and Stop with its music and takes the end of
  // each of its programs; the recorded-program player has its say first.
  engine_.SetPeers(&playbackPeers_);
  // Asked at call time, so the show list sees whether the recorded-program player is active right
  // now.
  showList_.SetRecordedPlayerQuery([this] { return recPlayClock_.PlayerActive(); });
  // Group and fixture tools refresh the core faders and, when events are set, the window's faders.
  groups_.SetFadersChangedHook([this] { RefreshFadersAfterTool(); });
  fixtureControl_.SetFadersChangedHook([this] { RefreshFadersAfterTool(); });
  // Resetting the patch empties the fixture selection; adding fixtures or reading a venue rebuilds
  // it from the patch.
  patch_.SetResetHook([this] { selection_.Clear(); });
  patch_.SetAddedHook([this] { selection_.Rebuild(); });
  venues_.SetVenueReadHook([this] { selection_.Rebuild(); });
  faders_.SetGroupFollow([this](int channel, std::uint8_t level) { fixtureControl_.GroupFollow(channel, level); });
  // The last program opens only if its stored path is an existing regular file, so a moved or
  // deleted program is skipped without a message.
  statusPoll_.SetFirstTickHook([this] {
    // The venue first, so the program opens over labelled faders.
    venues_.ReopenLastVenue();
    const std::filesystem::path last = settings_.ReadString(kSetupSection, kProgramPathKey, "");
    std::error_code error;
    if (!last.empty() && std::filesystem::is_regular_file(last, error)) files_.ReadProgram(last);
  });
}

Console::~Console() { Shutdown(); }

// Reads the flags at call time; the box model is asked of the device only while USB is connected.
RecordingMenuState Console::RecordingMenuNow() {
  RecordingMenuState state;
  state.usbConnected = status_.usbConnected.load();
  state.artNetConnected = status_.artNetConnected.load();
  if (state.usbConnected) state.boxModel = ReadIdentityString(device_, hard_command::kProductString);
  state.inputMode = modes_.inputMode.load();
  state.consolePlay = modes_.playState.load();
  return state;
}

void Console::RefreshFadersAfterTool() {
  faders_.Refresh();
  if (events_) events_->RefreshFaders();
}

void Console::TakeOlaInput(std::size_t target, std::span<const std::uint8_t> levels) {
  // As with received Art-Net: a playing program owns the output.
  if (modes_.IsPlaying()) return;
  olaReceived_.Apply(target, levels);
  olaReceived_.Applied();
}

// Each part that reports to the window gets the same pointer, so a later call replaces it
// everywhere.
void Console::SetEvents(ConsoleEvents* events) {
  events_ = events;
  pump_.SetEvents(events);
  engine_.SetEvents(events);
  playbackSettings_.SetEvents(events);
  statusPoll_.SetEvents(events);
  workMode_.SetEvents(events);
  visualiser_.SetEvents(events);
  worker_.SetEvents(events);
  netEngine_.SetEvents(events);
  olaReceived_.SetEvents(events);
}

// started_ keeps a second call from restarting threads or reopening the device.
void Console::Start() {
  if (started_) return;
  started_ = true;
  // maxStep is set from the settings before the worker thread starts.
  show_->maxStep = LoadMaxStep(settings_);
  std::error_code ignored;  // a folder that cannot be made shows up when a file is saved there
  std::filesystem::create_directories(programFolder_ / kChasesFolder, ignored);
  playbackSettings_.Load();
  worker_.Start();
  visualiserFeed_.Start();
  LoadNetSettings(settings_, netTransport_.Adapters(), netSettings_);
  SacnSettings sacn;
  // When the new CID cannot be stored, this run still sends with it; the next start makes another.
  static_cast<void>(LoadSacnSettings(settings_, sacn));
  netEngine_.SetSacnSettings(sacn);
  netEngine_.Start();
  LoadOlaSettings(settings_, olaSettings_);
  olaOutput_.Start();
  olaInput_.Start();
  {
    std::lock_guard lock(show_->outputMutex);
    // The displayed universe is zeroed under the output mutex and the faders are refreshed to show
    // it before the master goes to full and the first output is sent.
    show_->outputUniverses()[show_->currentUniverse].fill(0);
  }
  faders_.Refresh();
  show_->masterLevel = 255;
  device_.OpenDevice();
  pump_.SendOutput();
}

// started_ is cleared first, so the destructor's call after an explicit Shutdown returns at once.
void Console::Shutdown() {
  if (!started_) return;
  started_ = false;
  // A recording in progress is completed, not cut.
  recorder_.StopButton();
  player_.StopButton();
  device_.CloseDevice();
  // Threads stop only after the device is closed, and the fade clock is killed after them.
  worker_.Stop();
  visualiserFeed_.Stop();
  netEngine_.Stop();
  olaOutput_.Stop();
  olaInput_.Stop();
  fadeClock_.Kill();
  (void)settings_.WriteString(kSetupSection, "PATH", programFolder_.string());
  (void)files_.WriteExitScene();
  visualiser_.Shutdown();
}

}  // namespace tavir
