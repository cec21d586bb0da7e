#include "sdk/skyloft/trace/printer.h"
#include "sdk/skyloft/trace/sanitize.h"
#include "sdk/skyloft/trace/visible.h"
#include "support/openpty.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace sdk::skyloft::trace {
namespace {

namespace fs = std::filesystem;

TEST(TraceLogger, SettingChoosesTheDestination) {
  EXPECT_FALSE(NewLogger("")->Enabled());
  EXPECT_FALSE(NewLogger("False")->Enabled());
  EXPECT_FALSE(NewLogger("FALSE")->Enabled());

  testing::internal::CaptureStderr();
  std::shared_ptr<Printer> err = NewLogger("TRUE");
  err->Print("to stderr");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\n");

  support::TempDir dir;
  fs::path file = fs::path(dir.path()) / "Trace.LOG";
  { std::ofstream(file) << "earlier\n"; }
  NewLogger(file.string())->Print("appended");
  EXPECT_EQ(support::ReadFile(fs::path(file).string()).value_or(""), "earlier\nappended\n");
}

TEST(TraceLogger, EachCallIsOneLine) {
  support::TempDir dir;
  fs::path file = fs::path(dir.path()) / "t.log";
  std::shared_ptr<PrinterCloser> log = NewFileLogger(file.string());
  log->Print("a");
  log->Print("b\n");
  log->Print("");
  log->Println("c");
  log->Println("d\n");
  log->Print("100% %s");
  EXPECT_EQ(log->Close(), nullptr);
  EXPECT_EQ(support::ReadFile(fs::path(file).string()).value_or(""), "a\nb\n\nc\nd\n\n100% %s\n");
}

TEST(TraceLogger, NewTraceFileIsPrivate) {
  support::TempDir dir;
  fs::path file = fs::path(dir.path()) / "new.log";
  ::umask(0);
  NewFileLogger(file.string())->Print("x");
  ::umask(022);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
}

TEST(TraceLogger, ExistingTraceFileIsMadePrivateAndKept) {
  support::TempDir dir;
  fs::path file = fs::path(dir.path()) / "old.log";
  for (mode_t mode : {mode_t{0644}, mode_t{0666}}) {
    { std::ofstream(file) << "before\n"; }
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    NewFileLogger(file.string())->Print("after");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600) << std::oct << mode;
    EXPECT_EQ(support::ReadFile(file), "before\nafter\n");
  }
}

TEST(TraceLogger, UnopenableFileFallsBackToStderrAfterOneMessage) {
  support::TempDir dir;
  std::string path = (fs::path(dir.path()) / "missing" / "t.log").string();
  testing::internal::CaptureStderr();
  std::shared_ptr<PrinterCloser> log = NewFileLogger(path);
  log->Print("REQUEST");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "An error occurred when creating log file '" + path +
                                                        "':\nopen " + path +
                                                        ": no such file or directory\n\nREQUEST\n");
  EXPECT_FALSE(fs::exists(path));
}

// A named pipe is written only while it has a reader: without one the
// open fails like any other, and once the reader has gone the trace ends
// with one warning while the process goes on (no SIGPIPE).
TEST(TraceLogger, NamedPipeWithoutReaderFallsBackAndOneThatLosesItsReaderStops) {
  support::TempDir dir;
  const std::string fifo = (fs::path(dir.path()) / "trace.fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  testing::internal::CaptureStderr();
  NewFileLogger(fifo)->Print("REQUEST");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "An error occurred when creating log file '" + fifo +
                                                        "':\nopen " + fifo +
                                                        ": no such device or address\n\nREQUEST\n");

  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  testing::internal::CaptureStderr();
  std::shared_ptr<PrinterCloser> log = NewFileLogger(fifo);
  log->Print("one");
  char got[16] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 4);
  EXPECT_STREQ(got, "one\n");
  ::close(reader);
  log->Print("two");
  log->Print("three");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Tracing to '" + fifo + "' has stopped:\nwrite " + fifo + ": broken pipe\n\n");
}

// A file reached through a descriptor of the process is someone else's (a
// shared log that standard error goes to): its mode stays.
TEST(TraceLogger, FileReachedThroughADescriptorKeepsItsMode) {
  support::TempDir dir;
  const fs::path shared = fs::path(dir.path()) / "shared.log";
  { std::ofstream(shared) << "before\n"; }
  ASSERT_EQ(::chmod(shared.c_str(), 0644), 0);
  int fd = ::open(shared.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const fs::path link = fs::path(dir.path()) / "link.log";
  fs::create_symlink("/dev/fd/" + std::to_string(fd), link);
  std::vector<std::string> paths{"/dev/fd/" + std::to_string(fd), link.string()};
  // Linux reaches the descriptor through /proc as well; macOS has no /proc.
  if (fs::exists("/proc/self/fd")) paths.insert(paths.begin(), "/proc/self/fd/" + std::to_string(fd));
  std::string written = "before\n";
  for (const std::string& path : paths) {
    NewFileLogger(path)->Print(path);
    written += path + "\n";
    struct stat st {};
    ASSERT_EQ(::stat(shared.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644) << path;
  }
  ::close(fd);
  EXPECT_EQ(support::ReadFile(shared.string()), written);

  // Standard error itself, here a file of the test's capture.
  testing::internal::CaptureStderr();
  ASSERT_EQ(::fchmod(STDERR_FILENO, 0644), 0);
  NewFileLogger("/dev/stderr")->Print("to the shared log");
  struct stat st {};
  ASSERT_EQ(::fstat(STDERR_FILENO, &st), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "to the shared log\n");
  EXPECT_EQ(st.st_mode & 0777, 0644);
}

// Standard error or a file named like /dev/tty on a terminal: the callers
// show traced data in a visible form there, and only there.
TEST(TraceLogger, KnowsWhetherItWritesToATerminal) {
  int leader = -1, follower = -1;
  ASSERT_EQ(::openpty(&leader, &follower, nullptr, nullptr, nullptr), 0);
  const std::string tty = ::ttyname(follower);
  std::shared_ptr<PrinterCloser> on_tty = NewFileLogger(tty);
  EXPECT_TRUE(on_tty->Terminal());
  on_tty->Print("x");
  char got[8] = {};
  EXPECT_GT(::read(leader, got, sizeof got - 1), 0);
  EXPECT_EQ(got[0], 'x');
  EXPECT_EQ(on_tty->Close(), nullptr);
  ::close(follower);
  ::close(leader);

  support::TempDir dir;
  EXPECT_FALSE(NewFileLogger((fs::path(dir.path()) / "t.log").string())->Terminal());
  EXPECT_FALSE(NullLogger().Terminal());
}

TEST(TraceVisible, ControlCharactersShowAndLineEndsStay) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nX-Note: \x1b]52;c;QQ==\x07\r\n\r\n{}",
       "HTTP/1.1 200 OK\r\nX-Note: \\x1b]52;c;QQ==\\x07\r\n\r\n{}"},
      // Only a carriage return that ends a line stays; tab and line feed stay.
      {"a\rb\r\r\nc\td\n\r", "a\\x0db\\x0d\r\nc\td\n\\x0d"},
      {"\x1b[2J\x7f \xc2\x9b"
       "31m \x9b \xc3\xa9",
       "\\x1b[2J\\x7f \\u009b31m \\x9b \xc3\xa9"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Visible(c.in), c.want) << c.in;
}

TEST(TraceSanitize, MasksSecrets) {
  const std::string M = "[PRIVATE DATA HIDDEN]";
  struct Case {
    std::string in, want;
  } cases[] = {
      {"GET / HTTP/1.1\r\nAuthorization: Bearer abc.def\r\nAccept: x\r\n",
       "GET / HTTP/1.1\r\nAuthorization: " + M + "\nAccept: x\r\n"},
      {"X-Auth-Token: t1\r\n", "X-Auth-Token: " + M + "\n"},
      // Header names in any letter case.
      {"authorization: bearer abc\nx-auth-TOKEN: t", "authorization: " + M + "\nx-auth-TOKEN: " + M},
      {"Not-Authorization: keep", "Not-Authorization: keep"},
      {"grant_type=password&password=s3cret&username=u", "grant_type=password&password=" + M + "&username=u"},
      // The last field of a form body too.
      {"username=u&password=s3cret", "username=u&password=" + M},
      {"grant_type=refresh_token&refresh_token=r1", "grant_type=refresh_token&refresh_token=" + M},
      {"apikey=k1&x=1", "apikey=" + M + "&x=1"},
      {"a=1&apikey=k1\r\n", "a=1&apikey=" + M + "\r\n"},
      {R"({"access_token": "abc", "token_type":"bearer", "expires_in": 3600})",
       R"({"access_token":")" + M + R"(", "token_type":")" + M + R"(", "expires_in": 3600})"},
      {R"({"Password":"a,b","user":"bob"})", R"({"Password":")" + M + R"(","user":"bob"})"},
      {R"({"password":"say \"hi\", ok"})", R"({"password":")" + M + R"("})"},
      {R"({"APIKey":"k","passcode":"1234","uaa_token":"u"})",
       R"({"APIKey":")" + M + R"(","passcode":")" + M + R"(","uaa_token":")" + M + R"("})"},
      {R"({"token_count": 3, "tokens": ["a"], "name": "token"})",
       R"({"token_count": 3, "tokens": ["a"], "name": "token"})"},
      // White space before the colon too.
      {"{\"access_token\" : \"abc\",\n  \"refresh_token\"\t:\"r\"}",
       R"({"access_token":")" + M + "\",\n  \"refresh_token\":\"" + M + "\"}"},
      {"Set-Cookie: session=abc; HttpOnly\r\nCookie: a=b\r\nX-Cookie-Note: keep\r\n",
       "Set-Cookie: " + M + "\nCookie: " + M + "\nX-Cookie-Note: keep\r\n"},
      {"grant_type=x&client_secret=s1&uaa_client_secret=s2&z=1",
       "grant_type=x&client_secret=" + M + "&uaa_client_secret=" + M + "&z=1"},
      {R"({"client_secret": "s", "Secret_Key":"k"})",
       R"({"client_secret":")" + M + R"(", "Secret_Key":")" + M + R"("})"},
      {"Proxy-Authorization: Basic dTpw\r\nX-Api-Key: k1\r\nx-api-key: k2\r\nX-Api-Keys-Left: 3\r\n",
       "Proxy-Authorization: " + M + "\nX-Api-Key: " + M + "\nx-api-key: " + M + "\nX-Api-Keys-Left: 3\r\n"},
      {R"({"api_key": "k1", "IAM_API_KEY":"k2", "api-key":"k3", "apikey_id":"k4", "api":"keep"})",
       R"({"api_key":")" + M + R"(", "IAM_API_KEY":")" + M + R"(", "api-key":")" + M + R"(", "apikey_id":")" +
           M + R"(", "api":"keep"})"},
      {"api_key=k1&api-key=k2&api=keep", "api_key=" + M + "&api-key=" + M + "&api=keep"},
      // Header names only at the start of a line and right before the colon;
      // names fold as in Unicode (KELVIN SIGN for k, LONG S for s).
      {"x\rCookie: a\nCookie : b\nCookie:", "x\rCookie: a\nCookie : b\nCookie: " + M},
      {"Coo\u212Aie: a\n\u017Fet-cookie: b", "Coo\u212Aie: " + M + "\n\u017Fet-cookie: " + M},
      // Form names match inside longer names and only in small letters; a
      // value runs over line breaks to a later '&'; a vertical tab is not
      // white space.
      {"xpassword=a\nb&PASSWORD=c&my_Secret=d&our_secret=e",
       "xpassword=" + M + "&PASSWORD=c&my_Secret=d&our_secret=" + M},
      {"password=a\vb c", "password=" + M + " c"},
      // An escaped backslash ends before the quote; a backslash before a line
      // feed leaves the value unmasked.
      {"{\"token\":\"a\\\\\",\"to\u212Aen\":\"b\"}",
       "{\"token\":\"" + M + "\",\"to\u212Aen\":\"" + M + "\"}"},
      {"{\"token\":\"a\\\nb\"}", "{\"token\":\"a\\\nb\"}"},
      // The closing quote of one string can open the next key.
      {R"("x"token": "v")", R"("x"token":")" + M + R"(")"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sanitize(c.in), c.want) << c.in;
}

// Secrets in the other forms a trace meets: a URL's user part, short
// password names, keys spelled with escapes, JSON quoted inside a JSON
// string, and a decoder's error that shows the number it could not store.
TEST(TraceSanitize, MasksURLPasswordsShortNamesEscapedKeysAndNestedJSON) {
  const std::string M = "[PRIVATE DATA HIDDEN]";
  struct Case {
    std::string in, want;
  } cases[] = {
      {R"({"broker_url":"https://u:PW@b.example.test/v2"})",
       R"({"broker_url":"https://u:)" + M + R"(@b.example.test/v2"})"},
      // The password runs to the last '@' of the authority; JSON-escaped slashes.
      {"Get \"http://admin:p@ss:w@h:8080/x\": refused", "Get \"http://admin:" + M + "@h:8080/x\": refused"},
      {R"({"u":"https:\/\/u:PW@h\/x"})", R"({"u":"https:\/\/u:)" + M + R"(@h\/x"})"},
      {"Location: ftp://u:PW@h\r\n", "Location: ftp://u:" + M + "@h\r\n"},
      // A user without a password, a port, an e-mail address after a URL and a
      // mask already in place stay.
      {"https://token@h https://h:8443/a@b mailto:a:b@c https://u:" + M + "@h",
       "https://token@h https://h:8443/a@b mailto:a:b@c https://u:" + M + "@h"},
      {"x=https://a@b:c/ y=://:@h", "x=https://a@b:c/ y=://:@h"},
      {R"({"pwd":"a","db_pass":"b","Passwd":"c","passphrase":"d","pass_count":7})",
       R"({"pwd":")" + M + R"(","db_pass":")" + M + R"(","Passwd":")" + M + R"(","passphrase":")" + M +
           R"(","pass_count":7})"},
      {"pwd=a&pass=b&db_passwd=c&x=1", "pwd=" + M + "&pass=" + M + "&db_passwd=" + M + "&x=1"},
      // Escapes in a key read as what they stand for.
      {R"({"auth_p\u0061ssword":"a","\u0074oken":"b","p\u0077d":"c","name\u005f":"keep"})",
       R"({"auth_p\u0061ssword":")" + M + R"(","\u0074oken":")" + M + R"(","p\u0077d":")" + M +
           R"(","name\u005f":"keep"})"},
      {R"({"auth_p\u00":"keep","x\":"keep"})", R"({"auth_p\u00":"keep","x\":"keep"})"},
      // JSON quoted in a service's message.
      {R"({"message":"refused {\"auth_password\":\"PW\",\"name\":\"b\",\"access_token\": \"a\\\"b\\\\\"}"})",
       R"({"message":"refused {\"auth_password\":\")" + M + R"(\",\"name\":\"b\",\"access_token\":\")" + M +
           R"(\"}"})"},
      {R"({"m":"{\"p\\u0061ss\":\"PW\"}"})", R"({"m":"{\"p\\u0061ss\":\")" + M + R"(\"}"})"},
      // A held value that the string holding it ends first stays.
      {R"({"m":"{\"token\":\"abc"})", R"({"m":"{\"token\":\"abc"})"},
      {R"({"m":"{\"token\":\"a\\"})", R"({"m":"{\"token\":\"a\\"})"},
      {"Invalid service broker JSON: cannot decode number 12345678 into field "
       "ServiceBrokerParams.auth_password "
       "of type string",
       "Invalid service broker JSON: cannot decode number " + M +
           " into field ServiceBrokerParams.auth_password of type string"},
      {"cannot decode number 1e999 into field Config.SSHPass: out of the range of a 64-bit real",
       "cannot decode number " + M + " into field Config.SSHPass: out of the range of a 64-bit real"},
      {"cannot decode number 3 into field TokenInfo.expires_in of type string",
       "cannot decode number 3 into field TokenInfo.expires_in of type string"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sanitize(c.in), c.want) << c.in;
    EXPECT_EQ(HasPrivateData(c.in), c.in != c.want) << c.in;
  }
  EXPECT_EQ(MaskURLPasswords("parse \"https://u:PW@h/%zz\": invalid URL escape \"%zz\"; password=x"),
            "parse \"https://u:" + M + "@h/%zz\": invalid URL escape \"%zz\"; password=x");
}

// A byte that is not part of valid UTF-8 (a binary or Latin-1 body) neither
// ends a masked value early nor keeps it from being masked.
TEST(TraceSanitize, BytesOutsideUTF8AreMaskedWithTheRest) {
  const std::string M = "[PRIVATE DATA HIDDEN]";
  struct Case {
    std::string in, want;
  } cases[] = {
      {"Cookie: a\xFFz\r\nX: 1", "Cookie: " + M + "\nX: 1"},
      {"password=a\xE9z&secret=c\x80z e", "password=" + M + "&secret=" + M + " e"},
      {"{\"token\":\"a\xC0\x80z\\\xFF\"}", "{\"token\":\"" + M + "\"}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sanitize(c.in), c.want) << c.in;
    EXPECT_TRUE(HasPrivateData(c.in)) << c.in;
  }
}

}  // namespace
}  // namespace sdk::skyloft::trace
