// Hostile scene files: thousands of deterministic mutations of the glTF
// samples and of the demo's own scene file, each loaded by the load_check
// harness's worker, a process with its own OpenGL context that checks file
// after file (a fault ends it, and the next file gets a new one). Every load
// must end with status 0 (loaded) or 1 (import error or fatal stop): no
// signal, no sanitizer report, no hang.
//
// Limits of a worker: LOAD_TIME_LIMIT of wall time for each load, and
// MEMORY_CAP_MB (4 GiB) of memory: RLIMIT_AS in the normal build; under
// AddressSanitizer, which reserves terabytes of shadow address space, the
// sanitizer allocator's malloc limit instead.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostile/harness_server.hpp"
#include "hostile/mutations.hpp"
#include "support/case_name.hpp"

namespace veltrane::testing::hostile {
namespace {

namespace fs = std::filesystem;

constexpr auto LOAD_TIME_LIMIT = std::chrono::seconds(60);
constexpr std::size_t MEMORY_CAP_MB = 4096;
constexpr std::size_t LARGE_FIXTURE_BYTES = 1u << 20;
constexpr std::size_t LARGE_FIXTURE_MUTANTS = 24;
// The status a sanitizer report ends a child with; 1 would read as a clean stop.
constexpr int SANITIZER_EXIT_STATUS = 99;

// g++ says so by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

std::string env_or_empty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A server whose children load under the suite's limits, warmed up with the
// unmutated fixtures.
std::unique_ptr<HarnessServer> start_server(const std::vector<std::string>& warm_up) {
  std::vector<std::string> args = {VELTRANE_LOAD_CHECK_PATH, "--serve",
                                   std::to_string(std::chrono::milliseconds(LOAD_TIME_LIMIT).count()),
                                   SANITIZED ? "0" : std::to_string(MEMORY_CAP_MB)};
  args.insert(args.end(), warm_up.begin(), warm_up.end());
  std::vector<std::string> environment = {"MESA_SHADER_CACHE_DISABLE=true"};
  if (SANITIZED) {
    const std::string exit_status = ":exitcode=" + std::to_string(SANITIZER_EXIT_STATUS);
    environment.push_back("ASAN_OPTIONS=" + env_or_empty("ASAN_OPTIONS") +
                          ":malloc_limit_mb=" + std::to_string(MEMORY_CAP_MB) + exit_status);
    environment.push_back("UBSAN_OPTIONS=" + env_or_empty("UBSAN_OPTIONS") + exit_status);
  }
  return std::make_unique<HarnessServer>(args, environment);
}

// The sample models of tests/data/gltf-samples, each as .glb and .gltf, then
// the demo's scene file. The list is written out rather than read from the
// disk: a missing file fails its own tests instead of the listing.
std::vector<fs::path> fixture_paths() {
  const char* models[] = {"Box",        "BoxAnimated",          "Cameras",
                          "SimpleMorph", "SimpleSkin",          "SimpleSparseAccessor",
                          "TriangleWithoutIndices"};
  std::vector<fs::path> paths;
  for (const char* model : models)
    for (const char* extension : {".glb", ".gltf"})
      paths.push_back(fs::path(VELTRANE_SAMPLES_DIR) / (std::string(model) + extension));
  paths.push_back(fs::path(VELTRANE_ASSET_ROOT) / "res/models/final/final.glb");
  return paths;
}

// How one load ended, as the report counts it.
struct Verdict {
  bool acceptable;
  std::string kind;  // "loaded", "import failed", "fatal stop: <message>", or the fault
};

std::string outcome_of(const std::string& out) {
  const std::string prefix = "load_check: ";
  const auto at = out.rfind(prefix);
  if (at == std::string::npos) return {};
  return out.substr(at + prefix.size(), out.find('\n', at) - at - prefix.size());
}

// Stop messages name indices and sizes; the report groups them without.
std::string without_numbers(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool digit = c >= '0' && c <= '9';
    if (!digit) out += c;
    else if (out.empty() || out.back() != '#') out += '#';
  }
  return out.size() > 110 ? out.substr(0, 110) + "..." : out;
}

Verdict judge(const std::optional<CheckRecord>& record) {
  if (!record) return {false, "harness server ended"};
  const CheckRecord& end = *record;
  const bool sanitizer_report = end.err.find("ERROR: AddressSanitizer") != std::string::npos ||
                                end.err.find("ERROR: LeakSanitizer") != std::string::npos ||
                                end.err.find("runtime error:") != std::string::npos;
  if (sanitizer_report) return {false, "sanitizer report"};
  if (end.kind == "timeout") return {false, "timeout"};
  if (end.kind != "exited") return {false, end.kind + " " + std::to_string(end.code)};
  const std::string outcome = outcome_of(end.out);
  if (end.code == 0 && outcome == "loaded") return {true, "loaded"};
  if (end.code == 1 && outcome == "import failed") return {true, "import failed"};
  if (end.code == 1 && outcome.starts_with("fatal stop: "))
    return {true, "fatal stop: " + without_numbers(outcome.substr(12))};
  return {false, "exit status " + std::to_string(end.code) + (outcome.empty() ? " without outcome" : ": " + outcome)};
}

struct Failure {
  std::string fixture, what, kind, kept_as, err_head;
};

struct Report {
  std::size_t tried = 0;
  std::map<std::string, std::size_t> by_kind;
  std::vector<Failure> failures;
  std::chrono::steady_clock::duration slowest{};
  std::string slowest_what;

  std::string text(const std::string& family) const {
    std::string out = "Hostile scene files, " + family + ": " + std::to_string(tried) + " files tried, " +
                      std::to_string(failures.size()) + " faults\n";
    for (const auto& [kind, count] : by_kind) out += "  " + std::to_string(count) + "  " + kind + "\n";
    out += "  slowest check (the first waits for the server's warm-up): " +
           std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count()) + " ms (" +
           slowest_what + ")\n";
    return out;
  }
};

fs::path report_dir() { return fs::path(VELTRANE_HOSTILE_REPORT_DIR); }

// One family's mutants of one fixture, checked one after the other by a
// server warmed up with the fixture itself; ctest runs the pairs in parallel.
class HostileFiles : public ::testing::TestWithParam<std::tuple<Family, fs::path>> {};

TEST_P(HostileFiles, EveryLoadEndsInSuccessErrorOrFatalStop) {
  const auto& [family, fixture_path] = GetParam();
  const Fixture fixture = Fixture::read(fixture_path);
  Rng rng(std::string(family.name) + "/" + fixture.name);
  std::vector<Mutant> mutants = family.make(fixture, rng);
  // Each load of a large file (the demo's, with its images) takes seconds
  // under the sanitizers: a sample of its mutants keeps the test short.
  if (fixture.bytes.size() > LARGE_FIXTURE_BYTES) mutants = rng.sample(mutants, LARGE_FIXTURE_MUTANTS);
  if (mutants.empty()) GTEST_SKIP() << family.name << " does not apply to " << fixture.name;

  const std::string label = std::string(family.name) + "-" + fixture.name;
  const auto file = fs::temp_directory_path() /
                    ("veltrane-hostile-" + std::to_string(::getpid()) + fs::path(fixture.name).extension().string());
  fs::create_directories(report_dir() / "faults");
  auto server = start_server({fixture_path.string()});
  Report report;
  for (const Mutant& mutant : mutants) {
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(mutant.bytes.data()), static_cast<std::streamsize>(mutant.bytes.size()));
    }
    const auto start = std::chrono::steady_clock::now();
    const auto record = server->check(file.string());
    const auto took = std::chrono::steady_clock::now() - start;
    const Verdict verdict = judge(record);
    // A server that has gone says why on its own error stream; it is
    // replaced, so that one fault is counted once.
    const std::string server_error = record ? "" : server->error_tail();
    if (!record) server = start_server({fixture_path.string()});
    ++report.tried;
    ++report.by_kind[verdict.kind];
    if (took > report.slowest) {
      report.slowest = took;
      report.slowest_what = mutant.what.substr(0, 80);
    }
    if (!verdict.acceptable) {
      // Kept for replay: load_check <file>.
      const auto kept = report_dir() / "faults" /
                        (label + "-" + std::to_string(report.failures.size()) + fs::path(fixture.name).extension().string());
      fs::copy_file(file, kept, fs::copy_options::overwrite_existing);
      report.failures.push_back({fixture.name, mutant.what, verdict.kind, kept.string(), record ? record->err.substr(0, 1500) : server_error});
    }
  }
  fs::remove(file);

  const std::string text = report.text(label);
  std::printf("%s", text.c_str());
  std::ofstream(report_dir() / (label + ".txt")) << text;
  for (const auto& f : report.failures)
    ADD_FAILURE() << f.kind << " on " << f.fixture << " (" << f.what.substr(0, 200) << "), kept as " << f.kept_as
                  << "\n"
                  << f.err_head;
}

INSTANTIATE_TEST_SUITE_P(Mutations, HostileFiles,
                         ::testing::Combine(::testing::ValuesIn(families()), ::testing::ValuesIn(fixture_paths())),
                         [](const auto& info) {
                           return case_name(std::string(std::get<0>(info.param).name) + "_" +
                                            std::get<1>(info.param).filename().string());
                         });

// The harness itself: unmutated files end as the samples' index says, so the
// suite cannot pass by every load failing for a reason of its own.
struct KnownFile {
  const char* name;
  int status;
  const char* outcome;
};

// Every file but "missing.glb" is there: a case whose file is missing by
// mistake fails before it checks anything.
class KnownFiles : public ::testing::TestWithParam<KnownFile> {
 protected:
  void SetUp() override {
    const std::string name = GetParam().name;
    path = name == "final.glb" ? fs::path(VELTRANE_ASSET_ROOT) / "res/models/final/final.glb"
                               : fs::path(VELTRANE_SAMPLES_DIR) / name;
    ASSERT_TRUE(name == "missing.glb" || fs::exists(path)) << "the fixture " << path << " is missing";
  }
  fs::path path;
};

TEST_P(KnownFiles, ServedCheckReportsTheLoadAsItEnds) {
  const auto& known = GetParam();
  const auto server = start_server({});
  const auto record = server->check(path.string());
  ASSERT_TRUE(record.has_value()) << server->error_tail();
  ASSERT_EQ(record->kind, "exited") << record->err;
  EXPECT_EQ(record->code, known.status) << record->out << record->err;
  EXPECT_EQ(outcome_of(record->out), known.outcome) << record->out << record->err;
}

TEST_P(KnownFiles, SingleFileRunEndsWithTheSameStatus) {
  const auto& known = GetParam();
  const std::string command = std::string(VELTRANE_LOAD_CHECK_PATH) + " '" + path.string() + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), known.status);
}

// The server forks its workers, so it must never hold an OpenGL context:
// once a file has been checked it still has no connection to the X server
// (a context needs one) and no thread besides its own (a driver starts some).
TEST(HarnessServerProcess, HoldsNoContextWhileItsWorkerChecks) {
  const auto server = start_server({});
  const auto record = server->check((fs::path(VELTRANE_SAMPLES_DIR) / "Box.glb").string());
  ASSERT_TRUE(record.has_value()) << server->error_tail();
  EXPECT_EQ(outcome_of(record->out), "loaded") << record->out << record->err;
  const fs::path process = "/proc/" + std::to_string(server->pid());
  std::vector<std::string> sockets;
  for (const auto& fd : fs::directory_iterator(process / "fd")) {
    std::error_code unreadable;
    const std::string target = fs::read_symlink(fd.path(), unreadable).string();
    if (target.starts_with("socket:")) sockets.push_back(fd.path().filename().string() + " -> " + target);
  }
  EXPECT_TRUE(sockets.empty()) << "the server has a connection open: " << sockets.front();
  const auto threads = std::distance(fs::directory_iterator(process / "task"), fs::directory_iterator());
  EXPECT_EQ(threads, 1);
}

// The worker processes (children) of the server, from the kernel's list.
std::string children_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  return {std::istreambuf_iterator<char>(in), {}};
}

// A worker's verdict on a file does not depend on the files it checked
// before: the texture units one check takes are free again for the next, so
// the hundredth load of the demo's scene (three textures each) fares as the
// first, far past the units a context has.
TEST(HarnessServerProcess, OneWorkerLoadsTheDemosSceneAHundredTimes) {
  const fs::path scene = fs::path(VELTRANE_ASSET_ROOT) / "res/models/final/final.glb";
  ASSERT_TRUE(fs::exists(scene)) << "the fixture " << scene << " is missing";
  const auto server = start_server({});
  std::string worker;
  for (int copy = 1; copy <= 100; ++copy) {
    const auto record = server->check(scene.string());
    ASSERT_TRUE(record.has_value()) << server->error_tail();
    ASSERT_EQ(record->kind, "exited") << "load " << copy << ": " << record->err;
    ASSERT_EQ(outcome_of(record->out), "loaded") << "load " << copy << ": " << record->out << record->err;
    if (copy == 1) worker = children_of(server->pid());
  }
  EXPECT_FALSE(worker.empty());
  EXPECT_EQ(children_of(server->pid()), worker) << "the loads were not all checked by one worker";
}

INSTANTIATE_TEST_SUITE_P(
    Samples, KnownFiles,
    ::testing::Values(KnownFile{"Box.glb", 0, "loaded"}, KnownFile{"BoxAnimated.gltf", 0, "loaded"},
                      KnownFile{"SimpleSkin.glb", 0, "loaded"},
                      KnownFile{"Cameras.glb", 1, "fatal stop: Orthographic camera not supported"},
                      KnownFile{"final.glb", 0, "loaded"}, KnownFile{"missing.glb", 1, "import failed"}),
    [](const auto& info) { return case_name(info.param.name); });

}  // namespace
}  // namespace veltrane::testing::hostile
