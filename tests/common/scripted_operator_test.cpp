/*
 * Checks the scripted test double for operator prompts. Answers are queued per kind before the
 * code under test runs, and each call through OperatorPort takes the next queued answer of its
 * kind in order. Every call is logged for later inspection. Calls with no queued answer, and
 * answers still queued when the double is destroyed, are reported as non-fatal test failures.
 */
#include "tests/support/scripted_operator.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace tavir::testing {
namespace {

TEST(ScriptedOperatorTest, RecordsMessagesAndAnswersInOrder) {
  ScriptedOperator op;
  op.QueueAsk(true);
  op.QueueAsk(false);
  op.QueueOpenFile(std::filesystem::path("a.trt"));
  op.QueueSaveFile(std::nullopt);
  op.QueueSaveUniverses(2);

  // Calling through the OperatorPort reference checks that the double works when used as that
  // interface.
  OperatorPort& port = op;
  port.Message("第一", "标题");
  EXPECT_TRUE(port.Ask("问一", ""));
  EXPECT_FALSE(port.Ask("问二", "C"));
  EXPECT_EQ(port.ChooseOpenFile(FileDialogRequest{"灯库(*.trt)|*.trt||", "打开", {}, false}),
            std::filesystem::path("a.trt"));
  EXPECT_EQ(port.ChooseSaveFile(FileDialogRequest{"f", "保存", {}, true}), std::nullopt);
  EXPECT_EQ(port.ChooseSaveUniverses(1), 2);
  port.Message("第二", "");

  EXPECT_EQ(op.Messages(), (std::vector<std::string>{"第一", "第二"}));
  EXPECT_EQ(op.Questions(), (std::vector<std::string>{"问一", "问二"}));
  // Events logs all seven calls in call order, so index 0 is the first message and index 2 the
  // second question, whose caption was "C".
  ASSERT_EQ(op.Events().size(), 7u);
  EXPECT_EQ(op.Events()[0].caption, "标题");
  EXPECT_EQ(op.Events()[2].caption, "C");
  EXPECT_EQ(op.LastMessage().text, "第二");
  ASSERT_EQ(op.FileRequests().size(), 2u);
  EXPECT_EQ(op.FileRequests()[0].filter, "灯库(*.trt)|*.trt||");
  EXPECT_TRUE(op.FileRequests()[1].askBeforeOverwrite);
}

TEST(ScriptedOperatorTest, UnscriptedQuestionsFailTheTest) {
  // Unscripted calls fall back to a neutral answer: false for a question, no path for a dialog,
  // and the passed count for save-universes.
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedOperator op;
        EXPECT_FALSE(op.Ask("继续吗?", ""));
      },
      "unscripted question");
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedOperator op;
        EXPECT_EQ(op.ChooseOpenFile({}), std::nullopt);
      },
      "unscripted open-file dialog");
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedOperator op;
        EXPECT_EQ(op.ChooseSaveUniverses(1), 1);
      },
      "unscripted save-universes");
}

TEST(ScriptedOperatorTest, UnusedAnswersFailTheTest) {
  // The failure comes from the double's destruction at the end of the block, because the one
  // queued answer is never taken.
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedOperator op;
        op.QueueAsk(true);
      },
      "left unused");
}

}  // namespace
}  // namespace tavir::testing
