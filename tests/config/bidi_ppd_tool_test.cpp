// bidi-ppd run as a process: compile and dump (text and JSON) on a small
// PPD, and the exit code and one-line error for input it cannot use,
// including a few malformed PPDs of the real corpus.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"

extern char** environ;

namespace {

struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs \p program with \p arguments, its stdout and stderr caught in files of
// \p dir.
Outcome RunProgram(const TempDir& dir, const std::string& program, const std::vector<std::string>& arguments) {
  const std::string out = dir.Path("stdout.txt").string();
  const std::string err = dir.Path("stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  Outcome run;
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid) return run;
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  const auto read = [](const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
  };
  run.out = read(out);
  run.err = read(err);
  return run;
}

Outcome Tool(const TempDir& dir, const std::vector<std::string>& arguments) {
  return RunProgram(dir, BIDI_PPD_TOOL, arguments);
}

const char kPpd[] =
    "*PPD-Adobe: \"4.3\"\n"
    "*LanguageVersion: English\n"
    "*OpenUI *Duplex/Two-Sided: PickOne\n"
    "*DefaultDuplex: None\n"
    "*Duplex None/Off: \"\"\n"
    "*Duplex DuplexNoTumble/Long Edge: \"\"\n"
    "*CloseUI: *Duplex\n"
    "*OpenUI *InputSlot/Paper \"Source\": PickOne\n"
    "*DefaultInputSlot: Auto\n"
    "*InputSlot Auto/Automatic: \"\"\n"
    "*InputSlot Envelope/Envelope Feeder: \"\"\n"
    "*CloseUI: *InputSlot\n"
    "*UIConstraints: *InputSlot Envelope *Duplex DuplexNoTumble\n";

class BidiPpdTool : public testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) { return dir_.Write(name, text).string(); }

  TempDir dir_;
};

TEST_F(BidiPpdTool, CompileWritesTheCacheFileAndSaysWhatItHolds) {
  const std::string ppd = Write("X.ppd", kPpd);
  const Outcome run = Tool(dir_, {"compile", ppd});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("  keys: "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  constraints after resolution: 1\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  cache file: " + dir_.Path("X.PBJ").string() + "\n"), std::string::npos) << run.out;
  EXPECT_TRUE(std::filesystem::exists(dir_.Path("X.PBJ")));
}

TEST_F(BidiPpdTool, DumpShowsTheSameModelWithAndWithoutACacheFile) {
  const std::string ppd = Write("X.ppd", kPpd);
  const Outcome fresh = Tool(dir_, {"dump", ppd});
  ASSERT_EQ(fresh.exit_code, 0) << fresh.err;
  EXPECT_NE(fresh.out.find("*Duplex \"Two-Sided\" default=None\n  None \"Off\""), std::string::npos) << fresh.out;
  EXPECT_NE(fresh.out.find("constraints:\n"), std::string::npos);
  EXPECT_NE(fresh.out.find("  *InputSlot Envelope -> *Duplex DuplexNoTumble\n"), std::string::npos) << fresh.out;
  ASSERT_TRUE(std::filesystem::exists(dir_.Path("X.PBJ")));
  const Outcome cached = Tool(dir_, {"dump", ppd});
  EXPECT_EQ(cached.exit_code, 0);
  EXPECT_EQ(cached.out, fresh.out);
}

TEST_F(BidiPpdTool, JsonDumpIsValidJson) {
  const std::string ppd = Write("X.ppd", kPpd);
  const Outcome run = Tool(dir_, {"dump", ppd, "--json"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The display name with quotes in it must come out escaped.
  EXPECT_NE(run.out.find("{\"key\":\"*InputSlot\",\"display\":\"Paper \\\"Source\\\"\""), std::string::npos)
      << run.out;
  Write("dump.json", run.out);
  const Outcome check = RunProgram(dir_, "python3", {"-m", "json.tool", dir_.Path("dump.json").string()});
  EXPECT_EQ(check.exit_code, 0) << check.err;
}

TEST_F(BidiPpdTool, UnusableInputGivesOneLineAndExitCode) {
  const std::string ok = Write("ok.ppd", kPpd);
  Write("bad.ppd", std::string(kPpd) + "*Foo: \"a\"\n*Bar: \"b\n  c\" d\n*Baz: \"\"\n");
  // CR alone ends lines too: the statement begins on line 3.
  Write("cr.ppd", "*PPD-Adobe: \"4.3\"\r*A: \"1\"\r*B: \"2\" x\r");
  Write("empty.ppd", "");
  std::filesystem::create_directories(dir_.Path("folder.ppd"));
  // The cache file's place is taken by a folder, so it cannot be written.
  Write("blocked.ppd", kPpd);
  std::filesystem::create_directories(dir_.Path("blocked.PBJ"));
  const std::string d = dir_.Path("").string();
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
    std::string err;  // the whole of stderr
  };
  const Case cases[] = {
      {{"dump", d + "missing.ppd"}, 1, "bidi-ppd: " + d + "missing.ppd: cannot read the file\n"},
      {{"compile", d + "folder.ppd"}, 1, "bidi-ppd: " + d + "folder.ppd: cannot read the file\n"},
      {{"compile", d + "bad.ppd"}, 1, "bidi-ppd: " + d + "bad.ppd:15: malformed statement\n"},
      {{"dump", d + "bad.ppd", "--json"}, 1, "bidi-ppd: " + d + "bad.ppd:15: malformed statement\n"},
      {{"dump", d + "cr.ppd"}, 1, "bidi-ppd: " + d + "cr.ppd:3: malformed statement\n"},
      {{"dump", d + "empty.ppd"}, 1, "bidi-ppd: " + d + "empty.ppd: not a usable PPD\n"},
      {{"compile", d + "blocked.ppd"}, 1, "bidi-ppd: " + d + "blocked.PBJ: cannot write the cache file\n"},
      {{"dump"}, 2, ""},
      {{"dump", ok, "--xml"}, 2, ""},
      {{"compile", ok, "--json"}, 2, ""},
      {{"convert", ok}, 2, ""},
  };
  for (const Case& c : cases) {
    const Outcome run = Tool(dir_, c.arguments);
    SCOPED_TRACE(c.arguments[0] + (c.arguments.size() > 1 ? " " + c.arguments[1] : ""));
    EXPECT_EQ(run.exit_code, c.exit_code);
    if (c.exit_code == 2) {
      EXPECT_EQ(run.err.rfind("usage: bidi-ppd", 0), 0u) << run.err;
    } else {
      EXPECT_EQ(run.err, c.err);
    }
  }
}

TEST_F(BidiPpdTool, UnreadableFileIsReported) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string ppd = Write("X.ppd", kPpd);
  std::filesystem::permissions(ppd, std::filesystem::perms::none);
  const Outcome run = Tool(dir_, {"dump", ppd});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "bidi-ppd: " + ppd + ": cannot read the file\n");
}

// A few files of the real corpus whose malformed statement the fixture
// tallied apart from the parser.
TEST_F(BidiPpdTool, MalformedCorpusFilesArePlacedOnTheirLine) {
  const char* binary = std::getenv("BIDI_BINARY_DIR");
  const std::filesystem::path corpus = std::filesystem::path(binary != nullptr ? binary : ".") / "ppd-corpus";
  std::ifstream expect(corpus / "expect.tsv");
  std::string line;
  std::getline(expect, line);
  std::vector<std::pair<std::string, long>> malformed;
  while (std::getline(expect, line)) {
    std::istringstream fields(line);
    std::pair<std::string, long> file;
    std::getline(fields, file.first, '\t');
    fields >> file.second;
    if (file.second != 0) malformed.push_back(file);
  }
  ASSERT_GE(malformed.size(), 4u) << "too few malformed files in " << corpus;
  for (size_t i = 0; i < 4; ++i) {
    const auto& [name, bad_line] = malformed[i * (malformed.size() - 1) / 3];
    // A copy, so that no cache file is left in the corpus.
    const std::filesystem::path copy = dir_.Path("corpus" + std::to_string(i) + ".ppd");
    std::filesystem::copy_file(corpus / name, copy);
    const Outcome run = Tool(dir_, {"dump", copy.string()});
    EXPECT_EQ(run.exit_code, 1) << name;
    EXPECT_EQ(run.err, "bidi-ppd: " + copy.string() + ":" + std::to_string(bad_line) + ": malformed statement\n")
        << name;
  }
}

}  // namespace
