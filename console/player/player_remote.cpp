/*
 * Lets remote-control server threads reach the console the player currently runs. Attach swaps in
 * a new ConsoleRemote under currentMutex_ and applies the console's remote settings to the
 * service. Server calls take a shared_ptr copy through Current, so Detach on the player's thread
 * only closes the old remote while calls already holding it finish. A remote's post goes through
 * post_ to run Drain on the player's thread, and Turn republishes the snapshot every 100 ms while
 * a server runs.
 */
#include "console/player/player_remote.h"

namespace tavir {

PlayerRemote::PlayerRemote(std::filesystem::path programFolder, PlayerLog& log,
                           std::function<void(std::function<void()>)> post)
    : programFolder_(std::move(programFolder)),
      log_(log),
      post_(std::move(post)),
      service_(*this, programFolder_) {}

PlayerRemote::~PlayerRemote() {
  Stop();
}

void PlayerRemote::Attach(Console& console, OperatorRouter& router) {
  // Detaching first closes the previous console's remote before the new one is published.
  Detach();
  // The callback only posts; Drain runs later on the player's thread, against whichever remote is
  // current by then.
  auto remote = std::make_shared<ConsoleRemote>(console, router, [this] { post_([this] { Drain(); }); });
  remote->Publish();
  {
    std::lock_guard lock(currentMutex_);
    current_ = std::move(remote);
  }
  const Status applied = service_.Apply(LoadRemoteSettings(console.settings()));
  if (!applied.ok()) log_.Write(LogLevel::Warning, "remote control: " + applied.message());
}

void PlayerRemote::Detach() {
  std::shared_ptr<ConsoleRemote> gone;
  {
    std::lock_guard lock(currentMutex_);
    gone = std::move(current_);
  }
  // Close runs outside the lock, so a server thread calling Current is not held up while waiting
  // servers are released.
  if (gone) gone->Close();
}

void PlayerRemote::Turn(std::uint64_t monotonicMs) {
  // Unsigned difference from a start of 0: calls at 250 and 320 publish once, since 70 < 100, and
  // the next publish comes at 350 or later.
  if (!service_.anyRunning() || monotonicMs - lastPublishMs_ < kPublishPeriodMs) return;
  lastPublishMs_ = monotonicMs;
  if (auto remote = Current()) remote->Publish();
}

void PlayerRemote::Stop() {
  service_.Stop();
  Detach();
}

void PlayerRemote::Drain() {
  if (auto remote = Current()) remote->Drain();
}

std::shared_ptr<ConsoleRemote> PlayerRemote::Current() const {
  std::lock_guard lock(currentMutex_);
  return current_;
}

RemoteReply PlayerRemote::Run(const RemoteAction& action) {
  const auto remote = Current();
  // Between Detach and the next Attach there is no remote, so an action gets a busy reply instead
  // of waiting.
  if (!remote) return BusyReply("the player is reloading or stopping");
  RemoteReply reply = remote->Run(action);
  // Nobody watches the player's screen: what the console said goes to the log as well.
  for (const std::string& message : reply.messages) log_.Write(LogLevel::Notice, "remote action: " + message);
  if (reply.outcome != RemoteOutcome::kDone && !reply.error.empty())
    log_.Write(LogLevel::Info, "remote action not done: " + reply.error);
  return reply;
}

RemoteState PlayerRemote::State() const {
  const auto remote = Current();
  // Gives an empty state when no console is attached, as ShowListRows gives no rows.
  return remote ? remote->State() : RemoteState{};
}

// Read from the player's own folder, not through a console a reload may be replacing.
std::vector<std::string> PlayerRemote::ProgramNames() const {
  return ListRemotePrograms(programFolder_);
}

std::vector<std::string> PlayerRemote::ShowListRows() const {
  const auto remote = Current();
  return remote ? remote->ShowListRows() : std::vector<std::string>{};
}

}  // namespace tavir
