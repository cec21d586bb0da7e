/*
 * Runs the built plug-in as a child process and checks its exit status and what it writes to
 * standard output and standard error. The first tests cover the metadata answer: its exact bytes,
 * a failed write, and colour codes inside it. The later ones cover argument lists that are treated
 * as commands, and the statuses these end with. Each test makes its own temporary home and passes
 * it in SKYLOFT_HOME, so no test depends on what another left behind.
 */
#include "e2e/paths.h"

#include "support/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(Metadata, AnswersExactlyOneDocument) {
  support::TempDir home;
  support::ProcessResult r =
      support::RunPlugin({.args = {"SendMetadata"}, .env = {{"SKYLOFT_HOME", home.path()}}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // If the expected file can't be read, the comparison is made against "<missing>" and fails with
  // a visible reason.
  EXPECT_EQ(r.out, support::ReadFile(kTestData + "/metadata_en.json").value_or("<missing>"));
  // Checked apart from the file, so a final newline that slipped into both the answer and the
  // expected text would still fail.
  EXPECT_NE(r.out.back(), '\n');
  // The home starts out empty, so this directory was created by the metadata run itself.
  EXPECT_TRUE(std::filesystem::is_directory(home.path() + "/.skyloft/tmp"));
}

TEST(Metadata, AnswerThatCannotBeWrittenFails) {
  support::TempDir home;
  // The argument after the script becomes $0, so the plug-in's path needs no quoting inside it.
  // exec replaces the shell, which makes the status the plug-in's own. Writes to /dev/full fail
  // with ENOSPC, the source of the message expected below; standard error is not redirected and
  // can still carry it.
  support::ProcessResult r =
      support::RunProgram({"/bin/sh", "-c", "exec \"$0\" SendMetadata >/dev/full", support::PluginPath()},
                          {.env = {{"SKYLOFT_HOME", home.path()}}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "cannot write the metadata answer: No space left on device\n");
}

TEST(Metadata, ColouredUsageIsEscaped) {
  support::TempDir home;
  support::ProcessResult r = support::RunPlugin(
      {.args = {"SendMetadata"}, .env = {{"SKYLOFT_HOME", home.path()}, {"SKYLOFT_COLOR", "true"}}});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(R"(Use '\u001b[1;33mskyloft catalog template-registry\u001b[0m' to view)"),
            std::string::npos)
      << r.out;
}

TEST(Metadata, OtherArgumentListsAreCommandRuns) {
  support::TempDir home;
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // The metadata request is matched with its letter case and as the sole argument. Anything else
  // is looked up as a command, and an unknown one ends with status 3 and a message on standard
  // error.
  const Case cases[] = {
      {{"sendmetadata"}, 3, "No help topic for 'sendmetadata'\n"},
      {{"SendMetadata", "x"}, 3, "No help topic for 'SendMetadata'\n"},
  };
  for (const Case& c : cases) {
    support::ProcessResult r = support::RunPlugin({.args = c.args, .env = {{"SKYLOFT_HOME", home.path()}}});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  support::ProcessResult none = support::RunPlugin({.env = {{"SKYLOFT_HOME", home.path()}}});
  EXPECT_EQ(none.status, 0);
  EXPECT_NE(none.out.find("COMMANDS:"), std::string::npos);
}

TEST(CommandRun, ExitStatusesOfTheRealBinary) {
  support::TempDir home;
  std::map<std::string, std::string> env{{"SKYLOFT_HOME", home.path()}, {"SKYLOFT_COLOR", "false"}};
  support::ProcessResult help = support::RunPlugin({.args = {"help", "service-broker-delete"}, .env = env});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out,
            "NAME:\n   service-broker-delete - Delete the specified service broker\n\nUSAGE:\n"
            "   skyloft catalog service-broker-delete SERVICE_BROKER_NAME [-f]\n\nOPTIONS:\n"
            "   -f  Force deletion without confirmation\n\n");
  support::ProcessResult version = support::RunPlugin({.args = {"-v"}, .env = env});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "skyloft catalog version 0.2.8\n");
  support::ProcessResult bad =
      support::RunPlugin({.args = {"service-metadata-verify", "--service"}, .env = env});
  EXPECT_EQ(bad.status, 2);
  // rfind with position 0 can match at the very start or not at all, so this is a prefix test; the
  // help text that follows is left unchecked.
  EXPECT_EQ(bad.out.rfind(
                "Incorrect Usage.\noption --service needs a value\n\nNAME:\n   service-metadata-verify", 0),
            0u)
      << bad.out;
}

}  // namespace
