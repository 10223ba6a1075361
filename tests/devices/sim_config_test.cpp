// Reading the simulator's configuration, observed through VXServerInitialize of
// the real library: good files load, every malformed form fails with one line
// on standard error naming the file and the line.
#include <gtest/gtest.h>

#include "sim_harness.h"

namespace bidi::test {
namespace {

TEST(SimConfig, SamplePrinterFixtureLoads) {
  SimHarness sim;
  // The last argument 1 replaces a value that is already set, so the result does not depend on the
  // caller's environment.
  setenv("VXSIM_CONFIG", SourcePath("tests/fixtures/sim/printer.conf").c_str(), 1);
  std::intptr_t context = 0;
  std::string errors;
  ASSERT_EQ(sim.Initialize(context, &errors), 0) << errors;
  // A good file must load silently, not merely succeed.
  EXPECT_EQ(errors, "");
  EXPECT_NE(context, 0);
  EXPECT_EQ(sim.Load().Terminate(&context), 0);
  // Terminate also clears the caller's context, so a stale value cannot be used by mistake.
  EXPECT_EQ(context, 0);
}

TEST(SimConfig, DefaultsToTheFileBesideTheLibrary) {
  // The build copies the sample printer beside the library as vxsim.conf.
  SimHarness sim;
  const std::string beside = std::string(VXSIM_LIBRARY_PATH);
  // Keeps the directory with its slash: for /a/b/lib.so, rfind gives 4 and substr(0, 5) is
  // "/a/b/". Without any slash, npos + 1 wraps to 0 and the name stays relative.
  const std::string conf = beside.substr(0, beside.rfind('/') + 1) + "vxsim.conf";
  sim.WriteFile("vxsim.conf", ReadFile(conf));
  sim.WriteFile("printer.ppd", "*PPD-Adobe: \"4.3\"\n");
  // With the variable unset the library has to fall back to its default path.
  unsetenv("VXSIM_CONFIG");
  std::intptr_t context = 0;
  std::string errors;
  ASSERT_EQ(sim.Initialize(context, &errors), 0) << errors;
  const EntryPoints& vx = sim.Load();
  VXDeviceBlock device{};
  // Connecting to a printer from the sample file shows that this file was really read, since an
  // address that is not listed is refused.
  EXPECT_EQ(vx.Connect(&context, u"192.0.2.10", &device), 0);
  EXPECT_EQ(vx.Terminate(&context), 0);
}

TEST(SimConfig, MissingFileIsReported) {
  SimHarness sim;
  const std::string path = sim.dir() + "absent.conf";
  setenv("VXSIM_CONFIG", path.c_str(), 1);
  std::intptr_t context = 0;
  std::string errors;
  EXPECT_LT(sim.Initialize(context, &errors), 0);
  EXPECT_EQ(context, 0);
  // The message has no line number, because the failure concerns the file as a whole.
  EXPECT_EQ(errors, "vxsim: " + path + ": cannot read the file\n");
}

TEST(SimConfig, OversizedFileIsRefused) {
  SimHarness sim;
  // (1 << 20) + 1 is 1048577 bytes, one more than 1 MiB. The text is also a single overlong line,
  // so the expected message shows that the size is checked before the lines.
  const std::string path = sim.UseConfig(std::string((1 << 20) + 1, '#'));
  std::intptr_t context = 0;
  std::string errors;
  EXPECT_LT(sim.Initialize(context, &errors), 0);
  EXPECT_EQ(errors, "vxsim: " + path + ": file larger than 1 MiB\n");
}

// One bad file and its expected complaint. line counts from 1, and message leaves out the "vxsim:
// path:line:" part that the test adds. text is a std::string so that it can hold a NUL byte.
struct Malformed {
  const char* what;
  std::string text;
  unsigned line;
  const char* message;
};

TEST(SimConfig, MalformedFilesNameFileAndLine) {
  const std::string printer = "[printer 10.0.0.1]\n";
  // Limits are tested one step beyond: a key of 128 units where 127 fit, a value of 260 where 259
  // fit. The duplicate cases name the second occurrence. The NUL case passes its length of 8,
  // because a plain C string would end at the NUL.
  const Malformed cases[] = {
      {"unknown directive", "# fine\nbogus 1\n", 2, "unknown directive"},
      {"printer directive at top", "feature A = B\n", 1, "directive not allowed in this section"},
      {"library directive in printer", printer + "discover x\n", 2,
       "directive not allowed in this section"},
      {"printer directive in vp", printer + "[vp]\nfeature A = B\n", 3,
       "directive not allowed in this section"},
      {"vp before any printer", "[vp x]\n", 1, "directive not allowed in this section"},
      {"unclosed section", "[printer 10.0.0.1\n", 1, "malformed section header"},
      {"printer without address", "[printer]\n", 1, "malformed section header"},
      {"unknown section", "[scanner x]\n", 1, "malformed section header"},
      {"printer twice, other case", "[printer Host]\n[printer HOST]\n", 2, "given twice"},
      {"selector twice", printer + "[vp a]\n[vp a]\n", 3, "given twice"},
      {"ppd twice", "ppd a\nppd b\n", 2, "given twice"},
      {"email twice", printer + "email yes\nemail no\n", 3, "given twice"},
      {"fail twice", "fail VXServerDiscover\nfail VXServerDiscover 2\n", 2, "given twice"},
      {"missing path", "ppd\n", 1, "missing argument"},
      {"missing discovery text", "discover\n", 1, "missing argument"},
      {"wait without delay", "wait VXServerDiscover\n", 1, "missing argument"},
      {"fail without entry", "fail\n", 1, "missing argument"},
      {"no equals", printer + "feature A B\n", 2, "expected KEY = VALUE"},
      {"empty key", printer + "feature  = B\n", 2, "empty key"},
      {"key of 128 units", printer + "feature " + std::string(128, 'k') + " = v\n", 2,
       "key longer than 127 or value longer than 259 UTF-16 units"},
      {"value of 260 units", printer + "installable k = " + std::string(260, 'v') + "\n", 2,
       "key longer than 127 or value longer than 259 UTF-16 units"},
      {"unknown entry", "fail VXServerFly\n", 1, "unknown entry point"},
      {"discover per printer", printer + "fail VXServerDiscover\n", 2,
       "entry point cannot be set per printer"},
      {"count zero", "fail VXServerConnect 0\n", 1, "bad number"},
      {"count not a number", "fail VXServerConnect two\n", 1, "bad number"},
      {"delay too long", "wait VXServerConnect 600001\n", 1, "bad number"},
      {"negative delay", "wait VXServerConnect -5\n", 1, "bad number"},
      {"email maybe", printer + "email maybe\n", 2, "expected yes or no"},
      {"bad hex escape", "discover a\\xZZ\n", 1, "bad escape or placeholder in discovery text"},
      {"short escape", "discover a\\x4\n", 1, "bad escape or placeholder in discovery text"},
      {"unknown placeholder", "discover {third}\n", 1,
       "bad escape or placeholder in discovery text"},
      {"invalid UTF-8", "# ok\n[printer \xff]\n", 2, "text is not valid UTF-8 or holds a NUL byte"},
      {"UTF-8 surrogate", printer + "feature \xed\xa0\x80 = x\n", 2,
       "text is not valid UTF-8 or holds a NUL byte"},
      {"NUL byte", std::string("ppd a\0b\n", 8), 1, "text is not valid UTF-8 or holds a NUL byte"},
      {"long line", "# " + std::string(4096, 'x') + "\n", 1, "line longer than 4096 bytes"},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.what);
    // A new harness for each case, so no file or state from the previous failure can affect the
    // next.
    SimHarness sim;
    const std::string path = sim.UseConfig(c.text);
    std::intptr_t context = 0;
    std::string errors;
    EXPECT_LT(sim.Initialize(context, &errors), 0);
    // A failed load must leave the context at 0.
    EXPECT_EQ(context, 0);
    // Comparing the entire output also proves that one line is printed and that reading stops at
    // the first error.
    EXPECT_EQ(errors, "vxsim: " + path + ":" + std::to_string(c.line) + ": " + c.message + "\n");
  }
}

TEST(SimConfig, BoundaryLengthsAndCrLfAreAccepted) {
  SimHarness sim;
  // Uses the longest key and value that are allowed, with CRLF line ends. A carriage return left
  // on the value would make it 260 units and the load would fail.
  sim.UseConfig("[printer 10.0.0.1]\r\nfeature " + std::string(127, 'k') + " = " +
                std::string(259, 'v') + "\r\nfeature \xc3\xa4\xf0\x9f\x98\x80 = x\r\n");
  std::intptr_t context = 0;
  std::string errors;
  ASSERT_EQ(sim.Initialize(context, &errors), 0) << errors;
  const EntryPoints& vx = sim.Load();
  VXDeviceBlock device{};
  ASSERT_EQ(vx.Connect(&context, u"10.0.0.1", &device), 0);
  VXObList list;
  ASSERT_EQ(vx.GetFeaturesList(&context, &device, &list, 0), 0);
  const auto records = Records(list);
  // Fatal, because the lines below index both records.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].first, std::u16string(127, u'k'));
  EXPECT_EQ(records[0].second, std::u16string(259, u'v'));
  EXPECT_EQ(records[1].first, u"\u00e4\U0001F600");  // a non-BMP character takes two units
  // The records belong to the library, so they go back through its own free function before
  // Terminate.
  EXPECT_EQ(vx.FreeFeaturesList(&context, &device, &list), 0);
  EXPECT_EQ(vx.Terminate(&context), 0);
}

}  // namespace
}  // namespace bidi::test
