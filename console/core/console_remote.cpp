/*
 * Runs remote actions on the console and publishes what remote clients may read of it.
 * RunRemoteAction turns away transport verbs while the show list plays, and program names that are
 * not listed. It then diverts the operator router to a RemoteActionPort, runs the same command a
 * button would, and checks that the console reached the asked state. ConsoleRemote takes actions
 * from server threads through its mailbox and runs them when the owner calls Drain on the
 * console's thread. After each action it publishes a snapshot under snapshotMutex_, and State and
 * ShowListRows read only that snapshot.
 */
#include "console/core/console_remote.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <system_error>

#include "common/file_io.h"
#include "console/core/base/scroll_codes.h"
#include "console/core/base/setting_keys.h"
#include "console/core/interface/work_mode.h"

namespace tavir {

namespace {

using ShowListState = ShowListRequests::ProgramState;

// These texts become reply.error of a refused reply.
constexpr const char* kShowListHoldsTransport = "the show list is playing: stop it with showlist/stop first";
constexpr const char* kUnknownProgram = "no program of that name in TR-Chases/";
constexpr const char* kNotDone = "the console did not do it";

// While the show list plays, the window's Play, Pause and Stop buttons are off; so are they here.
bool TransportVerb(RemoteVerb verb) {
  // kPlayFromRow counts as transport too, since it starts playback.
  return verb == RemoteVerb::kPlay || verb == RemoteVerb::kPause || verb == RemoteVerb::kStop ||
         verb == RemoteVerb::kPlayFromRow;
}

// The channel's fader brought on display (its universe, its page) and moved as a drag would.
void MoveChannelFader(Console& console, int universe, int channel, int level) {
  // Universe and channel arrive 1-based; universe 1 is index 0 here.
  const auto wantedUniverse = static_cast<std::uint8_t>(universe - 1);
  if (console.show().currentUniverse != wantedUniverse) console.editor().SetCurrentUniverse(wantedUniverse);
  FaderBank& faders = console.faders();
  // firstChannel() is 0-based, so the fader index is relative to the page on display. When the
  // channel falls outside it, the page is (channel - 1) / kFaders, so channel 1 and channel
  // kFaders share page 0 and channel kFaders + 1 is on page 1.
  int fader = channel - 1 - faders.firstChannel();
  if (fader < 0 || fader >= FaderBank::kFaders) {
    faders.SelectPage((channel - 1) / FaderBank::kFaders);
    fader = channel - 1 - faders.firstChannel();
  }
  // The thumb position runs opposite to the level: level 255 puts the thumb at 0 and level 0 at
  // 255.
  faders.MoveFader(fader, ScrollCode::ThumbPosition, 255 - level);
}

std::uint8_t OutputLevel(Console& console, int universe, int channel) {
  // The output universes are read only under the show's output mutex. Both indices are turned from
  // 1-based to 0-based.
  std::lock_guard lock(console.show().outputMutex);
  return console.show()
      .outputUniverses()[static_cast<std::size_t>(universe - 1)][static_cast<std::size_t>(channel - 1)];
}

// Runs the command; false when the console did not get where the action asked.
bool RunCommand(Console& console, const RemoteAction& action, const RemoteActionPort& port) {
  PlaybackEngine& engine = console.engine();
  // Each case runs the command and then reads the console back, so a command that the console
  // quietly ignored still returns false.
  switch (action.verb) {
    case RemoteVerb::kPlay:
      engine.Play();
      return console.modes().IsPlaying();
    case RemoteVerb::kPause:
      // Pausing is refused unless playing; playing from a row is refused unless stopped.
      if (!console.modes().IsPlaying()) return false;
      engine.Pause();
      return console.modes().playState.load() == PlayState::Paused;
    case RemoteVerb::kStop:
      engine.Stop();
      return console.modes().IsStopped();
    case RemoteVerb::kPlayFromRow:
      if (!console.modes().IsStopped()) return false;
      console.editor().SelectWholeRow(action.row);
      engine.PlayFromSelectedRow();
      return console.modes().IsPlaying();
    case RemoteVerb::kOpenProgram: {
      const auto path = console.files().ChasesFolder() / action.program;
      // OpenProgramCommand asks the diverted port for a file, and the port was made with the
      // checked path in RunRemoteAction.
      console.files().OpenProgramCommand();
      // Reopening the open program leaves the path as it was: the dialog shows it got past the refusals.
      return port.openFileAsked() && console.files().programPath() == path;
    }
    case RemoteVerb::kSetMaster:
      // The master takes a fader position, so the level is inverted as for channel faders.
      console.pump().SetMasterFromFader(255 - action.level);
      return console.show().masterLevel.load() == action.level;
    case RemoteVerb::kSetBlackout:
      // Toggles only when the state differs, so asking twice for the same blackout leaves it as
      // asked.
      if (console.pump().blackout() != action.on) console.pump().ToggleBlackout();
      return console.pump().blackout() == action.on;
    case RemoteVerb::kSetChannel:
      // Channel levels are not set while inputMode is on.
      if (console.modes().inputMode.load()) return false;
      MoveChannelFader(console, action.universe, action.channel, action.level);
      return OutputLevel(console, action.universe, action.channel) == action.level;
    case RemoteVerb::kShowListPlay:
      console.showList().SelectProgramNumber(action.row);
      console.showList().PlayProgramCommand();
      return console.showList().programState() == ShowListState::Playing;
    case RemoteVerb::kShowListStop:
      console.showList().StopProgramCommand();
      return console.showList().programState() == ShowListState::Stopped;
  }
  // Any verb not handled above counts as not done.
  return false;
}

// Builds a refused reply with no messages and the given reason.
RemoteReply Refused(std::string why) {
  RemoteReply reply;
  reply.outcome = RemoteOutcome::kRefused;
  reply.error = std::move(why);
  return reply;
}

}  // namespace

RemoteReply RunRemoteAction(Console& console, OperatorRouter& router, const RemoteAction& action) {
  // Both refusals happen before the router is diverted, so nothing runs and no messages are kept.
  if (TransportVerb(action.verb) && console.showList().programState() != ShowListState::Stopped) {
    return Refused(kShowListHoldsTransport);
  }
  std::optional<std::filesystem::path> openFile;
  if (action.verb == RemoteVerb::kOpenProgram) {
    // Only a name that ListRemotePrograms returns is joined to the chases folder.
    const auto names = ListRemotePrograms(console.programFolder());
    if (std::find(names.begin(), names.end(), action.program) == names.end()) return Refused(kUnknownProgram);
    openFile = console.files().ChasesFolder() / action.program;
  }
  // The port is shared because the diversion holds it while RunCommand uses it.
  const auto port = std::make_shared<RemoteActionPort>(action.answer, openFile);
  bool reached = false;
  {
    // The diversion lasts only for this block, so the reply is built after the console speaks to
    // its usual router again.
    OperatorRouter::Diversion diversion(router, port);
    reached = RunCommand(console, action, *port);
  }
  RemoteReply reply;
  reply.messages = port->messages();
  // An unanswered question wins over a failed check, since the client can retry with an answer.
  // When neither holds, the reply keeps its default outcome.
  if (port->unanswered()) {
    reply.outcome = RemoteOutcome::kRefused;
    reply.error = "the console asks a question: send \"answer\": true or false";
  } else if (!reached) {
    reply.outcome = RemoteOutcome::kRefused;
    reply.error = kNotDone;
  }
  return reply;
}

namespace {

// Milliseconds on the monotonic steady clock, which wall-clock changes do not move.
std::uint64_t SteadyMs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

}  // namespace

RemoteState TakeRemoteState(Console& console) {
  RemoteState state;
  // Any play state other than Playing and Paused is reported as stopped.
  switch (console.modes().playState.load()) {
    case PlayState::Playing:
      state.play = RemoteState::Play::kPlaying;
      break;
    case PlayState::Paused:
      state.play = RemoteState::Play::kPaused;
      break;
    default:
      state.play = RemoteState::Play::kStopped;
      break;
  }
  state.program = console.files().programPath().filename().string();
  state.stepCounter = console.engine().StepCounterText();
  state.master = console.show().masterLevel.load();
  state.blackout = console.pump().blackout();
  state.workMode = WorkModeLabel(console.modes().inputMode.load());
  state.boxStatus = console.statusPoll().statusText();
  state.boxConnected = console.statusPoll().iconConnected();
  state.showListPlaying = console.showList().programState() != ShowListState::Stopped;
  const FaderBank& faders = console.faders();
  // The snapshot gives the first channel 1-based; faders.firstChannel() is 0-based.
  state.firstFaderChannel = faders.firstChannel() + 1;
  for (int i = 0; i < kRemoteFaderCount; ++i)
    state.faderLevels[static_cast<std::size_t>(i)] = faders.Level(i);
  return state;
}

// Error codes are used instead of exceptions, so a missing chases folder gives an empty list.
// Entries whose kind cannot be read are skipped.
std::vector<std::string> ListRemotePrograms(const std::filesystem::path& programFolder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(programFolder / kChasesFolder, error)) {
    std::error_code kindError;
    if (!entry.is_regular_file(kindError)) continue;
    // The extension is compared lowercased, so "A.SHW" is listed as well.
    if (LowerCaseExtension(entry.path()) == ".shw") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

ConsoleRemote::ConsoleRemote(Console& console, OperatorRouter& router, std::function<void()> wake)
    : console_(console), router_(router), mailbox_(std::move(wake)) {}

// The action runs on the owner's thread when it drains the mailbox; this returns the reply it
// gives.
RemoteReply ConsoleRemote::Run(const RemoteAction& action) {
  return mailbox_.Post(action);
}

// Returns a copy of the last published snapshot, so it never touches the console.
RemoteState ConsoleRemote::State() const {
  std::lock_guard lock(snapshotMutex_);
  return state_;
}

// Unlike the snapshot readers, this lists the folder on the calling thread each time.
std::vector<std::string> ConsoleRemote::ProgramNames() const {
  return ListRemotePrograms(console_.programFolder());
}

std::vector<std::string> ConsoleRemote::ShowListRows() const {
  std::lock_guard lock(snapshotMutex_);
  return showListRows_;
}

void ConsoleRemote::Drain() {
  // Published before the reply goes out, so a client that reads after its action sees it done.
  mailbox_.Drain([this](const RemoteAction& action) {
    RemoteReply reply = RunRemoteAction(console_, router_, action);
    Publish();
    return reply;
  });
  // Publishes once more after draining, even when no action was posted.
  Publish();
}

void ConsoleRemote::Publish() {
  RemoteState state = TakeRemoteState(console_);
  // A clock set by SetClock replaces the steady clock. The meter is given the play state and the
  // time each time.
  state.timePointMs = playTime_.Update(state.play, nowMs_ ? nowMs_() : SteadyMs());
  std::vector<std::string> rows;
  for (const ShowListRowTexts& row : console_.showList().texts()) rows.push_back(row.programName);
  // The lock covers only the swap, so the console is never read while server threads wait on it.
  std::lock_guard lock(snapshotMutex_);
  state_ = std::move(state);
  showListRows_ = std::move(rows);
}

}  // namespace tavir
