// The show list's programs: the program buttons, the grid's double click, the engine's calls and the
// program end.

#include "console/core/showlist/show_list.h"
#include "console/core/showlist/show_list_controls.h"

namespace tavir {
namespace {

constexpr const char* kStopRecordedPlayerFirst = "请先停止 播放录制的程序！";

// "播放程序" waits this long after stopping the console's own playback.
constexpr std::uint32_t kStopSettleMs = 10;
// A double click polls the engine this often, this many times at most, until it has left its loop.
constexpr std::uint32_t kEnginePollMs = 2;
constexpr int kEnginePolls = 500;

constexpr ShowListRequests::ProgramControls kProgramPlaying{
    .play = false, .pause = true, .stop = true, .programBox = false};
constexpr ShowListRequests::ProgramControls kProgramPaused{
    .play = true, .pause = false, .stop = true, .programBox = false};
// The console's own playback runs: the show list cannot start, pause or stop a program.
constexpr ShowListRequests::ProgramControls kProgramLocked{
    .play = false, .pause = false, .stop = false, .programBox = false};

}  // namespace

bool ShowList::RecordedPlayerRunning() {
  return recordedPlayerRunning_ && recordedPlayerRunning_();
}

void ShowList::StartProgramRow(int row) {
  show_.playingList.store(&show_.showListSlot(Index(row)));
  engine_.StartShowListPlayback();
  display_.program = kProgramPlaying;
  programState_ = ProgramState::Playing;
  display_.listEditing = false;
  if (hasSong(row)) StartSongOf(row, musicState_ == MusicState::Paused);
  display_.currentRow = row;
  DisplayChanged();
}

void ShowList::PlayProgramCommand() {
  if (RecordedPlayerRunning()) {
    port_.Message(kStopRecordedPlayerFirst, "");
    return;
  }
  const int row = programNumber_.load();
  if (!hasProgram(row)) {
    port_.Message(kNoProgramText, "");
    return;
  }
  if (modes_.IsPlaying()) {
    engine_.Stop();
    pacer_.Wait(kStopSettleMs);
  }
  StartProgramRow(row);
}

void ShowList::PauseProgramCommand() {
  engine_.PauseShowListPlayback();
  display_.program = kProgramPaused;
  programState_ = ProgramState::Paused;
  if (syncMode_.load() == SyncMode::FollowAll &&
      (hasSong(programNumber_.load()) || hasSong(display_.songNumber)))
    PauseMusicCommand();
  DisplayChanged();
}

void ShowList::SetProgramStopped() {
  display_.program = kProgramStopped;
  programState_ = ProgramState::Stopped;
  display_.listEditing = true;
}

void ShowList::StopProgramCommand() {
  SetProgramStopped();
  engine_.Stop();
  if (syncMode_.load() == SyncMode::FollowAll &&
      (hasProgram(programNumber_.load()) || hasSong(display_.songNumber)))
    StopMusicCommand();
  DisplayChanged();
}

void ShowList::SelectProgramNumber(int number) {
  if (!ValidRow(number)) return;
  programNumber_ = number;
  display_.songNumber = number;
  display_.currentRow = number;
  DisplayChanged();
}

void ShowList::SelectSongNumber(int number) {
  if (!ValidRow(number)) return;
  display_.songNumber = number;
  display_.currentRow = number;
  DisplayChanged();
}

void ShowList::SelectRow(int row) {
  if (!ValidRow(row)) return;
  display_.currentRow = row;
  DisplayChanged();
}

void ShowList::DoubleClickRow(int row) {
  if (!doubleClickPlay_ || !ValidRow(row)) return;
  if (!hasProgram(row)) {
    port_.Message(kNoProgramText, "");
    return;
  }
  programNumber_ = row;
  engine_.Stop();
  for (int poll = 0; poll < kEnginePolls && engine_.engineBusy(); ++poll) pacer_.Wait(kEnginePollMs);
  if (RecordedPlayerRunning()) {
    port_.Message(kStopRecordedPlayerFirst, "");
    DisplayChanged();
    return;
  }
  StartProgramRow(row);
}

// --- the engine's calls

void ShowList::ConsolePlayStarted(int musicNumber) {
  // The engine calls before it plays: a paused playback is still paused here.
  const bool resume = modes_.playState.load() == PlayState::Paused;
  Post([this, musicNumber, resume] {
    StartSongOf(musicNumber, resume);
    display_.program = kProgramLocked;
    DisplayChanged();
  });
}

void ShowList::ConsolePlayPaused(int musicNumber) {
  Post([this, musicNumber] {
    if (hasSong(musicNumber) && syncMode_.load() == SyncMode::FollowAll) PauseMusicCommand();
  });
}

void ShowList::PlaybackStopped(int musicNumber) {
  Post([this, musicNumber] {
    if (hasSong(musicNumber) && syncMode_.load() == SyncMode::FollowAll) StopMusicCommand();
    // Whoever stopped it, nothing plays a slot now: the list can be edited again.
    SetProgramStopped();
    DisplayChanged();
  });
}

void ShowList::EndOfProgram() {
  if (programState_.load() != ProgramState::Playing) return;
  const int last = static_cast<int>(kShowListRows);
  const int current = programNumber_.load();
  switch (programPlayMode_.load()) {
    case ProgramPlayMode::LoopOne:
      return;  // the engine plays the same slot again from its first step
    case ProgramPlayMode::PlayOne:
      programState_ = ProgramState::Stopped;
      engine_.Stop();
      Post([this] {
        SetProgramStopped();
        if (syncMode_.load() == SyncMode::FollowAll &&
            (hasProgram(programNumber_.load()) || hasSong(display_.songNumber)))
          StopMusicCommand();
        DisplayChanged();
      });
      return;
    case ProgramPlayMode::Sequential: {
      int next = current + 1;
      while (next <= last && !hasProgram(next)) ++next;
      if (next > last) {
        programNumber_ = 1;
        show_.playingList.store(&show_.showListSlot(0));
        programState_ = ProgramState::Stopped;
        engine_.Stop();
        Post([this] { FinishProgramEnd(1, true); });
        return;
      }
      programNumber_ = next;
      show_.playingList.store(&show_.showListSlot(Index(next)));
      Post([this, next] { FinishProgramEnd(next, false); });
      return;
    }
    case ProgramPlayMode::LoopAll: {
      int next = current + 1;
      while (next <= last && !hasProgram(next)) ++next;
      // Row 1 after the wrap is taken without looking at it; when it is empty the program that
      // just ended plays again and the search goes on from row 1 at its next end.
      if (next > last) next = 1;
      programNumber_ = next;
      if (hasProgram(next)) show_.playingList.store(&show_.showListSlot(Index(next)));
      Post([this, next] {
        display_.currentRow = next;
        if (hasProgram(next)) FinishProgramEnd(next, false);
        DisplayChanged();
      });
      return;
    }
  }
}

void ShowList::FinishProgramEnd(int row, bool stopped) {
  display_.currentRow = row;
  if (stopped) {
    display_.songNumber = row;
    SetProgramStopped();
    if (syncMode_.load() == SyncMode::FollowAll && (hasProgram(row) || hasSong(display_.songNumber)))
      StopMusicCommand();
  } else if (hasSong(row)) {
    StartSongOf(row, musicState_ == MusicState::Paused);
  }
  DisplayChanged();
}

// --- the program controls, set by the recorder and the player

void ShowList::SetProgramControls(const ProgramControls& controls) {
  Post([this, controls] {
    display_.program = controls;
    DisplayChanged();
  });
}

void ShowList::SetProgramState(ProgramState state) {
  programState_ = state;
  Post([this] { DisplayChanged(); });
}

}  // namespace tavir
