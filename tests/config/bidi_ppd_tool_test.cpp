// bidi-ppd run as a process: compile and dump (text and JSON) on a small
// PPD, and the exit code and one-line error for input it cannot use,
// including a few malformed PPDs of the real corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/scratch_dir.h"
#include "support/source_tree.h"

using bidi::test::ScratchDir;

namespace {

using bidi::test::ProgramRun;
using bidi::test::RunProgram;

// Runs the bidi-ppd program as a child process on PPDs written to a scratch folder and compares
// its exit code, stdout and stderr with the text expected. One fixture supplies the folder; a
// second builds on it with a tree of files for the check command. Exit code 0 stands for success,
// 1 for input that cannot be used and 2 for a wrong command line. Some tests run the program
// several times on one PPD, and the cache file left by one run (X.PBJ for X.ppd) changes what the
// next reports, so the order of those runs matters.
ProgramRun Tool(const std::vector<std::string>& arguments) { return RunProgram(BIDI_PPD_TOOL, arguments); }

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

// GoogleTest builds a new fixture object for each test, so no PPD or cache file carries over from
// one test to another.
class BidiPpdTool : public testing::Test {
 protected:
  // Returns the path as a string, ready to be used as a command-line argument.
  std::string Write(const std::string& name, const std::string& text) { return dir_.Write(name, text).string(); }

  ScratchDir dir_;
};

TEST_F(BidiPpdTool, CompileWritesTheCacheFileAndSaysWhatItHolds) {
  const std::string ppd = Write("X.ppd", kPpd);
  const ProgramRun run = Tool({"compile", ppd});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("  keys: "), std::string::npos) << run.out;
  // The single *UIConstraints line of kPpd gives this 1. The number of keys is left open above.
  EXPECT_NE(run.out.find("  constraints after resolution: 1\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  cache file: " + dir_.Path("X.PBJ").string() + "\n"), std::string::npos) << run.out;
  EXPECT_TRUE(std::filesystem::exists(dir_.Path("X.PBJ")));
}

TEST_F(BidiPpdTool, DumpShowsTheSameModelWithAndWithoutACacheFile) {
  const std::string ppd = Write("X.ppd", kPpd);
  const ProgramRun fresh = Tool({"dump", ppd});
  ASSERT_EQ(fresh.exit_code, 0) << fresh.err;
  EXPECT_NE(fresh.out.find("*Duplex \"Two-Sided\" default=None\n  None \"Off\""), std::string::npos) << fresh.out;
  EXPECT_NE(fresh.out.find("constraints:\n"), std::string::npos);
  EXPECT_NE(fresh.out.find("  *InputSlot Envelope -> *Duplex DuplexNoTumble\n"), std::string::npos) << fresh.out;
  // dump leaves a cache file too, without a compile before it. Were it missing, the second run
  // would parse the PPD again and the comparison below would say nothing about the cache.
  ASSERT_TRUE(std::filesystem::exists(dir_.Path("X.PBJ")));
  const ProgramRun cached = Tool({"dump", ppd});
  EXPECT_EQ(cached.exit_code, 0);
  // Equal output alone does not prove that the cache was read; the messages checked in the
  // --verbose test show that.
  EXPECT_EQ(cached.out, fresh.out);
}

// --verbose says on stderr why the cache file was not used and why a PPD
// gave no model; the model on stdout stays the same.
TEST_F(BidiPpdTool, VerboseDumpSaysWhyTheCacheWasRebuiltAndWhyAPpdFailed) {
  const std::string ppd = Write("X.ppd", kPpd);
  const std::string cache = dir_.Path("X.PBJ").string();
  const ProgramRun fresh = Tool({"dump", ppd, "--verbose"});
  ASSERT_EQ(fresh.exit_code, 0) << fresh.err;
  EXPECT_EQ(fresh.err, "bidi-ppd: " + cache + ": not used: missing or cannot be opened\n");
  const ProgramRun cached = Tool({"dump", ppd, "--verbose", "--json"});
  EXPECT_EQ(cached.err, "bidi-ppd: " + cache + ": read\n");
  EXPECT_EQ(cached.out, Tool({"dump", ppd, "--json"}).out);

  // Cuts the cache file down to 100 bytes, so it exists and opens but its header does not hold up.
  // The dump that follows must also write a good cache file again, or the next step would get this
  // same message instead of the one about the time.
  std::filesystem::resize_file(cache, 100);
  EXPECT_EQ(Tool({"dump", ppd, "--verbose"}).err,
            "bidi-ppd: " + cache + ": not used: header cut short or damaged\n");
  // Moves the PPD's time 5 s on and leaves its content alone. The explicit step makes the times
  // differ even where the file system stores them coarsely or the test runs within one tick.
  std::filesystem::last_write_time(ppd, std::filesystem::last_write_time(ppd) + std::chrono::seconds(5));
  EXPECT_EQ(Tool({"dump", ppd, "--verbose"}).err,
            "bidi-ppd: " + cache + ": not used: does not record the PPD's current modification time\n");

  const std::string bad = Write("bad.ppd", std::string(kPpd) + "*Bar: \"b\n  c\" d\n");
  const std::string empty = Write("empty.ppd", "");
  // Three lines in order: the cache, the reason there is no model, then the error line that is
  // printed without --verbose as well.
  EXPECT_EQ(Tool({"dump", bad, "--verbose"}).err,
            "bidi-ppd: " + dir_.Path("bad.PBJ").string() + ": not used: missing or cannot be opened\n" +
                "bidi-ppd: " + bad + ": the PPD does not parse (malformed statement)\n" + "bidi-ppd: " + bad +
                ":14: malformed statement\n");
  EXPECT_EQ(Tool({"dump", empty, "--verbose"}).err,
            "bidi-ppd: " + dir_.Path("empty.PBJ").string() + ": not used: missing or cannot be opened\n" +
                "bidi-ppd: " + empty + ": the PPD is missing, unreadable or empty\n" + "bidi-ppd: " + empty +
                ": not a usable PPD\n");
  EXPECT_EQ(Tool({"compile", ppd, "--verbose"}).exit_code, 2) << "only dump explains";
}

TEST_F(BidiPpdTool, JsonDumpIsValidJson) {
  const std::string ppd = Write("X.ppd", kPpd);
  const ProgramRun run = Tool({"dump", ppd, "--json"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The display name with quotes in it must come out escaped.
  EXPECT_NE(run.out.find("{\"key\":\"*InputSlot\",\"display\":\"Paper \\\"Source\\\"\""), std::string::npos)
      << run.out;
  // Python's json.tool exits with a non-zero code on text that does not parse, so it serves as a
  // JSON parser independent of the tool.
  Write("dump.json", run.out);
  const ProgramRun check = RunProgram("python3", {"-m", "json.tool", dir_.Path("dump.json").string()});
  EXPECT_EQ(check.exit_code, 0) << check.err;
}

TEST_F(BidiPpdTool, OptionsMayComeAnywhereAndDashDashEndsThem) {
  const std::string ppd = Write("X.ppd", kPpd);
  const ProgramRun after = Tool({"dump", ppd, "--json"});
  ASSERT_EQ(after.exit_code, 0) << after.err;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"dump", "--json", ppd}, {"--json", "dump", ppd}, {"--json", "--", "dump", ppd}}) {
    const ProgramRun run = Tool(arguments);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, after.out);
  }
  // After "--" a name that looks like an option is a file.
  const ProgramRun dashed = Tool({"dump", "--", "--json"});
  EXPECT_EQ(dashed.exit_code, 1);
  EXPECT_EQ(dashed.err, "bidi-ppd: --json: cannot read the file\n");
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
  // File names are appended to d directly, so it has to end with a separator.
  const std::string d = dir_.Path("").string();
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
    std::string err;  // the whole of stderr
  };
  // For exit code 2 the empty err is not compared; the loop checks the form of the message
  // instead.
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
      {{"dump", ok, ok}, 2, ""},
      {{"check", ok, "-j", "0"}, 2, ""},
      {{"check", ok, "--jobs"}, 2, ""},
      {{"check"}, 2, ""},
      {{"dump", ok, "--json=yes"}, 2, ""},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Tool(c.arguments);
    SCOPED_TRACE(c.arguments[0] + (c.arguments.size() > 1 ? " " + c.arguments[1] : ""));
    EXPECT_EQ(run.exit_code, c.exit_code);
    if (c.exit_code == 2) {
      // One line naming the tool and what is wrong.
      EXPECT_TRUE(run.err.starts_with("bidi-ppd: ") && run.err.ends_with("(see bidi-ppd --help)\n")) << run.err;
      // Together with the ending checked above, a count of 1 means that the newline at the very
      // end is the sole one.
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    } else {
      EXPECT_EQ(run.err, c.err);
    }
  }
}

TEST_F(BidiPpdTool, UnreadableFileIsReported) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string ppd = Write("X.ppd", kPpd);
  // With no permission bits the file still exists but cannot be opened, which must read the same
  // as a missing file.
  std::filesystem::permissions(ppd, std::filesystem::perms::none);
  const ProgramRun run = Tool({"dump", ppd});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "bidi-ppd: " + ppd + ": cannot read the file\n");
}

// A few files of the real corpus whose malformed statement the fixture
// tallied apart from the parser.
TEST_F(BidiPpdTool, MalformedCorpusFilesArePlacedOnTheirLine) {
  const std::filesystem::path corpus = bidi::test::BuildPath("ppd-corpus");
  std::ifstream expect(corpus / "expect.tsv");
  std::string line;
  // Drops the heading line. After it, each line holds a file name, a tab and the line of the
  // malformed statement, 0 when there is none.
  std::getline(expect, line);
  std::vector<std::pair<std::string, long>> malformed;
  while (std::getline(expect, line)) {
    std::istringstream fields(line);
    std::pair<std::string, long> file;
    std::getline(fields, file.first, '\t');
    // A line without a number leaves 0 here, so it counts as well formed.
    fields >> file.second;
    if (file.second != 0) malformed.push_back(file);
  }
  // Also guards the index below: with an empty list, size() - 1 would wrap around. A missing
  // expect.tsv ends up here as well, since no line can be read from it.
  ASSERT_GE(malformed.size(), 4u) << "too few malformed files in " << corpus;
  for (size_t i = 0; i < 4; ++i) {
    // Spreads four picks evenly from the first entry to the last: 10 entries give 0, 3, 6 and 9,
    // and 4 entries give 0, 1, 2 and 3. From 4 entries up, the picks are all different.
    const auto& [name, bad_line] = malformed[i * (malformed.size() - 1) / 3];
    // A copy, so that no cache file is left in the corpus.
    const std::filesystem::path copy = dir_.Path("corpus" + std::to_string(i) + ".ppd");
    std::filesystem::copy_file(corpus / name, copy);
    const ProgramRun run = Tool({"dump", copy.string()});
    EXPECT_EQ(run.exit_code, 1) << name;
    EXPECT_EQ(run.err, "bidi-ppd: " + copy.string() + ":" + std::to_string(bad_line) + ": malformed statement\n")
        << name;
  }
}

}  // namespace

namespace {

// Defaults a constraint rules out together, and a key none of whose options
// stands with the other defaults.
const char kConflictingPpd[] =
    "*PPD-Adobe: \"4.3\"\n"
    "*LanguageVersion: English\n"
    "*OpenUI *Duplex/Two-Sided: PickOne\n"
    "*DefaultDuplex: DuplexTumble\n"
    "*Duplex DuplexTumble/Short Edge: \"\"\n"
    "*Duplex DuplexNoTumble/Long Edge: \"\"\n"
    "*CloseUI: *Duplex\n"
    "*OpenUI *InputSlot/Paper Source: PickOne\n"
    "*DefaultInputSlot: Envelope\n"
    "*InputSlot Auto/Automatic: \"\"\n"
    "*InputSlot Envelope/Envelope Feeder: \"\"\n"
    "*CloseUI: *InputSlot\n"
    "*OpenUI *MediaType/Media Type: PickOne\n"
    "*DefaultMediaType: Thick\n"
    "*MediaType Plain/Plain: \"\"\n"
    "*MediaType Thick/Thick: \"\"\n"
    "*CloseUI: *MediaType\n"
    "*UIConstraints: *InputSlot Envelope *Duplex DuplexNoTumble\n"
    "*UIConstraints: *MediaType Thick *Duplex DuplexTumble\n";

// In kConflictingPpd the defaults are DuplexTumble, Envelope and Thick. Thick excludes
// DuplexTumble, which is the one conflict among defaults. Envelope excludes DuplexNoTumble, so
// *Duplex has no option left, while Auto and Plain remain possible for the other two keys.
class BidiPpdCheck : public BidiPpdTool {
 protected:
  // The tree: passing files (plain and compressed, in a sub-folder), a
  // malformed one, a cut-short archive, a PPD with conflicts, and a file
  // the walk must skip.
  void SetUp() override {
    std::filesystem::create_directories(dir_.Path("tree/sub"));
    Write("tree/ok.ppd", kPpd);
    // The upper-case extension checks that the walk finds such files too.
    Write("tree/sub/conflict.PPD", kConflictingPpd);
    Write("tree/sub/bad.ppd", std::string(kPpd) + "*Bar: \"b\" d\n");
    Write("tree/notes.txt", "not a PPD");
    Write("plain.ppd", kPpd);
    // gzip -k keeps plain.ppd and puts plain.ppd.gz beside it. Both lie outside the tree, so just
    // the renamed archive is counted. A failed ASSERT in SetUp keeps the test body from running.
    ASSERT_EQ(RunProgram("gzip", {"-k", dir_.Path("plain.ppd").string()}).exit_code, 0);
    std::filesystem::rename(dir_.Path("plain.ppd.gz"), dir_.Path("tree/sub/packed.ppd.gz"));
    const std::string packed = bidi::test::ReadFile(dir_.Path("tree/sub/packed.ppd.gz"));
    // Half of the archive keeps its gzip header, so the file is recognised but its data ends too
    // early.
    Write("tree/cut.ppd.gz", packed.substr(0, packed.size() / 2));
  }
  std::string Tree() { return dir_.Path("tree").string(); }
};

TEST_F(BidiPpdCheck, SumsUpATreeOfPlainAndCompressedFiles) {
  const ProgramRun run = Tool({"check", Tree(), "-j", "3"});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  const std::string t = Tree();
  // Five files: ok, conflict and packed pass, cut and bad fail. Conflicting defaults are reported
  // but do not fail a file, and notes.txt is not counted.
  EXPECT_NE(run.out.find("checked 5 files in "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(" 3 passed, 2 failed\nfailed:\n  " + t + "/cut.ppd.gz: corrupt compressed data"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("  " + t + "/sub/bad.ppd:14: malformed statement\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("defaults in constraint conflict: 1\n  " + t +
                         "/sub/conflict.PPD: *MediaType Thick / *Duplex DuplexTumble\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("keys no option can satisfy: 1\n  " + t + "/sub/conflict.PPD: *Duplex\n"),
            std::string::npos)
      << run.out;
  // Nothing is written next to the files checked.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Tree()))
    EXPECT_NE(entry.path().extension(), ".PBJ") << entry.path();
}

TEST_F(BidiPpdCheck, JsonIsTheSameWhateverTheNumberOfJobs) {
  std::string previous;
  for (const char* jobs : {"1", "4"}) {
    const ProgramRun run = Tool({"check", "--json", "--jobs", jobs, Tree()});
    EXPECT_EQ(run.exit_code, 1);
    Write("check.json", run.out);
    EXPECT_EQ(RunProgram("python3", {"-m", "json.tool", dir_.Path("check.json").string()}).exit_code, 0)
        << run.out;
    // Drops everything from the "seconds" key on, since a time measured differs between runs.
    // Results that must not depend on the number of jobs have to come before that key.
    const std::string stable = run.out.substr(0, run.out.find("\"seconds\""));
    // A damaged archive has no line to point at, so its line is 0.
    EXPECT_NE(stable.find("{\"files\":5,\"passed\":3,\"failed\":[{\"file\":\"" + Tree() + "/cut.ppd.gz\",\"line\":0,"),
              std::string::npos)
        << stable;
    // The first pass has nothing to compare with; the second compares 4 jobs with 1, including the
    // order of the files.
    if (!previous.empty()) {
      EXPECT_EQ(stable, previous);
    }
    previous = stable;
  }
}

TEST_F(BidiPpdCheck, PassingFilesExitZeroAndMissingOnesFail) {
  const std::string t = Tree();
  const ProgramRun passing = Tool({"check", t + "/ok.ppd", t + "/sub/packed.ppd.gz"});
  EXPECT_EQ(passing.exit_code, 0) << passing.out;
  EXPECT_NE(passing.out.find("2 passed, 0 failed\n"), std::string::npos) << passing.out;
  // One path that does not exist is enough for exit code 1, although the other file passes.
  const ProgramRun missing = Tool({"check", t + "/ok.ppd", t + "/gone"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.out.find("  " + t + "/gone: no such file or folder\n"), std::string::npos) << missing.out;
}

}  // namespace
