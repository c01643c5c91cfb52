/*
 * RemoteMailbox passes actions posted from any thread to a single owner thread. Post blocks until
 * the owner's Drain has run the action and returned a reply, or answers kBusy when its wait times
 * out, the box is full or the box is closed. The callback given to the constructor is how the box
 * tells the owner to drain, and the constructor also takes the wait limit and the capacity.
 * RemoteActionPort answers a console's questions on behalf of a remote action. OperatorRouter
 * sends messages to a diverted port for as long as a Diversion lives.
 */
#include "console/core/remote/remote_mailbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "console/core/remote/remote_operator_port.h"

namespace tavir {
namespace {

using namespace std::chrono_literals;

RemoteAction Master(int level) {
  RemoteAction action;
  action.verb = RemoteVerb::kSetMaster;
  action.level = level;
  return action;
}

// The owner: drains on its own thread whenever woken, and notes which thread ran each action.
class Owner {
 public:
  // thread_ is declared last, so Loop starts only once the semaphore, flags and vector exist. The
  // destructor sets stop_ before release so that the woken Loop leaves.
  explicit Owner(RemoteMailbox& box) : box_(box), thread_([this] { Loop(); }) {}
  ~Owner() {
    stop_ = true;
    wake_.release();
    thread_.join();
  }
  void Wake() { wake_.release(); }
  std::vector<int> ran() {
    std::lock_guard lock(mutex_);
    return ran_;
  }
  std::thread::id id() const { return thread_.get_id(); }
  std::atomic<bool> ranElsewhere{false};

 private:
  void Loop() {
    while (!stop_) {
      wake_.acquire();
      // Records each level and flags any run off the owner's thread; the reply "level N" lets each
      // poster check that it got its own answer.
      box_.Drain([this](const RemoteAction& action) {
        if (std::this_thread::get_id() != thread_.get_id()) ranElsewhere = true;
        std::lock_guard lock(mutex_);
        ran_.push_back(action.level);
        RemoteReply reply;
        reply.messages.push_back("level " + std::to_string(action.level));
        return reply;
      });
    }
  }

  RemoteMailbox& box_;
  std::binary_semaphore wake_{0};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<int> ran_;
  std::thread thread_;
};

TEST(RemoteMailboxTest, ActionsRunOnTheOwnersThreadAndTheirRepliesReachTheirPosters) {
  Owner* owner = nullptr;
  // owner is set before any Post, so the wake callback always finds the Owner.
  RemoteMailbox box([&] { owner->Wake(); });
  Owner running(box);
  owner = &running;
  std::vector<std::future<RemoteReply>> replies;
  for (int level = 0; level < 8; ++level) {
    replies.push_back(std::async(std::launch::async, [&box, level] { return box.Post(Master(level)); }));
  }
  for (int level = 0; level < 8; ++level) {
    // Each future must hold the reply naming its own level, which shows replies are never crossed
    // between posters.
    const RemoteReply reply = replies[static_cast<std::size_t>(level)].get();
    EXPECT_EQ(reply.outcome, RemoteOutcome::kDone);
    ASSERT_EQ(reply.messages.size(), 1u);
    EXPECT_EQ(reply.messages[0], "level " + std::to_string(level));
  }
  EXPECT_EQ(running.ran().size(), 8u);
  EXPECT_FALSE(running.ranElsewhere);
}

TEST(RemoteMailboxTest, AnActionNotTakenInTimeIsBusyAndNeverRunsLate) {
  // No callback and no owner: nothing drains, so Post gives up after 20 ms and answers busy with
  // an error text.
  RemoteMailbox box(nullptr, 20ms);
  const RemoteReply reply = box.Post(Master(9));
  EXPECT_EQ(reply.outcome, RemoteOutcome::kBusy);
  EXPECT_FALSE(reply.error.empty());
  int ran = 0;
  // A later Drain must find nothing, because a timed-out action is withdrawn rather than left to
  // run late.
  box.Drain([&](const RemoteAction&) {
    ++ran;
    return RemoteReply{};
  });
  EXPECT_EQ(ran, 0) << "the withdrawn action ran after its poster had given up";
}

TEST(RemoteMailboxTest, AFullBoxAndAClosedBoxAnswerBusyAtOnce) {
  std::promise<void> queued;
  // Capacity 1. The callback tells the test that the first post is queued, so the second meets a
  // full box.
  RemoteMailbox box([&] { queued.set_value(); }, 5s, 1);
  auto first = std::async(std::launch::async, [&] { return box.Post(Master(1)); });
  queued.get_future().wait();
  const RemoteReply second = box.Post(Master(2));
  EXPECT_EQ(second.outcome, RemoteOutcome::kBusy);
  EXPECT_NE(second.error.find("too many"), std::string::npos) << second.error;
  const auto started = std::chrono::steady_clock::now();
  // Close must end the first post's wait at once as busy, well before its 5 s limit, and any post
  // after it is busy too.
  box.Close();
  EXPECT_EQ(first.get().outcome, RemoteOutcome::kBusy);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 4s)
      << "Close left the poster waiting for its time-out";
  EXPECT_EQ(box.Post(Master(3)).outcome, RemoteOutcome::kBusy);
}

TEST(RemoteActionPortTest, QuestionsTakeTheActionsAnswerOrRefuse) {
  // With an answer given, Ask returns it and nothing counts as unanswered. Without one, Ask
  // returns false and marks the port unanswered, and messages and questions are collected in
  // order. ChooseOpenFile returns the path it was given, and ChooseSaveFile returns nothing.
  RemoteActionPort answered(true, std::nullopt);
  EXPECT_TRUE(answered.Ask("覆盖?", ""));
  EXPECT_FALSE(answered.unanswered());

  RemoteActionPort silent(std::nullopt, std::filesystem::path("/x/a.shw"));
  silent.Message("请先停止播放！", "TAVIR");
  EXPECT_FALSE(silent.Ask("覆盖?", ""));
  EXPECT_TRUE(silent.unanswered());
  EXPECT_EQ(silent.messages(), (std::vector<std::string>{"请先停止播放！", "覆盖?"}));
  EXPECT_EQ(silent.ChooseOpenFile({}), std::filesystem::path("/x/a.shw"));
  EXPECT_FALSE(silent.ChooseSaveFile({}).has_value());
}

// A port with no answer and no file, used only for the messages it collects.
class CountingPort : public RemoteActionPort {
 public:
  CountingPort() : RemoteActionPort(std::nullopt, std::nullopt) {}
};

TEST(OperatorRouterTest, ADiversionTakesEverythingUntilItEnds) {
  CountingPort operatorPort;
  auto remote = std::make_shared<CountingPort>();
  OperatorRouter router(operatorPort);
  {
    // While the Diversion lives, router messages go to the remote port; once it leaves scope they
    // go back to the operator port.
    OperatorRouter::Diversion diversion(router, remote);
    router.Message("to the remote", "");
  }
  router.Message("to the operator", "");
  EXPECT_EQ(remote->messages(), std::vector<std::string>{"to the remote"});
  EXPECT_EQ(operatorPort.messages(), std::vector<std::string>{"to the operator"});
}

}  // namespace
}  // namespace tavir
