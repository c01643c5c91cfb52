// The scene import ("导入Excel场景文件...") on generated ".xlsx" workbooks: normal ones of every size
// up to 10 MB and small hostile ones that inflate to hundreds of megabytes. Each import runs in a
// child process of its own, so its peak resident memory is measured whole (libzip, zlib and pugixml
// allocate with malloc), less what an idle child with the same console holds. Counters: file_MB, the
// workbook's size; peak_MB, the import's peak memory; cpu_s, its processor time; scenes, what was
// imported (0 when refused).
//
//   build/bench/bench_workbook_import --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "console/core/spreadsheet/spreadsheet_import.h"

namespace {

namespace fs = std::filesystem;

// A part made of a head, a body written piece by piece by a generator, and a tail, deflated as
// libzip asks for it: bombs of hundreds of megabytes never exist whole in memory.
struct GeneratedPart {
  std::string head;
  std::function<bool(std::string&)> nextPiece;  // appends a piece; false once the body is done
  std::string tail;
};

struct PartReader {
  GeneratedPart part;
  std::string pending;
  std::size_t offset = 0;
  int stage = 0;
};

zip_int64_t ReadGenerated(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* part = static_cast<PartReader*>(userdata);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      part->pending = part->part.head;
      part->offset = 0;
      part->stage = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      while (part->pending.size() - part->offset < length && part->stage < 2) {
        part->pending.erase(0, part->offset);
        part->offset = 0;
        if (part->stage == 0 && !part->part.nextPiece(part->pending)) part->stage = 1;
        if (part->stage == 1) {
          part->pending += part->part.tail;
          part->stage = 2;
        }
      }
      const std::size_t count = std::min<std::size_t>(length, part->pending.size() - part->offset);
      std::memcpy(data, part->pending.data() + part->offset, count);
      part->offset += count;
      return static_cast<zip_int64_t>(count);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      return sizeof(*stat);
    }
    case ZIP_SOURCE_ERROR:
      return 2 * sizeof(int);
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      return -1;
  }
}

const char* const kWorkbookXml =
    R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
    R"(<sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const char* const kRelationsXml =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
    R"(</Relationships>)";
const char* const kSheetHead =
    R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";

std::string SheetHead(const std::string& dimension = {}) {
  std::string head = kSheetHead;
  if (!dimension.empty()) head += R"(<dimension ref=")" + dimension + R"("/>)";
  return head + "<sheetData>";
}
const std::string kSheetTail = "</sheetData></worksheet>";

// Writes a workbook of a sheet part and, when given, a shared-strings part.
void WriteWorkbook(const fs::path& path, GeneratedPart sheetPart, GeneratedPart stringsPart = {{}, {}, {}}) {
  PartReader sheet{std::move(sheetPart), {}, 0, 0};
  PartReader strings{std::move(stringsPart), {}, 0, 0};
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) std::abort();
  const auto addText = [&](const char* name, const char* text) {
    zip_file_add(archive, name, zip_source_buffer(archive, text, std::strlen(text), 0), ZIP_FL_OVERWRITE);
  };
  addText("xl/workbook.xml", kWorkbookXml);
  addText("xl/_rels/workbook.xml.rels", kRelationsXml);
  zip_file_add(archive, "xl/worksheets/sheet1.xml", zip_source_function(archive, ReadGenerated, &sheet),
               ZIP_FL_OVERWRITE);
  if (strings.part.nextPiece) {
    zip_file_add(archive, "xl/sharedStrings.xml", zip_source_function(archive, ReadGenerated, &strings),
                 ZIP_FL_OVERWRITE);
  }
  if (zip_close(archive) != 0) std::abort();
}

// A body of `count` copies of what `make(i)` writes.
std::function<bool(std::string&)> Repeat(std::size_t count,
                                         std::function<void(std::size_t, std::string&)> make) {
  auto next = std::make_shared<std::size_t>(0);
  return [=](std::string& out) {
    for (int batch = 0; batch < 4096 && *next < count; ++batch) make((*next)++, out);
    return *next < count;
  };
}

std::function<bool(std::string&)> RepeatText(std::size_t count, std::string unit) {
  return Repeat(count, [unit](std::size_t, std::string& out) { out += unit; });
}

std::string ColumnName(int column) {
  std::string name;
  for (; column > 0; column = (column - 1) / 26)
    name.insert(name.begin(), static_cast<char>('A' + (column - 1) % 26));
  return name;
}

// Scene rows as a spreadsheet program writes them: number, hold, fade, time point, then `channels`
// levels, every cell with its reference.
GeneratedPart SceneSheet(std::size_t rows, int channels) {
  auto random = std::make_shared<std::mt19937>(42);
  return {SheetHead(),
          Repeat(rows,
                 [=](std::size_t i, std::string& out) {
                   const std::string r = std::to_string(i + 1);
                   out += "<row r=\"" + r + "\">";
                   for (int c = 1; c <= channels + 4; ++c) {
                     const unsigned value = c == 1 ? static_cast<unsigned>(i) : (*random)() % 256;
                     out += "<c r=\"" + ColumnName(c) + r + "\"><v>" + std::to_string(value) + "</v></c>";
                   }
                   out += "</row>";
                 }),
          kSheetTail};
}

struct Case {
  const char* name;
  std::function<void(const fs::path&)> write;
};

const Case kCases[] = {
    {"normal/100_scenes_x_32_channels", [](const fs::path& p) { WriteWorkbook(p, SceneSheet(101, 32)); }},
    {"normal/3000_scenes_x_512_channels", [](const fs::path& p) { WriteWorkbook(p, SceneSheet(3001, 512)); }},
    // Rows beyond the program's size are read for the used range and left out.
    {"normal/10MB_22000_rows_x_100_channels",
     [](const fs::path& p) { WriteWorkbook(p, SceneSheet(22000, 100)); }},
    {"hostile/shared_strings_bomb",
     [](const fs::path& p) {
       WriteWorkbook(
           p, {SheetHead(), RepeatText(1, R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)"), kSheetTail},
           {"<sst>", RepeatText(8'000'000, "<si><t>a</t></si>"), "</sst>"});
     }},
    {"hostile/one_row_cell_bomb",
     [](const fs::path& p) {
       WriteWorkbook(p, {SheetHead() + R"(<row r="1">)", RepeatText(6'000'000, R"(<c r="A1"/>)"),
                         "</row>" + kSheetTail});
     }},
    {"hostile/sheet_of_tiny_cells",
     [](const fs::path& p) {
       WriteWorkbook(p, {SheetHead(),
                         RepeatText(
                             200'000, "<row>" +
                                          [] {
                                            std::string cells;
                                            for (int i = 0; i < 400; ++i) cells += "<c/>";
                                            return cells;
                                          }() +
                                          "</row>"),
                         kSheetTail});
     }},
    {"hostile/declared_range_of_a_whole_sheet",
     [](const fs::path& p) {
       WriteWorkbook(
           p, {SheetHead("A1:XFD1048576"),
               RepeatText(
                   1, R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="B2"><v>2</v></c></row>)"),
               kSheetTail});
     }},
    {"hostile/long_shared_string_in_every_cell",
     [](const fs::path& p) {
       WriteWorkbook(p,
                     {SheetHead(),
                      RepeatText(
                          3001, "<row>" +
                                    [] {
                                      std::string cells;
                                      for (int i = 0; i < 516; ++i) cells += R"(<c t="s"><v>0</v></c>)";
                                      return cells;
                                    }() +
                                    "</row>"),
                      kSheetTail},
                     {"<sst><si><t>", RepeatText(100'000, "x"), "</t></si></sst>"});
     }},
};

class Console {
 public:
  Console() { show.maxStep = 3000; }
  tavir::ShowData show;
  tavir::ConsoleModes modes;
  struct Quiet : tavir::OperatorPort {
    void Message(const std::string& text, const std::string&) override { last = text; }
    bool Ask(const std::string&, const std::string&) override { return false; }
    std::optional<fs::path> ChooseOpenFile(const tavir::FileDialogRequest&) override { return std::nullopt; }
    std::optional<fs::path> ChooseSaveFile(const tavir::FileDialogRequest&) override { return std::nullopt; }
    int ChooseSaveUniverses(int initial) override { return initial; }
    std::string last;
  } port;
  tavir::ProgramEditor editor{show, modes, port};
  tavir::SpreadsheetImport importer{show, editor, modes, port};
};

struct ChildRun {
  double seconds = 0;
  double cpuSeconds = 0;
  double peakMegabytes = 0;
  int scenes = 0;
};

constexpr const char* kChildFlag = "--import-in-child";

// The child's side: a fresh console, the import of `path` (or none when it is empty), and its
// figures on stdout.
int RunChild(const char* path) {
  const auto start = std::chrono::steady_clock::now();
  Console console;
  if (*path != '\0') console.importer.ImportWorkbook(path);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::printf("%.6f %.6f %ld %d\n", seconds, cpu, usage.ru_maxrss, console.editor.sceneCount());
  if (!console.port.last.empty()) std::fprintf(stderr, "  (%s)\n", console.port.last.c_str());
  return 0;
}

// Runs the import in a new process of this program, so that its peak memory is its own and not
// hidden in heap pages a forked child would inherit.
ChildRun InChild(const std::string& path) {
  const std::string command =
      "'" + fs::read_symlink("/proc/self/exe").string() + "' " + kChildFlag + " '" + path + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> child(::popen(command.c_str(), "r"), ::pclose);
  ChildRun run;
  long kilobytes = 0;
  if (!child ||
      std::fscanf(child.get(), "%lf %lf %ld %d", &run.seconds, &run.cpuSeconds, &kilobytes, &run.scenes) != 4)
    std::abort();
  run.peakMegabytes = static_cast<double>(kilobytes) / 1024.0;
  return run;
}

const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path path = fs::temp_directory_path() / ("tavir-workbook-bench-" + std::to_string(::getpid()));
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

void ImportWorkbook(benchmark::State& state, const Case& c) {
  const fs::path path = Folder() / (std::string(std::strrchr(c.name, '/') + 1) + ".xlsx");
  if (!fs::exists(path)) c.write(path);
  const ChildRun idle = InChild("");
  ChildRun run;
  for (auto _ : state) {
    run = InChild(path.string());
    state.SetIterationTime(run.seconds);
  }
  state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
  state.counters["peak_MB"] = run.peakMegabytes - idle.peakMegabytes;
  // On a shared machine the wall time includes waiting for a core; this does not.
  state.counters["cpu_s"] = run.cpuSeconds - idle.cpuSeconds;
  state.counters["scenes"] = run.scenes;
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const Case& c : kCases) {
    benchmark::RegisterBenchmark(c.name, ImportWorkbook, c)
        ->UseManualTime()
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], kChildFlag) == 0) return RunChild(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(Folder());
  return 0;
}
