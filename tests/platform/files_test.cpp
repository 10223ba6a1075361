// The runtime directory's checks, files, paths and modules.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/file.h"
#include "platform/module.h"
#include "platform/path.h"
#include "platform/runtime_dir.h"
#include "support/scratch_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A fresh directory per test, removed afterwards.
class TempDir : public ::testing::Test {
 protected:
  // The environment belongs to the whole process, so a value left behind would reach later tests.
  // TearDown also runs after a failed ASSERT.
  void TearDown() override { unsetenv("BIDI_RUNTIME_DIR"); }
  // Must be declared before root_, which is initialized from it.
  bidi::test::ScratchDir scratch_{"platform-files"};
  const fs::path root_ = scratch_.path();
};

using RuntimeDir = TempDir;

TEST_F(RuntimeDir, CreatedPrivateAndReused) {
  fs::path dir = root_ / "run";
  setenv("BIDI_RUNTIME_DIR", dir.c_str(), 1);
  Result<std::string> created = RuntimeDirectory();
  ASSERT_TRUE(created.ok()) << ErrorName(created.error());
  EXPECT_EQ(*created, dir.string());
  // Exactly 0700: the owner has all rights, group and others none.
  EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
  // The second call finds the directory already there and must accept what the first one made.
  EXPECT_TRUE(RuntimeDirectory().ok());
}

TEST_F(RuntimeDir, UnsafeDirectoriesAreRefused) {
  fs::path open_dir = root_ / "open";
  fs::create_directory(open_dir);
  // Mode 0750: read and search rights for the group are enough for a refusal, even without write.
  fs::permissions(open_dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  fs::path real = root_ / "real";
  fs::create_directory(real);
  // The link's target has the mode that would pass, so the refusal comes from the link itself.
  fs::permissions(real, fs::perms::owner_all);
  fs::path link = root_ / "link";
  fs::create_directory_symlink(real, link);
  fs::path file = root_ / "file";
  File::Open(file.string(), FileMode::kCreateWrite).value().Close();
  for (const fs::path& bad : {open_dir, link, file}) {
    setenv("BIDI_RUNTIME_DIR", bad.c_str(), 1);
    EXPECT_EQ(RuntimeDirectory().error(), Error::kUnsafe) << bad;
  }
  setenv("BIDI_RUNTIME_DIR", (root_ / "missing" / "deeper").c_str(), 1);
  // Only the last part of the path is created; a missing parent is an error.
  EXPECT_EQ(RuntimeDirectory().error(), Error::kNotFound);
}

TEST_F(RuntimeDir, ObjectNamesBecomeOneFileName) {
  setenv("BIDI_RUNTIME_DIR", (root_ / "run").c_str(), 1);
  std::string dir = (root_ / "run").string();
  EXPECT_EQ(*RuntimeObjectPath("LIB:{01581BEB}", ".shm"), dir + "/LIB:{01581BEB}.shm");
  // Each slash becomes "_", so the name stays a single file inside the directory. The leading dots
  // are then harmless and are kept.
  EXPECT_EQ(*RuntimeObjectPath("../a/b", ".lock"), dir + "/.._a_b.lock");
  EXPECT_EQ(RuntimeObjectPath("", ".lock").error(), Error::kInvalidArgument);
  // With no suffix this name would be the parent directory.
  EXPECT_EQ(RuntimeObjectPath("..", "").error(), Error::kInvalidArgument);
  EXPECT_EQ(RuntimeObjectPath(std::string_view("a\0b", 3), "").error(), Error::kInvalidArgument);
  // A file name may have 255 bytes: 251 + 5 for ".lock" is one too many, and 250 + 5 just fits.
  EXPECT_EQ(RuntimeObjectPath(std::string(251, 'x'), ".lock").error(), Error::kInvalidArgument);
  EXPECT_TRUE(RuntimeObjectPath(std::string(250, 'x'), ".lock").ok());
}

using FileTest = TempDir;

// The span points into the caller's text and copies nothing, so the text must live until the call
// returns.
static std::span<const std::byte> Bytes(std::string_view text) {
  return std::as_bytes(std::span<const char>(text.data(), text.size()));
}

TEST_F(FileTest, WriteReadSeekAndEnd) {
  std::string path = (root_ / "data.bin").string();
  {
    // The block ends the life of this File before the path is opened again for reading.
    Result<File> file = File::Open(path, FileMode::kCreateWrite);
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(*file->Write(Bytes("hello world")), 11u);
  }
  Result<File> file = File::Open(path, FileMode::kRead);
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file->SizeAtOpen(), 11u);
  std::byte buffer[8];
  // 11 bytes through a buffer of 8 come as 8, then 3, then 0.
  EXPECT_EQ(*file->Read(buffer), 8u);
  EXPECT_EQ(*file->Read(buffer), 3u);  // short read at the end
  // Only three bytes are compared, because the rest of the buffer still holds the first read.
  EXPECT_EQ(std::memcmp(buffer, "rld", 3), 0);
  EXPECT_EQ(*file->Read(buffer), 0u);  // end of file is success with 0
  ASSERT_TRUE(file->Seek(6).ok());
  EXPECT_EQ(*file->Read(std::span(buffer, 5)), 5u);
  EXPECT_EQ(std::memcmp(buffer, "world", 5), 0);
  EXPECT_FALSE(file->Write(Bytes("x")).ok());  // opened read-only
  file->Close();
  // A closed File reports size 0, refuses to read and may be closed a second time.
  EXPECT_EQ(file->SizeAtOpen(), 0u);
  EXPECT_EQ(file->Read(buffer).error(), Error::kInvalidArgument);
  file->Close();

  Result<File> rw = File::Open(path, FileMode::kReadWrite);
  ASSERT_TRUE(rw.ok());
  ASSERT_TRUE(rw->Seek(0).ok());
  // Opening for read and write keeps the contents, so one byte over the "h" turns "hello" into
  // "Jello".
  EXPECT_EQ(*rw->Write(Bytes("J")), 1u);
  // The write left the position at 1, so it must go back before the read.
  ASSERT_TRUE(rw->Seek(0).ok());
  EXPECT_EQ(*rw->Read(std::span(buffer, 5)), 5u);
  EXPECT_EQ(std::memcmp(buffer, "Jello", 5), 0);
}

TEST_F(FileTest, OpenFailures) {
  std::string missing = (root_ / "missing").string();
  EXPECT_EQ(File::Open(missing, FileMode::kRead).error(), Error::kNotFound);
  // Read-write mode does not create a file.
  EXPECT_EQ(File::Open(missing, FileMode::kReadWrite).error(), Error::kNotFound);
  EXPECT_EQ(File::Open(root_.string(), FileMode::kRead).error(), Error::kInvalidArgument);
  EXPECT_EQ(File::Open("", FileMode::kRead).error(), Error::kInvalidArgument);
  // The system would take the path as ending at the NUL and open "a" instead.
  EXPECT_EQ(File::Open(std::string("a\0b", 3), FileMode::kRead).error(), Error::kInvalidArgument);
}

TEST_F(FileTest, OnlyRegularFilesOpenAndNothingWaits) {
  const fs::path fifo = root_ / "fifo";
  // A plain open of a FIFO waits for the other end, so a File::Open that did so would hang this
  // test instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path zero = root_ / "zero";
  // Reached through a symlink, so the check must look at the target and not at the link.
  fs::create_symlink("/dev/zero", zero);
  const fs::path dangling = root_ / "dangling";
  fs::create_symlink(root_ / "nowhere", dangling);
  struct Case {
    fs::path path;
    Error error;
  } cases[] = {
      {fifo, Error::kInvalidArgument},
      {zero, Error::kInvalidArgument},
      {root_, Error::kInvalidArgument},
      {dangling, Error::kNotFound},
  };
  for (const Case& c : cases) {
    for (FileMode mode : {FileMode::kRead, FileMode::kReadWrite, FileMode::kCreateWrite}) {
      // A dangling symlink opened to create gives its target a file.
      if (c.path == dangling && mode == FileMode::kCreateWrite) continue;
      SCOPED_TRACE(c.path.string() + " mode " + std::to_string(static_cast<int>(mode)));
      EXPECT_EQ(File::Open(c.path.string(), mode).error(), c.error);
    }
  }
}

TEST_F(FileTest, ModificationTime) {
  std::string path = (root_ / "stamp").string();
  File::Open(path, FileMode::kCreateWrite).value().Close();
  auto when = std::chrono::sys_seconds(std::chrono::seconds(1700000000));
  // The file clock may count from another epoch than the system clock, hence the conversion.
  // ModificationTime gives seconds since 1970.
  fs::last_write_time(path, std::chrono::file_clock::from_sys(when));
  EXPECT_EQ(*ModificationTime(path), 1700000000);
  EXPECT_EQ(ModificationTime((root_ / "missing").string()).error(), Error::kNotFound);
}

TEST(Path, SplitAndJoin) {
  struct Case {
    std::u16string_view path, directory, file_name, extension;
  };
  // The directory runs through the last slash, and the extension starts at the last dot after it:
  // "/a.b/c.d.e" gives "/a.b/", "c.d" and ".e". The dot in "/a.b/noext" belongs to the directory
  // and does not count.
  const Case cases[] = {
      {u"/opt/ppd/Printer.ppd", u"/opt/ppd/", u"Printer", u".ppd"},
      {u"/a.b/c.d.e", u"/a.b/", u"c.d", u".e"},
      {u"/a.b/noext", u"/a.b/", u"noext", u""},
      {u"name.", u"", u"name", u"."},
      {u".profile", u"", u"", u".profile"},
      {u"dir/", u"dir/", u"", u""},
      {u"C:\\x\\LIB.DLL", u"", u"C:\\x\\LIB", u".DLL"},  // '\' is an ordinary character
      {u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    PathParts<char16_t> parts = SplitPath(c.path);
    EXPECT_EQ(parts.drive, u"");
    EXPECT_EQ(parts.directory, c.directory);
    EXPECT_EQ(parts.file_name, c.file_name);
    EXPECT_EQ(parts.extension, c.extension);
    // The parts keep their slash and dot, so joining them gives back the same path.
    EXPECT_EQ(JoinPath(parts), c.path);
  }
  PathParts<char> parts = SplitPath(std::string_view("/p/file.ppd"));
  parts.extension = "LAN";
  // JoinPath puts in the dot that the extension lacks and, in the next case, the slash after
  // "/dir".
  EXPECT_EQ(JoinPath(parts), "/p/file.LAN");
  EXPECT_EQ(JoinPath(PathParts<char>{"", "/dir", "f", ".x"}), "/dir/f.x");
}

TEST(Path, LexicalPath) {
  // The work is on the text alone, so none of these paths need exist. In "a/../../x" the first
  // ".." cancels "a", and the second has nothing left to cancel and stays: "../x".
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"/a/./x.ppd", u"/a/x.ppd"},    {u"/a/b/../x.ppd", u"/a/x.ppd"}, {u"/a//x.ppd", u"/a/x.ppd"},
      {u"//a/x.ppd", u"/a/x.ppd"},     {u"a/../../x", u"../x"},         {u"../a/./b/..", u"../a"},
      {u"/a/x.ppd", u"/a/x.ppd"},      {u"x.ppd", u"x.ppd"},            {u"", u""},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(LexicalPath(path), expected) << std::string(path.begin(), path.end());
}

TEST(Path, NativePath) {
  EXPECT_EQ(*NativePath(u"/tmp/\u00E9\u4E2D.ppd"), "/tmp/\xC3\xA9\xE4\xB8\xAD.ppd");
  const char16_t lone[] = {u'/', 0xD800};
  // A lone surrogate is refused and not replaced, since a replacement would name a different file.
  EXPECT_EQ(NativePath(std::u16string_view(lone, 2)).error(), Error::kInvalidArgument);
}

TEST(ModuleTest, LoadsAndResolves) {
  Result<Module> module = Module::Load(BIDI_TEST_MODULE);
  ASSERT_TRUE(module.ok());
  // The symbol carries no type, so the signature given here must match the one in the module.
  auto* twice = module->Function<int(int)>("bidi_test_twice");
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(twice(21), 42);
  EXPECT_EQ(module->Symbol("no_such_symbol"), nullptr);
  EXPECT_EQ(module->Symbol(nullptr), nullptr);

  Result<Module> moved = std::move(module);
  // The move hands the loaded module over, and symbols must still resolve through the new owner.
  EXPECT_NE(moved->Symbol("bidi_test_twice"), nullptr);
}

TEST(ModuleTest, MissingModuleFailsWithMessage) {
  std::string message;
  Result<Module> module = Module::Load("/nonexistent/libnothing.so", &message);
  EXPECT_EQ(module.error(), Error::kNotFound);
  // The message names the library, so a log shows which module did not load.
  EXPECT_NE(message.find("libnothing"), std::string::npos);
}

}  // namespace
}  // namespace platform
