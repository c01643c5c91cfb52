#include "common/thread_name.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace tavir {
namespace {

// The kernel keeps 15 characters and the terminating zero; a longer name is refused outright.
constexpr std::size_t kLongestName = 15;

}  // namespace

void NameCurrentThread(const char* name) {
  const std::string kept(name, std::min(std::strlen(name), kLongestName));
  pthread_setname_np(pthread_self(), kept.c_str());
}

}  // namespace tavir
