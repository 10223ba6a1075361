// OEMManager and COEMInterface against real plug-ins loaded with dlopen.
#include "oem/oem_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Loads plug-in variants through OEMManager and reads their values by name through the
// COEMInterface it hands out. The plug-ins supply values as hex digits, and GetEncryptionValue
// returns them as bytes, two digits to a byte. A caller asks for the size with a null buffer
// first, then calls again to fill one.
std::u16string PluginPath(const char* name) {
  const std::string path = std::string(BIDI_OEM_PLUGIN_DIR) + "/" + name + ".so";
  // Each char becomes one UTF-16 unit, which is right for ASCII paths.
  return std::u16string(path.begin(), path.end());
}

std::vector<std::uint8_t> ReadValue(const COEMInterface& oem, const char16_t* name) {
  const std::size_t size = oem.GetEncryptionValue(name, nullptr, 0);
  std::vector<std::uint8_t> bytes(size);
  // The first size is only an upper bound: "Short" reports 8 and then writes 2, so the vector
  // shrinks to the count of the second call.
  bytes.resize(oem.GetEncryptionValue(name, bytes.data(), bytes.size()));
  return bytes;
}

TEST(OEMManager, HasNoInterfaceWithoutLoadablePlugin) {
  const char16_t lone_surrogate[] = {u'/', 0xD800, u'x', 0};
  const std::u16string missing = PluginPath("no_such_plugin");
  // The lone surrogate has no valid UTF-8 form, so that path cannot name a file. The cast gives
  // the list a single element type.
  for (const char16_t* path :
       {static_cast<const char16_t*>(nullptr), missing.c_str(), lone_surrogate}) {
    const OEMManager manager(path);
    EXPECT_EQ(manager.GetInterface(), nullptr);
  }
}

TEST(OEMManager, LastMatchingNameWins) {
  const OEMManager manager(PluginPath("oem_plugin_normal").c_str());
  ASSERT_NE(manager.GetInterface(), nullptr);
  const COEMInterface& oem = *manager.GetInterface();
  EXPECT_TRUE(oem.IsActive());
  const std::vector<std::uint8_t> key = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  // The plug-in lists "evld_2" with another value before "Evld_2". Names match without regard to
  // case and the later entry wins, even for the exact spelling of the earlier one.
  EXPECT_EQ(ReadValue(oem, u"Evld_2"), key);
  EXPECT_EQ(ReadValue(oem, u"EVLD_2"), key);
  EXPECT_EQ(ReadValue(oem, u"evld_2"), key);
}

TEST(OEMManager, SizesBeforeWriting) {
  const OEMManager manager(PluginPath("oem_plugin_normal").c_str());
  const COEMInterface& oem = *manager.GetInterface();
  std::uint8_t buffer[8] = {};
  EXPECT_EQ(oem.GetEncryptionValue(u"Evld_2", nullptr, 100), 8u);
  // One byte short returns the size needed, not an error.
  EXPECT_EQ(oem.GetEncryptionValue(u"Evld_2", buffer, 7), 8u);
  EXPECT_EQ(buffer[0], 0) << "a too small buffer is left alone";
  EXPECT_EQ(oem.GetEncryptionValue(u"Evld_2", buffer, 8), 8u);
  EXPECT_EQ(buffer[7], 0xEF);
  // The size is the longest value's; a shorter value writes what it holds.
  EXPECT_EQ(ReadValue(oem, u"Short"), (std::vector<std::uint8_t>{0x0A, 0x0B}));
  EXPECT_EQ(oem.GetEncryptionValue(u"Missing", nullptr, 0), 0u);
  EXPECT_EQ(oem.GetEncryptionValue(nullptr, buffer, 8), 0u);
  // A prefix of a name does not match.
  EXPECT_EQ(oem.GetEncryptionValue(u"Evld_", nullptr, 0), 0u);
}

TEST(OEMManager, ReturnsNothingFromUnusablePlugins) {
  for (const char* name : {"oem_plugin_inert", "oem_plugin_failing", "oem_plugin_oversized"}) {
    // The inert variant lacks an entry point, the failing one refuses each call and the oversized
    // one claims 0xFFFFFFFF entries. All three load, so the value's size is what shows the
    // failure.
    const OEMManager manager(PluginPath(name).c_str());
    ASSERT_NE(manager.GetInterface(), nullptr) << name << " loads";
    std::uint8_t buffer[8];
    EXPECT_EQ(manager.GetInterface()->GetEncryptionValue(u"Evld_2", buffer, sizeof buffer), 0u)
        << name;
  }
  EXPECT_FALSE(OEMManager(PluginPath("oem_plugin_inert").c_str()).GetInterface()->IsActive());
}

TEST(OEMManager, BoundsUnterminatedEntries) {
  const OEMManager manager(PluginPath("oem_plugin_sloppy").c_str());
  const COEMInterface& oem = *manager.GetInterface();
  // Only the first eight digits (the reported length) count.
  EXPECT_EQ(ReadValue(oem, u"Evld_2"), (std::vector<std::uint8_t>{0x01, 0x23, 0x45, 0x67}));
}

}  // namespace
