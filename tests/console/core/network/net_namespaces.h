#pragma once

// Two network namespaces joined by a veth pair, made for one test and removed after it, so real
// sockets (broadcasts included) can be tested without touching any real network. Needs root (CI
// runs as root); without it the test fails and says so.

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tavir::testing {

class NetNamespaces {
 public:
  // 10.77.<subnet>.1/24 in namespace A, .2 in namespace B.
  static constexpr std::uint32_t AddressA(int subnet) {
    return 0x0A4D0001u | static_cast<std::uint32_t>(subnet) << 8;
  }
  static constexpr std::uint32_t AddressB(int subnet) { return AddressA(subnet) + 1; }
  static constexpr std::uint32_t kNetmask = 0xFFFFFF00u;

  explicit NetNamespaces(int subnet) : subnet_(subnet) {
    const std::string id = std::to_string(::getpid()) + "x" + std::to_string(subnet);
    a_ = "tavirA" + id;
    b_ = "tavirB" + id;
    error_ = RunAll({"ip netns add " + a_, "ip netns add " + b_});
    if (!error_.empty()) return;
    created_ = true;
    error_ = RunAll({"ip -n " + a_ + " link set lo up", "ip -n " + b_ + " link set lo up"});
    if (error_.empty()) error_ = AddLink(subnet);
  }
  // One more veth pair between A and B, with 10.77.<subnet>.1/24 in A and .2 in B; empty when it
  // is up, otherwise what failed.
  std::string AddLink(int subnet) {
    const std::string vethA = Veth("tva", subnet), vethB = Veth("tvb", subnet);
    const std::string prefix = "10.77." + std::to_string(subnet) + ".";
    return RunAll({"ip link add " + vethA + " type veth peer name " + vethB,
                   "ip link set " + vethA + " netns " + a_, "ip link set " + vethB + " netns " + b_,
                   "ip -n " + a_ + " addr add " + prefix + "1/24 broadcast " + prefix + "255 dev " + vethA,
                   "ip -n " + b_ + " addr add " + prefix + "2/24 broadcast " + prefix + "255 dev " + vethB,
                   "ip -n " + a_ + " link set " + vethA + " up",
                   "ip -n " + b_ + " link set " + vethB + " up"});
  }
  // Multicast (sACN) leaves by the veth of `subnet` in both namespaces; empty when the routes are up.
  std::string RouteMulticast(int subnet) const {
    return RunAll({"ip -n " + a_ + " route add 224.0.0.0/4 dev " + Veth("tva", subnet),
                   "ip -n " + b_ + " route add 224.0.0.0/4 dev " + Veth("tvb", subnet)});
  }
  // Runs the commands in order up to the first that fails; empty when all succeeded.
  static std::string RunAll(const std::vector<std::string>& commands) {
    for (const std::string& command : commands) {
      const int status = std::system((command + " 2>&1").c_str());
      if (status != 0) return "\"" + command + "\" failed (status " + std::to_string(status) + ")";
    }
    return {};
  }
  ~NetNamespaces() {
    if (!created_) return;
    std::system(("ip netns del " + a_ + " 2>/dev/null").c_str());
    std::system(("ip netns del " + b_ + " 2>/dev/null").c_str());
  }
  NetNamespaces(const NetNamespaces&) = delete;
  NetNamespaces& operator=(const NetNamespaces&) = delete;

  // Empty when both namespaces are ready; otherwise what failed.
  const std::string& error() const { return error_; }
  const std::string& nameA() const { return a_; }
  const std::string& nameB() const { return b_; }
  std::string vethA() const { return Veth("tva", subnet_); }
  // A name for an interface of this test on `subnet`, unique among the tests running now.
  static std::string Veth(const std::string& prefix, int subnet) {
    return prefix + std::to_string(::getpid()) + "x" + std::to_string(subnet);
  }

  // Runs `work` on a thread that has entered namespace `name`: sockets it opens live there.
  static void RunIn(const std::string& name, const std::function<void()>& work) {
    std::thread thread([&] {
      Enter(name);
      work();
    });
    thread.join();
  }
  // Moves the calling thread into namespace `name` for good (for threads the code under test makes).
  static void Enter(const std::string& name) {
    const int fd = ::open(("/var/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::setns(fd, CLONE_NEWNET) != 0) std::abort();  // the namespace was made by the test
    ::close(fd);
  }

 private:
  int subnet_;
  bool created_ = false;
  std::string a_, b_, error_;
};

// The failure message of a test that could not make its namespaces.
inline std::string NeedsRootMessage(const std::string& error) {
  return "network namespaces could not be created (run the integration tests as root, as CI does): " + error;
}

}  // namespace tavir::testing
