#include "console/player/player_service.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "console/core/timers/timer_editor.h"

namespace tavir {
namespace {

constexpr auto kDarkSettle = std::chrono::milliseconds(100);
constexpr auto kReopenWait = std::chrono::milliseconds(1500);
constexpr auto kReopenPoll = std::chrono::milliseconds(50);

}  // namespace

PlayerService::PlayerService(const PlayerHost& host, PlayRequest request)
    : host_(host),
      request_(std::move(request)),
      port_(host.log),
      commands_(host.wakeLoop),
      remote_(host.folder, host.log, [this](CommandQueue::Work work) { commands_.Post(std::move(work)); }),
      runner_(schedule_, host.clock, *this, host.log) {
  followSchedule_ = !request_.file.has_value();
}

PlayerService::~PlayerService() {
  Stop();
}

void PlayerService::DropConsole() {
  remote_.Detach();
  ++generation_;
  session_.reset();
  // The song player outlives the console: it must forget the show list first.
  if (console_) console_->showList().SetSongPlayer(nullptr);
  console_.reset();
}

void PlayerService::BuildConsole() {
  DropConsole();
  console_ = std::make_unique<Console>(ConsoleHost{host_.folder, host_.device, router_, host_.timer,
                                                   host_.pacer, host_.instanceNumber, host_.netTransport,
                                                   host_.recPlayTimer, host_.olaLinks});
  // The show list's calls from other threads run on the player's thread, as on the dialog's; work
  // queued for a console that a reload has replaced since is dropped with it.
  console_->showList().SetDispatcher([this, generation = generation_](std::function<void()> work) {
    if (std::this_thread::get_id() == ownThread_) {
      work();
      return;
    }
    commands_.Post([this, generation, work = std::move(work)] {
      if (generation == generation_) work();
    });
  });
  // The player decides what plays: the first status tick reopens the venue, not the last program.
  console_->statusPoll().SetFirstTickHook([this] { console_->venues().ReopenLastVenue(); });
  if (host_.songs != nullptr) console_->showList().SetSongPlayer(host_.songs);
  console_->Start();
  openedAt_ = std::chrono::steady_clock::now();
  console_->showList().Start();
  console_->statusPoll().Tick(false);
  if (console_->status().usbConnected.load()) boxSeen_ = true;
  session_ = std::make_unique<PlayerSession>(*console_, port_, host_.log, [this] {
    // At the next turn: the restart replaces the session that runs the entry.
    commands_.Post([this] { Reload(); });
  });
  // The new console's settings say which servers run, on which ports.
  remote_.Attach(*console_, router_);
}

void PlayerService::LoadSchedule() {
  schedule_ = TimerSchedule{};
  if (!followSchedule_) return;
  const auto folder = host_.folder / kTimerFolderName;
  schedule_.Load(folder, host_.log);
  if (schedule_.empty()) host_.log.Write(LogLevel::Warning, "no timer entries in " + folder.string());
}

void PlayerService::PlayRequested() {
  if (request_.file) {
    played_ = session_->PlayFile(*request_.file, request_.loop);
  } else {
    runner_.RestartFromNow();
  }
}

void PlayerService::Start() {
  if (started_) return;
  started_ = true;
  ownThread_ = std::this_thread::get_id();
  BuildConsole();
  LoadSchedule();
  if (followSchedule_) {
    runner_.Start();
  } else {
    PlayRequested();
  }
  lastStatusMs_ = host_.clock.MonotonicMs();
}

void PlayerService::Reload() {
  if (!started_ || stopped_) return;
  host_.log.Write(LogLevel::Notice, "reading the settings and schedules again");
  session_->StopAll();
  remote_.Detach();
  console_->Shutdown();
  BuildConsole();
  LoadSchedule();
  PlayRequested();
}

void PlayerService::Turn() {
  if (!started_ || stopped_) return;
  commands_.Drain();
  if (followSchedule_) runner_.Turn();
  session_->Turn();
  const LocalMoment now = host_.clock.Now();
  console_->showList().Tick(ClockTime{now.second / 3600, now.second / 60 % 60, now.second % 60});
  const std::uint64_t monotonic = host_.clock.MonotonicMs();
  if (monotonic - lastStatusMs_ >= kStatusPeriodMs) {
    lastStatusMs_ = monotonic;
    console_->statusPoll().Tick(false);
    if (console_->status().usbConnected.load()) boxSeen_ = true;
  }
  remote_.Turn(monotonic);
}

void PlayerService::Stop() {
  if (!started_ || stopped_) return;
  stopped_ = true;
  // No remote action may start while the outputs go dark.
  remote_.Stop();
  // The box's state as of now, so that a box found since the last status tick gets the dark frame;
  // a box this run has seen may still be opening again (just after a reload): it gets a moment.
  console_->statusPoll().Tick(false);
  const auto reopenLimit = std::chrono::steady_clock::now() + kReopenWait;
  while (boxSeen_ && !console_->status().usbConnected.load() &&
         std::chrono::steady_clock::now() < reopenLimit) {
    std::this_thread::sleep_for(kReopenPoll);
    console_->statusPoll().Tick(false);
  }
  session_->RunCommand(static_cast<std::uint8_t>(TimerCode::kBlackout), 0, true);
  // The driver streams the universes on its own thread, after settling a box it has just opened:
  // give it the time to send the dark frame before the box is closed, or the box keeps showing the
  // last look.
  if (console_->status().usbConnected.load()) {
    std::this_thread::sleep_until(
        std::max(std::chrono::steady_clock::now() + kDarkSettle, openedAt_ + host_.boxOpenSettle));
  }
  console_->Shutdown();
  host_.log.Write(LogLevel::Notice, "stopped; outputs dark");
}

bool PlayerService::Finished() const {
  return request_.file && !request_.loop && (!played_ || (!session_->Playing() && !session_->Paused()));
}

void PlayerService::RunEntry(const ScheduledEntry& entry, std::int64_t lateSeconds) {
  session_->RunEntry(entry, lateSeconds);
}

}  // namespace tavir
