/*
 * Checks the translation between OSC and the console's remote actions. MapOscMessage reads a path
 * under /tavir/ with its arguments and returns a request of kind action, subscribe, unsubscribe,
 * ignored or invalid; an invalid request carries an error text. EncodeOscMessage and
 * DecodeOscMessage turn messages into datagrams and back, and decoding refuses bundles and damaged
 * bytes. OscStateMessages compares a previous RemoteState, or none, with the current one and emits
 * a /tavir/state/... message for each field that differs; fader levels are sent only when asked
 * for. OscReplyMessage turns a RemoteReply into a /tavir/reply message.
 */
#include "console/core/remote/osc_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace tavir {
namespace {

using Kind = OscRequest::Kind;

// One row of the table: action is compared only for kAction, and replyPort only for kSubscribe.
struct MappingCase {
  const char* name;
  OscMessage message;
  Kind kind;
  RemoteAction action{};  // compared when kind is kAction
  std::uint16_t replyPort = 0;
};

// Builds an expected action. Any field not passed stays at the value given here (row 0, level 0,
// off, universe 1, channel 1, no program, no answer), and the mapped action must carry that same
// value.
RemoteAction Make(RemoteVerb verb, int row = 0, int level = 0, bool on = false, int universe = 1,
                  int channel = 1, std::string program = {}, std::optional<bool> answer = {}) {
  RemoteAction action;
  action.verb = verb;
  action.row = row;
  action.level = level;
  action.on = on;
  action.universe = universe;
  action.channel = channel;
  action.program = std::move(program);
  action.answer = answer;
  return action;
}

OscMessage Msg(std::string path, std::vector<OscValue> args = {}) {
  return {std::move(path), std::move(args)};
}
OscValue I(std::int64_t value) {
  return value;
}
OscValue F(double value) {
  return value;
}
OscValue S(std::string value) {
  return value;
}

// Compares field by field, so a failure names both the field and the case.
void ExpectSameAction(const RemoteAction& expected, const RemoteAction& actual, const char* name) {
  EXPECT_EQ(expected.verb, actual.verb) << name;
  EXPECT_EQ(expected.row, actual.row) << name;
  EXPECT_EQ(expected.level, actual.level) << name;
  EXPECT_EQ(expected.on, actual.on) << name;
  EXPECT_EQ(expected.universe, actual.universe) << name;
  EXPECT_EQ(expected.channel, actual.channel) << name;
  EXPECT_EQ(expected.program, actual.program) << name;
  EXPECT_EQ(expected.answer, actual.answer) << name;
}

TEST(OscMapping, MapsEveryAddressAndRefusesWhatIsOutOfRange) {
  // Press verbs take no argument or a single 1, as an integer or a float, and a 0 is a release
  // that is ignored. Row numbers must be whole and at least 1. A float master spans 0..1 and is
  // scaled to 0..255, so 0.5 gives 127.5, which becomes 128. An integer master must be 0..255. A
  // program name must be a bare name: no path, no backslash, not "..", not empty, and a
  // 256-character name is refused. Its optional answer 0 gives false, while 2 is refused. A
  // channel needs a universe no higher than 2, a channel in 1..512 and a level up to 255.
  const MappingCase cases[] = {
      {"play", Msg("/tavir/play"), Kind::kAction, Make(RemoteVerb::kPlay)},
      {"play pressed", Msg("/tavir/play", {I(1)}), Kind::kAction, Make(RemoteVerb::kPlay)},
      {"play pressed as float", Msg("/tavir/play", {F(1.0)}), Kind::kAction, Make(RemoteVerb::kPlay)},
      {"play released", Msg("/tavir/play", {I(0)}), Kind::kIgnored},
      {"play with text", Msg("/tavir/play", {S("x")}), Kind::kInvalid},
      {"play with two", Msg("/tavir/play", {I(1), I(1)}), Kind::kInvalid},
      {"pause", Msg("/tavir/pause"), Kind::kAction, Make(RemoteVerb::kPause)},
      {"stop", Msg("/tavir/stop"), Kind::kAction, Make(RemoteVerb::kStop)},
      {"row", Msg("/tavir/row", {I(3)}), Kind::kAction, Make(RemoteVerb::kPlayFromRow, 3)},
      {"row as float", Msg("/tavir/row", {F(7.0)}), Kind::kAction, Make(RemoteVerb::kPlayFromRow, 7)},
      {"row fraction", Msg("/tavir/row", {F(7.5)}), Kind::kInvalid},
      {"row zero", Msg("/tavir/row", {I(0)}), Kind::kInvalid},
      {"row huge", Msg("/tavir/row", {I(std::int64_t{1} << 40)}), Kind::kInvalid},
      {"row missing", Msg("/tavir/row"), Kind::kInvalid},
      {"program", Msg("/tavir/program", {S("Intro.shw")}), Kind::kAction,
       Make(RemoteVerb::kOpenProgram, 0, 0, false, 1, 1, "Intro.shw")},
      {"program answered", Msg("/tavir/program", {S("Intro.shw"), I(0)}), Kind::kAction,
       Make(RemoteVerb::kOpenProgram, 0, 0, false, 1, 1, "Intro.shw", false)},
      {"program bad answer", Msg("/tavir/program", {S("Intro.shw"), I(2)}), Kind::kInvalid},
      {"program path", Msg("/tavir/program", {S("../Setting.ini")}), Kind::kInvalid},
      {"program backslash", Msg("/tavir/program", {S("a\\b.shw")}), Kind::kInvalid},
      {"program dots", Msg("/tavir/program", {S("..")}), Kind::kInvalid},
      {"program empty", Msg("/tavir/program", {S("")}), Kind::kInvalid},
      {"program long", Msg("/tavir/program", {S(std::string(256, 'a'))}), Kind::kInvalid},
      {"program number", Msg("/tavir/program", {I(1)}), Kind::kInvalid},
      {"master float", Msg("/tavir/master", {F(0.5)}), Kind::kAction, Make(RemoteVerb::kSetMaster, 0, 128)},
      {"master float full", Msg("/tavir/master", {F(1.0)}), Kind::kAction,
       Make(RemoteVerb::kSetMaster, 0, 255)},
      {"master int", Msg("/tavir/master", {I(200)}), Kind::kAction, Make(RemoteVerb::kSetMaster, 0, 200)},
      {"master float above", Msg("/tavir/master", {F(1.01)}), Kind::kInvalid},
      {"master float NaN", Msg("/tavir/master", {F(std::nan(""))}), Kind::kInvalid},
      {"master int above", Msg("/tavir/master", {I(256)}), Kind::kInvalid},
      {"master negative", Msg("/tavir/master", {I(-1)}), Kind::kInvalid},
      {"blackout on", Msg("/tavir/blackout", {I(1)}), Kind::kAction,
       Make(RemoteVerb::kSetBlackout, 0, 0, true)},
      {"blackout off", Msg("/tavir/blackout", {I(0)}), Kind::kAction, Make(RemoteVerb::kSetBlackout)},
      {"blackout two", Msg("/tavir/blackout", {I(2)}), Kind::kInvalid},
      {"blackout none", Msg("/tavir/blackout"), Kind::kInvalid},
      {"channel", Msg("/tavir/channel", {I(2), I(512), I(255)}), Kind::kAction,
       Make(RemoteVerb::kSetChannel, 0, 255, false, 2, 512)},
      {"channel universe 3", Msg("/tavir/channel", {I(3), I(1), I(1)}), Kind::kInvalid},
      {"channel 513", Msg("/tavir/channel", {I(1), I(513), I(1)}), Kind::kInvalid},
      {"channel 0", Msg("/tavir/channel", {I(1), I(0), I(1)}), Kind::kInvalid},
      {"channel level 256", Msg("/tavir/channel", {I(1), I(1), I(256)}), Kind::kInvalid},
      {"channel two args", Msg("/tavir/channel", {I(1), I(1)}), Kind::kInvalid},
      {"show list play", Msg("/tavir/showlist/play", {I(2)}), Kind::kAction,
       Make(RemoteVerb::kShowListPlay, 2)},
      {"show list play 0", Msg("/tavir/showlist/play", {I(0)}), Kind::kInvalid},
      {"show list stop", Msg("/tavir/showlist/stop"), Kind::kAction, Make(RemoteVerb::kShowListStop)},
      {"subscribe", Msg("/tavir/subscribe"), Kind::kSubscribe},
      {"subscribe port", Msg("/tavir/subscribe", {I(9001)}), Kind::kSubscribe, {}, 9001},
      {"subscribe port 0", Msg("/tavir/subscribe", {I(0)}), Kind::kInvalid},
      {"subscribe port 65536", Msg("/tavir/subscribe", {I(65536)}), Kind::kInvalid},
      {"unsubscribe", Msg("/tavir/unsubscribe"), Kind::kUnsubscribe},
      {"unknown verb", Msg("/tavir/jump"), Kind::kInvalid},
      {"other root", Msg("/play"), Kind::kInvalid},
      {"root prefix only", Msg("/tavir/"), Kind::kInvalid},
      {"nil argument", Msg("/tavir/master", {OscValue{}}), Kind::kInvalid},
  };
  // A wrong kind stops the test at that case and prints the mapper's own error text, since the
  // rest of the checks would be reading the wrong request.
  for (const MappingCase& c : cases) {
    const OscRequest request = MapOscMessage(c.message);
    ASSERT_EQ(c.kind, request.kind) << c.name << ": " << request.error;
    if (c.kind == Kind::kAction) ExpectSameAction(c.action, request.action, c.name);
    if (c.kind == Kind::kSubscribe) {
      EXPECT_EQ(c.replyPort, request.replyPort) << c.name;
    }
    if (c.kind == Kind::kInvalid) {
      // Every refusal must give a reason, because that text is what the client gets back in its
      // reply.
      EXPECT_FALSE(request.error.empty()) << c.name;
    }
  }
}

TEST(OscMapping, MessagesSurviveLibloEncodingAndDecoding) {
  // Integers, a float, non-ASCII text and a value past 32 bits (1 << 40) all travel in one
  // message, so the round trip must keep integer width and the UTF-8 bytes; the whole message is
  // compared.
  const OscMessage sent = Msg("/tavir/channel", {I(1), I(12), F(0.25), S("名字"), I(std::int64_t{1} << 40)});
  const auto received = DecodeOscMessage(EncodeOscMessage(sent));
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(sent, *received);
}

TEST(OscMapping, DecodingRefusesBundlesTruncationAndGarbage) {
  auto bytes = EncodeOscMessage(Msg("/tavir/master", {I(10)}));
  // The cases are an empty datagram, one cut by a single byte, one cut after five bytes, a bundle
  // header and a path with no terminator. Each must decode to nothing, while the intact bytes from
  // the line above still decode.
  const std::vector<std::vector<std::uint8_t>> broken = {
      {},
      std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1),
      std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 5),
      {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1},
      {'/', 'x', 'y', 'z'},  // a path with no terminator
  };
  for (const auto& datagram : broken) EXPECT_FALSE(DecodeOscMessage(datagram).has_value()) << datagram.size();
  EXPECT_TRUE(DecodeOscMessage(bytes).has_value());
}

// Fills every field that has a state path, plus the first fader channel and the level of fader 0,
// so that each emitted message can be recognised.
RemoteState SomeState() {
  RemoteState state;
  state.play = RemoteState::Play::kPlaying;
  state.program = "Intro.shw";
  state.stepCounter = "3 /10";
  state.timePointMs = 1500;
  state.master = 200;
  state.blackout = true;
  state.workMode = "DMX控台输出模式";
  state.boxStatus = "已连接";
  state.boxConnected = true;
  state.showListPlaying = true;
  state.firstFaderChannel = 33;
  state.faderLevels[0] = 7;
  return state;
}

// Returns the first message at that path, or null; callers either check for null or have already
// asserted the message count.
const OscMessage* Find(const std::vector<OscMessage>& messages, const std::string& path) {
  for (const auto& message : messages)
    if (message.path == path) return &message;
  return nullptr;
}

TEST(OscMapping, NewSubscriberGetsTheWholeStateThenOnlyChanges) {
  const RemoteState state = SomeState();
  // With no previous state every state path is sent once. The false leaves out fader levels, so
  // there are exactly these ten. Booleans go out as integer 1, and the play state as a word.
  const auto all = OscStateMessages(nullptr, state, false);
  const std::pair<const char*, OscValue> expected[] = {
      {"/tavir/state/play", S("playing")},
      {"/tavir/state/program", S("Intro.shw")},
      {"/tavir/state/step", S("3 /10")},
      {"/tavir/state/time", I(1500)},
      {"/tavir/state/master", I(200)},
      {"/tavir/state/blackout", I(1)},
      {"/tavir/state/mode", S("DMX控台输出模式")},
      {"/tavir/state/box", S("已连接")},
      {"/tavir/state/connected", I(1)},
      {"/tavir/state/showlist", I(1)},
  };
  ASSERT_EQ(std::size(expected), all.size());
  for (const auto& [path, value] : expected) {
    const OscMessage* message = Find(all, path);
    ASSERT_NE(nullptr, message) << path;
    EXPECT_EQ(std::vector<OscValue>{value}, message->args) << path;
  }
  // An unchanged state yields nothing, even when fader levels are asked for.
  EXPECT_TRUE(OscStateMessages(&state, state, true).empty());

  RemoteState next = state;
  next.stepCounter = "4 /10";
  next.play = RemoteState::Play::kPaused;
  // Two fields change, so exactly those two messages go out, with the new values.
  const auto changes = OscStateMessages(&state, next, false);
  ASSERT_EQ(2u, changes.size());
  EXPECT_EQ(std::vector<OscValue>{S("paused")}, Find(changes, "/tavir/state/play")->args);
  EXPECT_EQ(std::vector<OscValue>{S("4 /10")}, Find(changes, "/tavir/state/step")->args);
}

TEST(OscMapping, FaderLevelsGoOnlyWhenAskedAndWhenTheyChange) {
  const RemoteState state = SomeState();
  EXPECT_EQ(nullptr, Find(OscStateMessages(nullptr, state, false), "/tavir/state/faders"));
  const auto all = OscStateMessages(nullptr, state, true);
  const OscMessage* levels = Find(all, "/tavir/state/faders");
  ASSERT_NE(nullptr, levels);
  // The fader message starts with the first fader channel and then gives kRemoteFaderCount levels:
  // 33, then 7 for fader 0.
  ASSERT_EQ(1u + kRemoteFaderCount, levels->args.size());
  EXPECT_EQ(I(33), levels->args[0]);
  EXPECT_EQ(I(7), levels->args[1]);
  RemoteState moved = state;
  moved.faderLevels[31] = 255;
  // Moving a single fader resends the one fader message with the whole list of levels rather than
  // just that one level.
  const auto changes = OscStateMessages(&state, moved, true);
  ASSERT_EQ(1u, changes.size());
  EXPECT_EQ(I(255), changes[0].args.back());
  // The same fader change produces nothing when fader levels are not asked for.
  EXPECT_TRUE(OscStateMessages(&state, moved, false).empty());
}

TEST(OscMapping, ReplyCarriesTheOutcomeAndTheConsolesWords) {
  RemoteReply reply;
  reply.outcome = RemoteOutcome::kRefused;
  reply.messages = {"请先停止播放！"};
  // The outcome goes first as a word, then the console's messages in their order.
  EXPECT_EQ(Msg("/tavir/reply", {S("refused"), S("请先停止播放！")}), OscReplyMessage(reply));
}

}  // namespace
}  // namespace tavir
