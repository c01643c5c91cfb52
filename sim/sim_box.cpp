#include "sim/sim_box.h"

#include <algorithm>
#include <ctime>

namespace tavir::sim {
namespace {

using namespace std::chrono;

// Host-to-box report bytes, as the box reads them.
constexpr std::size_t kReportBytes = 65;
constexpr std::size_t kCommandByte = 1;
constexpr std::size_t kMaskLow = 2;
constexpr std::size_t kMaskHigh = 3;
constexpr std::size_t kPayload = 4;
constexpr std::size_t kOffsetLow = 4;
constexpr std::size_t kOffsetHigh = 5;
constexpr std::size_t kCountLow = 6;
constexpr std::size_t kCountHigh = 7;
constexpr std::size_t kKeyA = 8;
constexpr std::size_t kKeyB = 9;
constexpr std::size_t kMaskCopy = 10;
constexpr std::size_t kLevels = 11;
constexpr std::size_t kMaxSlice = 54;
constexpr std::size_t kUniverse = 512;

// Box-to-host DMX reports carry up to 58 channels.
constexpr std::size_t kInputSlice = 58;
constexpr std::size_t kInputSlicesPerUniverse = (kUniverse + kInputSlice - 1) / kInputSlice;

constexpr std::size_t kCommandHistory = 4096;

constexpr std::uint8_t kSaveTag[] = {'S', 'A', 'V', 'E', 'D', 'M', 'X'};
constexpr std::uint8_t kClockTag[] = {'R', 'T', 'C'};

std::uint8_t Unswap(std::uint8_t b) {
  return static_cast<std::uint8_t>((b >> 4) | (b << 4));
}

std::uint8_t Sum(std::span<const std::uint8_t> bytes) {
  unsigned s = 0;
  for (auto b : bytes) s += b;
  return static_cast<std::uint8_t>(s);
}

bool ComplementPair(std::span<const std::uint8_t> p, std::uint8_t max, std::uint8_t& out) {
  if (static_cast<std::uint8_t>(~p[0]) != p[1] || p[0] > max) return false;
  out = p[0];
  return true;
}

sys_seconds LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  const year_month_day date{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                            day{static_cast<unsigned>(local.tm_mday)}};
  return sys_days{date} + hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec};
}

const sys_seconds kClockResetTime = sys_days{year{2000} / January / 1};

}  // namespace

BoxIdentity DefaultIdentity() {
  return {"TAVIR Lighting", "HALDOR-1024T", "HD1024T-000001", 0x0102};
}

Report MakeBoxReport(std::uint8_t type, std::span<const std::uint8_t> body) {
  Report r{};
  r[kCommandByte] = type;
  std::copy_n(body.begin(), std::min(body.size(), kReportBytes - kPayload), r.begin() + kPayload);
  return r;
}

SimBox::SimBox(BoxIdentity identity, InputPattern pattern, SteadyClock clock)
    : identity_(std::move(identity)), pattern_(pattern), clock_(std::move(clock)) {
  if (!clock_) clock_ = [] { return steady_clock::now(); };
  SetBoxTime(LocalNow());
}

void SimBox::SetFaults(BoxFaults faults) {
  std::lock_guard lock(mutex_);
  faults_ = faults;
}

sys_seconds SimBox::BoxNow() const {
  return timeBase_ + duration_cast<seconds>(clock_() - steadyBase_);
}

void SimBox::SetBoxTime(sys_seconds time) {
  timeBase_ = time;
  steadyBase_ = clock_();
}

ClockTime SimBox::Clock() const {
  std::lock_guard lock(mutex_);
  const auto now = BoxNow();
  const auto today = floor<days>(now);
  const year_month_day date{today};
  const hh_mm_ss time{now - today};
  return {static_cast<int>(date.year()),
          static_cast<unsigned>(date.month()),
          static_cast<unsigned>(date.day()),
          static_cast<unsigned>(time.hours().count()),
          static_cast<unsigned>(time.minutes().count()),
          static_cast<unsigned>(time.seconds().count()),
          weekday{today}.c_encoding()};
}

BoxState SimBox::State() const {
  std::lock_guard lock(mutex_);
  return state_;
}

bool SimBox::InInputMode() const {
  std::lock_guard lock(mutex_);
  return state_.inputMode;
}

std::uint8_t SimBox::ReceivedLevel(std::size_t index) const {
  std::lock_guard lock(mutex_);
  return index < state_.received.size() ? state_.received[index] : 0;
}

std::optional<Report> SimBox::TakeReply() {
  std::lock_guard lock(mutex_);
  if (replies_.empty()) return std::nullopt;
  Report r = replies_.front();
  replies_.pop_front();
  return r;
}

void SimBox::QueueReply(std::uint8_t type, std::span<const std::uint8_t> body) {
  replies_.push_back(MakeBoxReport(type, body));
}

void SimBox::HandleHostReport(std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  if (bytes.size() != kReportBytes || bytes[0] != 0) {
    ++state_.reportsRejected;
    return;
  }
  Report r;
  std::copy(bytes.begin(), bytes.end(), r.begin());
  const auto maskLow = r[kMaskLow];
  const auto maskHigh = r[kMaskHigh];
  const auto mask = static_cast<std::uint16_t>(maskLow | (maskHigh << 8));
  const auto key = static_cast<std::uint8_t>(maskLow ^ maskHigh);
  const auto command = static_cast<std::uint8_t>(r[kCommandByte] ^ key);
  ++state_.reportsTaken;

  if (command == wire::cmd::kDmxUniverse0 || command == wire::cmd::kDmxUniverse1) {
    HandleDmx(command == wire::cmd::kDmxUniverse0 ? 0 : 1, r, mask, key);
    return;
  }
  ++state_.commandCounts[command];
  const auto payload = std::span<const std::uint8_t>(r).subspan(kPayload);
  if (state_.commands.size() >= kCommandHistory) state_.commands.erase(state_.commands.begin());
  state_.commands.push_back({command, mask, std::vector<std::uint8_t>(payload.begin(), payload.end())});
  HandleCommand(command, mask, payload);
}

void SimBox::HandleDmx(int universe, const Report& r, std::uint16_t mask, std::uint8_t key) {
  const auto offset =
      static_cast<std::uint16_t>((Unswap(r[kOffsetLow]) | (Unswap(r[kOffsetHigh]) << 8)) ^ mask);
  const auto count =
      static_cast<std::uint16_t>((r[kCountLow] ^ r[kMaskLow]) | ((r[kCountHigh] ^ r[kMaskHigh]) << 8));
  const bool checksOk = r[kKeyA] == key && r[kKeyB] == key && r[kMaskCopy] == r[kMaskLow];
  if (!checksOk || count == 0 || count > kMaxSlice || offset >= kUniverse || offset + count > kUniverse) {
    ++state_.reportsRejected;
    return;
  }
  std::copy_n(r.begin() + kLevels, count, state_.received.begin() + universe * kUniverse + offset);
  ++state_.slices[static_cast<std::size_t>(universe)];
  ++state_.commandCounts[universe == 0 ? wire::cmd::kDmxUniverse0 : wire::cmd::kDmxUniverse1];
  if (offset + count == kUniverse) ++state_.completedPasses[static_cast<std::size_t>(universe)];
}

void SimBox::HandleCommand(std::uint8_t command, std::uint16_t /*mask*/, std::span<const std::uint8_t> p) {
  auto& w = state_.wireless;
  switch (command) {
    case wire::cmd::kOutputMode:
      state_.inputMode = false;
      break;
    case wire::cmd::kInputMode:
      if (!state_.inputMode) inputStep_ = 0;
      state_.inputMode = true;
      break;
    case wire::cmd::kSaveScene: {
      if (!std::equal(std::begin(kSaveTag), std::end(kSaveTag), p.begin()) || p[11] > 2) break;
      SavedScene scene;
      scene.levels = state_.received;
      scene.fade = static_cast<std::uint16_t>(p[7] | (p[8] << 8));
      scene.hold = static_cast<std::uint16_t>(p[9] | (p[10] << 8));
      scene.mode = p[11];
      state_.scene = scene;
      ++state_.restarts;  // the box restarts into output mode, playing nothing from the host yet
      state_.inputMode = false;
      break;
    }
    case wire::cmd::kWirelessOn:
      w.on = 1;
      break;
    case wire::cmd::kWirelessOff:
      w.on = 0;
      break;
    case wire::cmd::kWirelessWriteAll: {
      if (Sum(p.first(12)) != p[12]) break;
      if (p[0] > 1 || p[2] > 1 || p[3] > 16 || p[4] > 125 || p[5] > 2 || p[6] > 3) break;
      if (std::any_of(p.begin() + 7, p.begin() + 12, [](std::uint8_t b) { return b > 99; })) break;
      w.on = p[0];
      w.channelMode = p[2];
      w.deviceId = p[3];
      w.channel = p[4];
      w.rate = p[5];
      w.power = p[6];
      std::copy_n(p.begin() + 7, 5, w.password.begin());
      break;
    }
    case wire::cmd::kWirelessChannel:
      ComplementPair(p, 125, w.channel);
      break;
    case wire::cmd::kWirelessRate:
      ComplementPair(p, 2, w.rate);
      break;
    case wire::cmd::kWirelessPower:
      ComplementPair(p, 3, w.power);
      break;
    case wire::cmd::kWirelessDeviceId:
      ComplementPair(p, 16, w.deviceId);
      break;
    case wire::cmd::kWirelessPassword:
      if (Sum(p.first(5)) != p[5] ||
          std::any_of(p.begin(), p.begin() + 5, [](std::uint8_t b) { return b > 99; })) {
        break;
      }
      std::copy_n(p.begin(), 5, w.password.begin());
      break;
    case wire::cmd::kWirelessHopping:
      w.channelMode = 0;
      break;
    case wire::cmd::kWirelessManual:
      w.channelMode = 1;
      break;
    case wire::cmd::kWirelessUpdate:
      ++state_.wirelessUpdates;
      break;
    case wire::cmd::kWirelessFactory:
      w = WirelessParams{};
      break;
    case wire::cmd::kWirelessQuery: {
      std::array<std::uint8_t, 15> body{
          w.on,      0,      w.channelMode, w.deviceId,
          w.channel, w.rate, w.power,       static_cast<std::uint8_t>(w.on != 0 ? 1 : 0)};
      std::copy(w.password.begin(), w.password.end(), body.begin() + 8);
      body[13] = static_cast<std::uint8_t>(Sum(std::span(body).first(13)) + (faults_.badWirelessSum ? 1 : 0));
      QueueReply(wire::reply::kWireless, body);
      break;
    }
    case wire::cmd::kClockSet: {
      if (!std::equal(std::begin(kClockTag), std::end(kClockTag), p.begin())) break;
      const year_month_day date{year{2000 + p[3]}, month{p[4]}, day{p[5]}};
      if (!date.ok() || p[6] > 23 || p[7] > 59 || p[8] > 59) break;
      SetBoxTime(sys_days{date} + hours{p[6]} + minutes{p[7]} + seconds{p[8]});
      break;
    }
    case wire::cmd::kClockQuery: {
      const auto now = BoxNow();
      const auto today = floor<days>(now);
      const year_month_day date{today};
      const hh_mm_ss time{now - today};
      const int yearsSince2000 = std::clamp(static_cast<int>(date.year()) - 2000, 0, 255);
      std::array<std::uint8_t, 13> body{};
      if (!faults_.clockWithoutTag) std::copy(std::begin(kClockTag), std::end(kClockTag), body.begin());
      body[3] = static_cast<std::uint8_t>(yearsSince2000);
      body[4] = static_cast<std::uint8_t>(static_cast<unsigned>(date.month()));
      body[5] = static_cast<std::uint8_t>(static_cast<unsigned>(date.day()));
      body[6] = static_cast<std::uint8_t>(weekday{today}.c_encoding());
      body[7] = static_cast<std::uint8_t>(time.hours().count());
      body[8] = static_cast<std::uint8_t>(time.minutes().count());
      body[9] = static_cast<std::uint8_t>(time.seconds().count());
      // One byte holds the correction up to 255; the spare bytes carry the whole value.
      body[10] = static_cast<std::uint8_t>(std::min<unsigned>(state_.clockCorrection, 255));
      body[11] = static_cast<std::uint8_t>(state_.clockCorrection & 0xFF);
      body[12] = static_cast<std::uint8_t>(state_.clockCorrection >> 8);
      QueueReply(wire::reply::kClock, body);
      break;
    }
    case wire::cmd::kClockCorrection: {
      if (!std::equal(std::begin(kClockTag), std::end(kClockTag), p.begin()) || p[3] != 1) break;
      const auto value = static_cast<std::uint16_t>(p[4] | (p[5] << 8));
      if (value <= 300) state_.clockCorrection = value;
      break;
    }
    case wire::cmd::kClockReset:
      if (p[0] != 0x55) break;
      SetBoxTime(kClockResetTime);
      state_.clockCorrection = 0;
      ++state_.clockResets;
      break;
    case wire::cmd::kWatchdogWin8:
    case wire::cmd::kWatchdogOn:
      ++state_.watchdogCommands;
      state_.lastWatchdogCommand = command;
      break;
    case wire::cmd::kA5:
      std::copy_n(p.begin(), state_.a5Payload.size(), state_.a5Payload.begin());
      break;
    case wire::cmd::kA6: {
      // Identification: product name (14 bytes, zero-padded), version, reports taken so far.
      std::array<std::uint8_t, 20> body{};
      std::copy_n(identity_.product.begin(), std::min<std::size_t>(identity_.product.size(), 14),
                  body.begin());
      body[14] = static_cast<std::uint8_t>(identity_.version & 0xFF);
      body[15] = static_cast<std::uint8_t>(identity_.version >> 8);
      const auto taken = static_cast<std::uint32_t>(state_.reportsTaken);
      for (int i = 0; i < 4; ++i)
        body[16 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(taken >> (8 * i));
      QueueReply(wire::reply::kA6, body);
      break;
    }
    default:
      break;  // 0xD2, 0x62, 0x63 and unknown commands are counted only
  }
}

std::optional<Report> SimBox::NextInputReport(bool* frameEnd) {
  std::lock_guard lock(mutex_);
  if (frameEnd != nullptr) *frameEnd = false;
  if (!state_.inputMode) return std::nullopt;
  if (inputStep_ == 0) FillInputFrame(pattern_, state_.inputFramesSent, inputFrame_);

  const std::size_t step = inputStep_;
  inputStep_ = (inputStep_ + 1) % (2 * kInputSlicesPerUniverse + 1);
  if (step == 2 * kInputSlicesPerUniverse) {
    ++state_.inputFramesSent;
    if (frameEnd != nullptr) *frameEnd = true;
    return MakeBoxReport(wire::reply::kInputComplete, {});
  }
  const std::size_t universe = step / kInputSlicesPerUniverse;
  const std::size_t offset = (step % kInputSlicesPerUniverse) * kInputSlice;
  const std::size_t count = std::min(kInputSlice, kUniverse - offset);
  std::array<std::uint8_t, 3 + kInputSlice> body{};
  body[0] = static_cast<std::uint8_t>(offset & 0xFF);
  body[1] = static_cast<std::uint8_t>(offset >> 8);
  body[2] = static_cast<std::uint8_t>(count);
  std::copy_n(inputFrame_.begin() + universe * kUniverse + offset, count, body.begin() + 3);
  // Universe 0 goes out under both of its report types, alternating by frame.
  const std::uint8_t type = universe == 1                       ? wire::reply::kDmxUniverse1
                            : (state_.inputFramesSent % 2 == 0) ? wire::reply::kDmxUniverse0
                                                                : wire::reply::kDmxUniverse0Alt;
  return MakeBoxReport(type, body);
}

}  // namespace tavir::sim
