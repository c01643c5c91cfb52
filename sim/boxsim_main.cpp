// tavir-boxsim: one simulated USB-DMX interface box, plugged in while the program runs.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "common/maker_identity.h"
#include "sim/box_server.h"
#include "sim/sim_program.h"

namespace {

// A printf format: the four %s are filled in order by main, so a literal percent sign in this text
// would have to be doubled.
constexpr const char* kUsage = R"(Usage: tavir-boxsim --socket-dir DIR [options]

Runs one simulated USB-DMX512 interface box. Driver libraries whose environment variable
VXUSBDMX_SIM_DIR names DIR see the box as plugged in while this program runs, and unplugged
when it exits (on SIGINT, SIGTERM or after --duration). Run several programs for several boxes.

The box takes DMX slices and commands from the host, keeps the two universes it receives,
switches between output and input mode, stores a scene, keeps wireless settings, runs a clock
and answers the host's queries. In input mode its "external console" sends both universes
followed by an end-of-universe report, about 40 times a second.

Options:
  --socket-dir DIR        folder the box appears in (required)
  --name NAME             socket name inside DIR (default box-<pid>); boxes are found in name order
  --manufacturer TEXT     USB manufacturer string (default "%s";
                          the driver accepts "%s", "%s" and "%s")
  --product TEXT          USB product string (default "HALDOR-1024T"; e.g. "Vx-USBDMX-2.4G")
  --serial TEXT           USB serial number string (default "HD1024T-000001")
  --version 0xMMmm        USB release number, major and minor byte (default 0x0102)
  --input-pattern P       what the external console sends in input mode:
                            ramp        universe 1 channel i = (i-1) mod 256, universe 2 = 255 - that
                            chase       one channel at full, moving one channel per frame
                            count       every channel at the frame number mod 256 (universe 2 inverted)
                            constant:N  every channel at N (0-255)
                          (default ramp)
  --dump-reports FILE     append every report the box receives to FILE, one line each: the arrival
                          time in microseconds on the monotonic clock, a space, and the 65 bytes as
                          130 hex digits
  --report-interval-us N  the box takes one report every N microseconds, like a USB endpoint
                          (default 1000)
  --input-frame-ms N      time from one input frame to the next (default 25)
  --fault F               answer like a faulty box (repeat for several):
                            wireless-sum  wireless parameter replies (0x69) carry a wrong sum byte
                            clock-tag     clock replies (0xAB) lack their "RTC" tag
  --duration SECONDS      unplug and exit after this many seconds (default: run until signalled)
  --help                  show this text
)";

// For base 16 an optional 0x or 0X is dropped first. The rest must be all digits, so empty text,
// "0x" alone, signs, trailing characters and values that overflow unsigned long are refused. For
// example, "0x0102" gives 258.
bool ParseUnsigned(std::string_view text, unsigned long& out, int base = 10) {
  if (base == 16 && (text.starts_with("0x") || text.starts_with("0X"))) text.remove_prefix(2);
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return ec == std::errc() && end == text.data() + text.size();
}

int Fail(const std::string& message) {
  // Returns UsageError's result, which main returns as its exit status.
  return tavir::sim::UsageError("tavir-boxsim", message);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tavir::sim;
  ServerOptions options;
  double duration = 0;
  bool haveDir = false;
  // Every option but --help takes a value, so arguments are read in pairs and i is advanced past
  // the value.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // --help prints and exits at once, ignoring any later arguments.
    if (arg == "--help" || arg == "-h") {
      std::printf(kUsage, std::string(tavir::kBoxManufacturers[0]).c_str(),
                  std::string(tavir::kBoxManufacturers[0]).c_str(),
                  std::string(tavir::kBoxManufacturers[1]).c_str(),
                  std::string(tavir::kBoxManufacturers[2]).c_str());
      return 0;
    }
    // An option given as the last argument has no value and fails.
    if (i + 1 >= argc) return Fail("missing value after " + std::string(arg));
    const std::string value = argv[++i];
    // Shared by all the numeric options below; each parse overwrites it.
    unsigned long number = 0;
    if (arg == "--socket-dir") {
      options.socketDir = value;
      haveDir = true;
    } else if (arg == "--name") {
      options.name = value;
    } else if (arg == "--manufacturer") {
      options.identity.manufacturer = value;
    } else if (arg == "--product") {
      options.identity.product = value;
    } else if (arg == "--serial") {
      options.identity.serial = value;
    } else if (arg == "--version") {
      // Up to 0xFFFF, so it fits the 16-bit release number: "0x1FFFF" is refused.
      if (!ParseUnsigned(value, number, 16) || number > 0xFFFF) return Fail("--version wants 0xMMmm");
      options.identity.version = static_cast<std::uint16_t>(number);
    } else if (arg == "--input-pattern") {
      auto pattern = ParseInputPattern(value);
      if (!pattern) return Fail("unknown input pattern: " + value);
      options.pattern = *pattern;
    } else if (arg == "--dump-reports") {
      options.dumpPath = value;
    } else if (arg == "--report-interval-us") {
      // Zero is accepted here, and the upper limit is one second.
      if (!ParseUnsigned(value, number) || number > 1'000'000) return Fail("bad --report-interval-us");
      options.reportInterval = std::chrono::microseconds(number);
    } else if (arg == "--input-frame-ms") {
      // Unlike the report interval, the frame period must be at least 1 ms, and at most ten
      // seconds.
      if (!ParseUnsigned(value, number) || number == 0 || number > 10'000)
        return Fail("bad --input-frame-ms");
      options.inputFramePeriod = std::chrono::milliseconds(number);
    } else if (arg == "--fault") {
      // Each --fault sets one flag, so repeating the option combines faults.
      if (value == "wireless-sum") {
        options.faults.badWirelessSum = true;
      } else if (value == "clock-tag") {
        options.faults.clockWithoutTag = true;
      } else {
        return Fail("unknown fault: " + value);
      }
    } else if (arg == "--duration") {
      const auto seconds = ParseDuration(value);
      if (!seconds) return Fail("bad --duration");
      duration = *seconds;
    } else {
      return Fail("unknown option " + std::string(arg));
    }
  }
  // Checked after the loop, so --socket-dir may appear anywhere among the options.
  if (!haveDir) return Fail("--socket-dir is required");

  const StopSignals signals;

  auto started = BoxServer::Start(options);
  // A refusal from Start, such as a bad name or a path too long, is reported as a usage error.
  if (!started) return Fail(started.error().message);
  // started keeps ownership of the server until main returns.
  auto& server = *started.value();
  std::fprintf(stderr, "tavir-boxsim: box \"%s\" (%s, serial %s) plugged in at %s\n",
               options.identity.product.c_str(), options.identity.manufacturer.c_str(),
               options.identity.serial.c_str(), server.socketPath().c_str());

  signals.Wait(duration);
  // Stop joins the server thread before State is read, so the counters printed below are final.
  server.Stop();
  const auto state = server.box().State();
  std::fprintf(stderr,
               "tavir-boxsim: unplugged; %llu reports taken, %llu rejected, %llu + %llu DMX slices, "
               "%llu input frames sent\n",
               static_cast<unsigned long long>(state.reportsTaken),
               static_cast<unsigned long long>(state.reportsRejected),
               static_cast<unsigned long long>(state.slices[0]),
               static_cast<unsigned long long>(state.slices[1]),
               static_cast<unsigned long long>(state.inputFramesSent));
  return 0;
}
