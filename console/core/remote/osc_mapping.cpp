/*
 * Turns decoded OSC messages into requests for the server and turns console state and replies back
 * into OSC messages. MapOscMessage strips the "/tavir/" root and sends the rest of the path to one
 * handler per verb. Each handler checks the argument count and ranges, then builds a RemoteAction
 * through the small builders, or a kInvalid request whose error is meant for the sender. Numbers
 * go through WholeNumber and InRange, so an integer and a float with no fraction are accepted
 * alike. OscStateMessages compares two snapshots field by field, and OscReplyMessage flattens a
 * RemoteReply into one message.
 */
#include "console/core/remote/osc_mapping.h"

#include <cmath>
#include <optional>
#include <string_view>

namespace tavir {
namespace {

// Longest program name accepted by IsPlainName, in bytes.
constexpr std::size_t kMaxProgramNameBytes = 255;
// Upper bound for a row argument, which keeps any accepted row well inside int.
constexpr int kMaxRow = 1 << 20;

// A kInvalid request carrying `error`; kind stays at its kInvalid default.
OscRequest Invalid(std::string error) {
  OscRequest request;
  request.error = std::move(error);
  return request;
}

// A request of `kind` with nothing else set, used for kIgnored, kSubscribe and kUnsubscribe and as
// the base for actions.
OscRequest Of(OscRequest::Kind kind) {
  OscRequest request;
  request.kind = kind;
  return request;
}

OscRequest Action(RemoteAction action) {
  OscRequest request = Of(OscRequest::Kind::kAction);
  request.action = std::move(action);
  return request;
}

// An action with only its verb set; the builders below add one field each on top.
RemoteAction Verb(RemoteVerb verb) {
  RemoteAction action;
  action.verb = verb;
  return action;
}

RemoteAction WithRow(RemoteVerb verb, int row) {
  RemoteAction action = Verb(verb);
  action.row = row;
  return action;
}

RemoteAction WithLevel(RemoteVerb verb, int level) {
  RemoteAction action = Verb(verb);
  action.level = level;
  return action;
}

// Integers, and numbers with no fraction (some panels send every value as a float).
std::optional<std::int64_t> WholeNumber(const OscValue& value) {
  // Integer arguments pass unchanged; the decoder has already turned OSC true and false into 1 and
  // 0.
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return *integer;
  if (const auto* number = std::get_if<double>(&value)) {
    // Only finite doubles with no fraction and a magnitude below 1e15 are cast, which keeps the
    // cast exact and defined: 3.0 gives 3, while 2.5, NaN and 1e20 give nothing.
    if (std::isfinite(*number) && std::trunc(*number) == *number && std::fabs(*number) < 1e15)
      return static_cast<std::int64_t>(*number);
  }
  return std::nullopt;
}

std::optional<int> InRange(const OscValue& value, int low, int high) {
  const auto number = WholeNumber(value);
  // Both bounds are inclusive: InRange(v, 1, 512) accepts 1 and 512 and rejects 0 and 513, as well
  // as any non-number.
  if (!number || *number < low || *number > high) return std::nullopt;
  return static_cast<int>(*number);
}

std::string RangeError(std::string_view what, int low, int high) {
  return std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
         std::to_string(high);
}

OscRequest Transport(RemoteVerb verb, const OscMessage& message) {
  // With no argument, the transport verb runs at once.
  if (message.args.empty()) return Action(Verb(verb));
  if (message.args.size() == 1) {
    // Button panels send 1 on press and 0 on release.
    if (const auto pressed = WholeNumber(message.args[0])) {
      // Only exactly 0 is a release; any other whole number, negative ones included, counts as a
      // press.
      if (*pressed == 0) return Of(OscRequest::Kind::kIgnored);
      return Action(Verb(verb));
    }
  }
  // Reached for a text argument, a fractional number or more than one argument.
  return Invalid(message.path + " takes no argument, or one number (0 is ignored)");
}

OscRequest Row(RemoteVerb verb, const OscMessage& message) {
  if (message.args.size() != 1) return Invalid(message.path + " takes one argument: the row");
  // Row numbers start at 1, so 0 is rejected here.
  const auto row = InRange(message.args[0], 1, kMaxRow);
  if (!row) return Invalid(RangeError("row", 1, kMaxRow));
  return Action(WithRow(verb, *row));
}

bool IsPlainName(const std::string& name) {
  // The three-byte string_view includes the NUL character, so a name with an embedded NUL is
  // rejected along with '/' and '\\'. "." and ".." are refused separately because they contain
  // neither.
  return !name.empty() && name.size() <= kMaxProgramNameBytes && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

OscRequest Program(const OscMessage& message) {
  const auto& args = message.args;
  // The name must be the first argument and a string; a number in its place is rejected like a
  // missing name.
  const auto* name = args.empty() ? nullptr : std::get_if<std::string>(&args[0]);
  if (!name || args.size() > 2)
    return Invalid("/tavir/program takes a program name, then optionally 1 or 0 to answer its question");
  if (!IsPlainName(*name)) return Invalid("a program name is a file name from the list, never a path");
  RemoteAction action = Verb(RemoteVerb::kOpenProgram);
  action.program = *name;
  if (args.size() == 2) {
    // The optional second argument must be 0 or 1; it sets the answer to the program's question.
    const auto answer = InRange(args[1], 0, 1);
    if (!answer) return Invalid("the answer must be 1 (yes) or 0 (no)");
    action.answer = *answer == 1;
  }
  return Action(std::move(action));
}

OscRequest Master(const OscMessage& message) {
  if (message.args.size() != 1) return Invalid("/tavir/master takes one argument: the level");
  const OscValue& value = message.args[0];
  // A double is read as a fraction of full scale, so the float 1.0 means 255 while the integer 1
  // means level 1. For example, 0.5 gives lround(127.5) = 128.
  if (const auto* fraction = std::get_if<double>(&value)) {
    // The negated form also rejects NaN, for which both comparisons are false.
    if (!(*fraction >= 0.0 && *fraction <= 1.0))
      return Invalid("a master given as a number must be from 0 to 1");
    return Action(WithLevel(RemoteVerb::kSetMaster, static_cast<int>(std::lround(*fraction * 255.0))));
  }
  const auto level = InRange(value, 0, 255);
  if (!level) return Invalid(RangeError("a master given as an integer", 0, 255));
  return Action(WithLevel(RemoteVerb::kSetMaster, *level));
}

OscRequest Blackout(const OscMessage& message) {
  // Anything but exactly one argument makes `on` empty, so it gets the same error as a bad value.
  const auto on = message.args.size() == 1 ? InRange(message.args[0], 0, 1) : std::nullopt;
  if (!on) return Invalid("/tavir/blackout takes one argument: 1 (on) or 0 (off)");
  RemoteAction action = Verb(RemoteVerb::kSetBlackout);
  action.on = *on == 1;
  return Action(std::move(action));
}

OscRequest Channel(const OscMessage& message) {
  if (message.args.size() != 3)
    return Invalid("/tavir/channel takes three arguments: universe, channel, level");
  // All three arguments are checked first, and the error names the first bad one in the order
  // universe, channel, level.
  const auto universe = InRange(message.args[0], 1, 2);
  const auto channel = InRange(message.args[1], 1, 512);
  const auto level = InRange(message.args[2], 0, 255);
  if (!universe) return Invalid(RangeError("universe", 1, 2));
  if (!channel) return Invalid(RangeError("channel", 1, 512));
  if (!level) return Invalid(RangeError("level", 0, 255));
  RemoteAction action = WithLevel(RemoteVerb::kSetChannel, *level);
  action.universe = *universe;
  action.channel = *channel;
  return Action(std::move(action));
}

OscRequest Subscribe(const OscMessage& message) {
  OscRequest request = Of(OscRequest::Kind::kSubscribe);
  // No argument leaves replyPort at 0, which the server reads as the sender's own port.
  if (message.args.empty()) return request;
  // More than one argument, or a port outside 1 to 65535, is rejected.
  const auto port = message.args.size() == 1 ? InRange(message.args[0], 1, 65535) : std::nullopt;
  if (!port)
    return Invalid("/tavir/subscribe takes no argument, or the port to send the state to (1 to 65535)");
  request.replyPort = static_cast<std::uint16_t>(*port);
  return request;
}

// For verbs that take no argument: returns `request` unchanged, or an error if any argument was
// sent.
OscRequest NoArguments(const OscMessage& message, OscRequest request) {
  if (!message.args.empty()) return Invalid(message.path + " takes no argument");
  return request;
}

}  // namespace

OscRequest MapOscMessage(const OscMessage& message) {
  const std::string_view path = message.path;
  // Paths outside the root are rejected before any verb is compared.
  if (!path.starts_with(kOscRoot)) return Invalid("unknown address " + message.path);
  // The verb is everything after "/tavir/", compared exactly, so "/tavir/play/" or "/tavir/Play"
  // is unknown.
  const std::string_view verb = path.substr(std::string_view(kOscRoot).size());
  if (verb == "play") return Transport(RemoteVerb::kPlay, message);
  if (verb == "pause") return Transport(RemoteVerb::kPause, message);
  if (verb == "stop") return Transport(RemoteVerb::kStop, message);
  if (verb == "row") return Row(RemoteVerb::kPlayFromRow, message);
  if (verb == "program") return Program(message);
  if (verb == "master") return Master(message);
  if (verb == "blackout") return Blackout(message);
  if (verb == "channel") return Channel(message);
  if (verb == "showlist/play") return Row(RemoteVerb::kShowListPlay, message);
  if (verb == "showlist/stop") return Transport(RemoteVerb::kShowListStop, message);
  if (verb == "subscribe") return Subscribe(message);
  if (verb == "unsubscribe") return NoArguments(message, Of(OscRequest::Kind::kUnsubscribe));
  return Invalid("unknown address " + message.path);
}

std::vector<OscMessage> OscStateMessages(const RemoteState* before, const RemoteState& now, bool withLevels) {
  std::vector<OscMessage> messages;
  // `field` is a pointer to a RemoteState member. Its message is added when there is no earlier
  // snapshot or when that member differs between the two snapshots. Each message carries exactly
  // one argument.
  auto add = [&](auto field, const char* path, OscValue value) {
    if (before == nullptr || before->*field != now.*field) messages.push_back({path, {std::move(value)}});
  };
  add(&RemoteState::play, "/tavir/state/play", std::string(RemotePlayName(now.play)));
  add(&RemoteState::program, "/tavir/state/program", now.program);
  add(&RemoteState::stepCounter, "/tavir/state/step", now.stepCounter);
  add(&RemoteState::timePointMs, "/tavir/state/time", std::int64_t{now.timePointMs});
  add(&RemoteState::master, "/tavir/state/master", std::int64_t{now.master});
  add(&RemoteState::blackout, "/tavir/state/blackout", std::int64_t{now.blackout ? 1 : 0});
  add(&RemoteState::workMode, "/tavir/state/mode", now.workMode);
  add(&RemoteState::boxStatus, "/tavir/state/box", now.boxStatus);
  add(&RemoteState::boxConnected, "/tavir/state/connected", std::int64_t{now.boxConnected ? 1 : 0});
  add(&RemoteState::showListPlaying, "/tavir/state/showlist", std::int64_t{now.showListPlaying ? 1 : 0});
  // The fader levels go as a single message, sent whole when either the first channel or any level
  // changed.
  if (withLevels && (before == nullptr || before->firstFaderChannel != now.firstFaderChannel ||
                     before->faderLevels != now.faderLevels)) {
    // The first argument is the channel of the first fader, followed by one integer per level, in
    // order.
    OscMessage levels{"/tavir/state/faders", {std::int64_t{now.firstFaderChannel}}};
    for (std::uint8_t level : now.faderLevels) levels.args.emplace_back(std::int64_t{level});
    messages.push_back(std::move(levels));
  }
  return messages;
}

OscMessage OscReplyMessage(const RemoteReply& reply) {
  // Arguments are the outcome's name, then each console message, then the error if it is not
  // empty.
  OscMessage message{"/tavir/reply", {std::string(RemoteOutcomeName(reply.outcome))}};
  for (const std::string& text : reply.messages) message.args.emplace_back(text);
  if (!reply.error.empty()) message.args.emplace_back(reply.error);
  return message;
}

}  // namespace tavir
