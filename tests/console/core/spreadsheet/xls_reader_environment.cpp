// Points every ".xls" read in these tests at the reader program just built: the tests run from
// another folder than the programs, and no reader need be installed.

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

class XlsReaderEnvironment : public testing::Environment {
 public:
  void SetUp() override { ASSERT_EQ(::setenv("TAVIR_XLS_READER", TAVIR_XLS_READER_PROGRAM, 1), 0); }
};

testing::Environment* const kXlsReaderEnvironment =
    testing::AddGlobalTestEnvironment(new XlsReaderEnvironment);

}  // namespace
