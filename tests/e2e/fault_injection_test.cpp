// The plug-in against a misbehaving platform: refused and broken
// connections, slow and oversized answers, rejected tokens, redirects and
// pages that point elsewhere. Every case must end in a clear message and
// exit status 1 without touching the configuration files.

#include "e2e/paths.h"

#include "sdk/common/strings/strings.h"
#include "support/fake_server.h"
#include "support/sandbox.h"
#include "support/silent_server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

namespace {

using support::FakeServer;
using support::ProcessResult;
using support::RecordedRequest;
using support::Reply;
using support::Sandbox;
using support::SkHome;

const std::string kServices = "/console/rest/v2/services";

// Every file of the home's .skyloft folder but the installed program.
std::map<std::string, std::string> ConfigFiles(const SkHome& home) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(home.path() + "/.skyloft")) {
    if (!e.is_regular_file() || e.path().filename() == "offerkeep") continue;
    files[e.path().string()] = support::ReadFile(e.path().string()).value_or("<unreadable>");
  }
  return files;
}

// The names of the files that differ between two snapshots.
std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
  std::vector<std::string> changed;
  for (const auto& [name, text] : after) {
    auto it = before.find(name);
    if (it == before.end() || it->second != text) changed.push_back(name);
  }
  for (const auto& [name, text] : before) {
    if (!after.contains(name)) changed.push_back(name);
  }
  return changed;
}

// A home logged in to the sandbox in which the plug-in has run once (its
// first run creates its own settings file).
std::unique_ptr<SkHome> NewHome(const Sandbox& sandbox) {
  auto home = std::make_unique<SkHome>(kBuild, sandbox);
  home->MustRun({"catalog", "console-api"});
  return home;
}

void SetHTTPTimeout(const SkHome& home, int seconds) {
  nlohmann::json config = nlohmann::json::parse(*support::ReadFile(home.HostConfigFile()));
  config["HTTPTimeout"] = seconds;
  support::WriteFile(home.HostConfigFile(), config.dump(2));
}

class FaultInjection : public testing::Test {
 protected:
  static void SetUpTestSuite() { sandbox_ = std::make_unique<Sandbox>(kBuild); }
  static void TearDownTestSuite() { sandbox_.reset(); }
  void TearDown() override { sandbox_->Control("DELETE", "faults"); }

  // Runs the command with the fault set; expects status 1, the message in
  // the output, and the configuration files as they were.
  ProcessResult RunFaulted(const SkHome& home, const std::vector<std::string>& args,
                           const nlohmann::json& fault, const std::string& message,
                           const std::map<std::string, std::string>& env = {}) {
    if (!fault.is_null()) sandbox_->Control("POST", "faults", fault.dump());
    const auto before = ConfigFiles(home);
    ProcessResult r = home.Run(args, env);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_TRUE(r.out.starts_with("FAILED\n") || r.out.find("\nFAILED\n") != std::string::npos) << r.out;
    EXPECT_NE(r.out.find(message), std::string::npos) << "wanted: " << message << "\ngot: " << r.out;
    EXPECT_EQ(Changed(before, ConfigFiles(home)), std::vector<std::string>{});
    return r;
  }

  static std::unique_ptr<Sandbox> sandbox_;
};
std::unique_ptr<Sandbox> FaultInjection::sandbox_;

TEST_F(FaultInjection, BrokenAnswersEndInAClearMessage) {
  auto owner = NewHome(*sandbox_);
  const SkHome& home = *owner;
  const std::vector<std::string> offerings = {"catalog", "service-offerings"};
  struct Case {
    const char* name;
    nlohmann::json fault;
    std::string message;
  } cases[] = {
      {"reset mid-body", {{"path", kServices}, {"close", true}, {"body", std::string(4096, ' ')}}, "Get \""},
      {"500 with an HTML body",
       {{"path", kServices},
        {"status", 500},
        {"body", "<html><body><h1>Internal Server Error</h1></body></html>"},
        {"headers", {{"Content-Type", "text/html"}}}},
       "Status code: 500\nDescription: <html><body><h1>Internal Server Error</h1></body></html>."},
      {"truncated JSON",
       {{"path", kServices},
        {"status", 200},
        {"body", R"({"total_results": 1, "resources": [{"metadata": {)"}},
       "invalid JSON"},
      {"redirect loop",
       {{"path", kServices},
        {"status", 302},
        {"count", 50},
        {"headers", {{"Location", sandbox_->Env("CONSOLE_API_ENDPOINT") + "/rest/v2/services"}}}},
       "Maximum (10) redirects followed"},
      {"an answer beyond 64 MB",
       {{"path", kServices},
        {"status", 200},
        {"body", std::string(1 << 20, ' ')},
        {"repeat", 65},
        {"tail", "{}"}},
       "the answer is larger than 64 MB, the most one answer may bring; giving up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunFaulted(home, offerings, c.fault, c.message);
    sandbox_->Control("DELETE", "faults");
  }
}

TEST_F(FaultInjection, RefusedConnectionAndASlowServerEndInAClearMessage) {
  auto owner = NewHome(*sandbox_);
  const SkHome& home = *owner;
  int closed_port;
  {
    FakeServer closed;
    closed_port = closed.Port();
  }
  RunFaulted(home, {"catalog", "service-offerings"}, nullptr, "Couldn't connect to server",
             {{"CONSOLE_API_ENDPOINT", "http://127.0.0.1:" + std::to_string(closed_port) + "/console"}});

  // The answer would come after 20 seconds; the limit of 1 second ends the wait.
  SetHTTPTimeout(home, 1);
  const auto start = std::chrono::steady_clock::now();
  RunFaulted(home, {"catalog", "service-offerings"}, {{"path", kServices}, {"delay_ms", 20000}}, "timed out");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

TEST_F(FaultInjection, ASilentServerIsGivenUpWithoutATimeLimit) {
  auto owner = NewHome(*sandbox_);
  const SkHome& home = *owner;
  SetHTTPTimeout(home, 0);
  support::SilentServer silent;
  ASSERT_NE(silent.Port(), 0);
  // The stall window is one second here instead of a minute.
  RunFaulted(home, {"catalog", "service-offerings"}, nullptr,
             "the server sent nothing for 1 seconds (less than 1 byte per second); giving up",
             {{"CONSOLE_API_ENDPOINT", silent.URL() + "/console"}, {"SKYLOFT_HTTP_STALL_SECONDS", "1"}});
}

TEST_F(FaultInjection, RejectedEverywhereRefreshesOnceThenAsksForALogin) {
  auto owner = NewHome(*sandbox_);
  const SkHome& home = *owner;
  for (const char* path : {"/console/*", "/uaa/*", "/iam/*"})
    sandbox_->Control("POST", "faults",
                      nlohmann::json{{"path", path}, {"status", 401}, {"count", 100}}.dump());
  const long before = sandbox_->GetStats().Requests;
  RunFaulted(home, {"catalog", "service-offerings"}, nullptr,
             "Login expired. Use 'sk login' to relogin and try again.");
  // The list, one refresh of the token that is refused, and this call.
  EXPECT_EQ(sandbox_->GetStats().Requests - before, 3);
}

TEST_F(FaultInjection, NoTokenLeavesTheSandboxThroughRedirectsOrNextPages) {
  auto owner = NewHome(*sandbox_);
  const SkHome& home = *owner;
  FakeServer elsewhere;
  elsewhere.On("GET", "/v2/services", Reply(500, R"({"statusCode": 500, "message": "elsewhere"})"));
  const std::string other = "http://localhost:" + std::to_string(elsewhere.Port());

  // Followed, but without the Authorization header.
  RunFaulted(home, {"catalog", "service-offerings"},
             {{"path", kServices}, {"status", 307}, {"headers", {{"Location", other + "/v2/services"}}}},
             "Description: elsewhere.");
  ASSERT_EQ(elsewhere.Requests().size(), 1u);
  EXPECT_EQ(elsewhere.Requests()[0].Header("Authorization"), "");

  // A console next_url is a path under the console: it stays on the sandbox.
  const nlohmann::json console_page = {
      {"total_results", 2},
      {"next_url", other + "/v2/services?page=2"},
      {"resources", {{{"metadata", {{"guid", "g1"}}}, {"entity", {{"label", "one"}}}}}}};
  RunFaulted(home, {"catalog", "service-offerings"},
             {{"path", kServices}, {"status", 200}, {"body", console_page.dump()}}, "Status code: 404");

  // A resource catalog next page on another server is refused. (The entry is
  // not a service, so the walk goes on to the next page without verifying it.)
  const nlohmann::json rc_page = {{"resources", {{{"id", "x"}, {"kind", "plan"}, {"name", "x"}}}},
                                  {"next", other + "/rc/api/v1?offset=20"}};
  RunFaulted(home, {"catalog", "service-metadata-verify"},
             {{"path", "/rc/api/v1"}, {"status", 200}, {"body", rc_page.dump()}},
             "paging stopped: the next page " + other + "/rc/api/v1?offset=20 is not on");
  EXPECT_EQ(elsewhere.Requests().size(), 1u);
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : sdk::common::strings::Bytes(bytes)) hex += {digits[c >> 4], digits[c & 15]};
  return hex;
}

// The column at which `text` starts in the first line that starts with `line_start`; -1 when none.
long ColumnOf(const std::string& out, const std::string& line_start, const std::string& text) {
  size_t line = out.starts_with(line_start) ? 0 : out.find("\n" + line_start);
  if (line == std::string::npos) return -1;
  if (line > 0) ++line;
  size_t at = out.find(text, line);
  if (at == std::string::npos || out.find('\n', line) < at) return -1;
  // The tables' width rule: a character of three UTF-8 bytes (U+FFFD among
  // them) takes two columns, any other one.
  long column = 0;
  for (size_t i = line; i < at; ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    column += (c & 0xC0) == 0x80 ? 0 : (c & 0xF0) == 0xE0 ? 2 : 1;
  }
  return column;
}

// Bytes that are not UTF-8 in a name are shown as U+FFFD, one for each
// byte of a broken sequence, and the tables keep their columns by their
// width rule, in which U+FFFD (three bytes) is two columns wide.
TEST_F(FaultInjection, NamesThatAreNotUTF8AreShownWithReplacementCharacters) {
  auto owner = NewHome(*sandbox_);
  const SkHome& home = *owner;
  const std::string bad = "bad\xff\xfe-name", shown = "bad\uFFFD\uFFFD-name";
  const std::string provider = "pr\xc3", provider_shown = "pr\uFFFD";
  const std::string page =
      R"({"total_results": 1, "total_pages": 1, "resources": [{"metadata": {"guid": "g1", "url": "/v2/services/g1",
      "created_at": "2020-01-01T00:00:00Z", "updated_at": "2020-01-02T00:00:00Z"}, "entity": {"label": ")" +
      bad + R"(", "provider": ")" + provider + R"(", "version": "1", "active": true, "description": "d"}}]})";
  auto fault = [&](const std::string& path, const std::string& body) {
    sandbox_->Control("POST", "faults",
                      nlohmann::json{{"path", path}, {"status", 200}, {"body_hex", Hex(body)}}.dump());
  };

  fault(kServices, page);
  ProcessResult r = home.Run({"catalog", "service-offerings"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(ColumnOf(r.out, "Label", "Provider"), ColumnOf(r.out, shown, provider_shown)) << r.out;
  EXPECT_NE(ColumnOf(r.out, shown, provider_shown), -1) << r.out;

  fault(kServices, page);
  r = home.Run({"catalog", "service-offering", "bad-name"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(ColumnOf(r.out, "Label:", shown), ColumnOf(r.out, "Provider:", provider_shown)) << r.out;
  EXPECT_NE(ColumnOf(r.out, "Label:", shown), -1) << r.out;

  // Whichever of the two broker services the home uses.
  fault("/console/rest/services/getServiceBrokerInfo/*",
        R"({"name": ")" + bad + R"(", "creatorId": ")" + provider +
            R"(", "owningOrg": "o", "broker_url": "https://b.example", "broker_exists": true})");
  fault("/bss/slf/provisioning/catalog/v2/serviceBrokers/*",
        R"({"name": ")" + bad + R"(", "broker_url": "https://b.example", "created_by": {"user_name": ")" +
            provider + R"("}, "owningOrganization": "o"})");
  r = home.Run({"catalog", "service-broker", "bad-name"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(ColumnOf(r.out, "Service Broker Name:", shown), -1) << r.out;

  // Verification goes on to the service's real children in the sandbox; the
  // entry lacks their rc_compatible and so fails, printing its tree.
  fault("/rc/api/v1", R"({"resources": [{"id": "postgres-db", "kind": "service", "name": ")" + bad +
                          R"(", "active": true, "disabled": false}]})");
  r = home.Run({"catalog", "service-metadata-verify"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("Verifying service " + shown + "..."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Inconsistent 'rc_compatible' properties"), std::string::npos) << r.out;
  EXPECT_EQ(ColumnOf(r.out, "Name ", shown), ColumnOf(r.out, "ID ", "postgres-db")) << r.out;
  EXPECT_NE(ColumnOf(r.out, "Name ", shown), -1) << r.out;
  EXPECT_EQ(r.out.find("\xff"), std::string::npos);
}

// Sanitizer builds hold far more memory per allocation: their peaks say
// nothing. GCC announces AddressSanitizer with a macro, clang as a feature.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasuresMemory = false;
#elif defined(__has_feature)
constexpr bool kMeasuresMemory = !__has_feature(address_sanitizer);
#else
constexpr bool kMeasuresMemory = true;
#endif

// The highest resident size of any child waited for so far, in bytes.
long PeakChildMemory() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss * 1024L;
}

TEST_F(FaultInjection, A50MBAnswerIsHeldAtMostTwiceWithOrWithoutTrace) {
  auto owner = NewHome(*sandbox_);
  const SkHome& home = *owner;
  constexpr long kSize = 50L << 20;
  const nlohmann::json fault = {{"path", kServices},
                                {"status", 500},
                                {"body", std::string(1 << 20, 'x')},
                                {"repeat", 50},
                                {"headers", {{"Content-Type", "text/html"}}}};
  ProcessResult r = RunFaulted(home, {"catalog", "service-offerings"}, fault, "Description: xxx");
  EXPECT_NE(r.out.find("xxx [... " + std::to_string(kSize - 4096) + " more bytes left out]."),
            std::string::npos);
  EXPECT_LT(r.out.size(), 8192u);
  // No other child of this test (sk api, sk login, sk plugin install) comes near the size.
  if (kMeasuresMemory) {
    EXPECT_LT(PeakChildMemory(), 3 * kSize) << PeakChildMemory();
  }

  support::TempDir trace;
  RunFaulted(home, {"catalog", "service-offerings"}, fault, "more bytes left out",
             {{"SKYLOFT_TRACE", trace.Path("trace.log")}});
  EXPECT_GT(std::filesystem::file_size(trace.Path("trace.log")), static_cast<uintmax_t>(kSize));
  if (kMeasuresMemory) {
    EXPECT_LT(PeakChildMemory(), 3 * kSize) << PeakChildMemory();
  }
}

// A named pipe as trace file whose reader leaves after the first bytes: the
// command goes on and ends as usual, with one warning (in the user's
// language) that the trace has stopped.
TEST_F(FaultInjection, ATracePipeWhoseReaderLeavesEndsTheTraceWithOneWarning) {
  auto owner = NewHome(*sandbox_);
  const SkHome& home = *owner;
  support::TempDir dir;
  const std::string fifo = dir.Path("trace.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::thread leaves([reader] {
    pollfd p{reader, POLLIN, 0};
    char first[16];
    for (int i = 0; i < 600 && ::read(reader, first, sizeof first) <= 0; ++i) ::poll(&p, 1, 100);
    ::close(reader);
  });
  ProcessResult r = home.Run({"catalog", "service-offerings"}, {{"SKYLOFT_TRACE", fifo}});
  leaves.join();
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string warning = "Tracing to '" + fifo + "' has stopped:\nwrite " + fifo + ": broken pipe\n\n";
  const size_t at = r.err.find(warning);
  EXPECT_NE(at, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(warning, at + 1), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("\nOK\n"), std::string::npos) << r.out;
}

}  // namespace
