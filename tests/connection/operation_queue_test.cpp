// A connection's background operations against the simulated device
// library, in process: the worker, the waiting rules and the export of the
// settings text, including several threads using one connection at once.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "connection/bidi_connection.h"
#include "connection/data_sets.h"
#include "connection_fixture.h"

namespace {

using connectiontest::ConnectionFixture;

class OperationQueueTest : public ConnectionFixture {
 protected:
  // A host on a private copy of the simulator reading \p config.
  CBiDiServer& SimHost(const std::string& config) {
    const std::string library = dir() + "libvxsim.so";
    std::filesystem::copy_file(VXSIM_LIBRARY_PATH, library);
    setenv("VXSIM_CONFIG", WriteFile("vxsim.conf", "log " + dir() + "calls.log\n" + config).c_str(), 1);
    return host(std::u16string(library.begin(), library.end()).c_str());
  }
  int CallsOf(const std::string& entry) {
    std::ifstream log(dir() + "calls.log");
    int count = 0;
    for (std::string line; std::getline(log, line);)
      if (line.starts_with(entry + " ") || line == entry) ++count;
    return count;
  }
  static std::u16string Export(CBiDiConnection& connection, std::uint32_t mask) {
    std::int32_t count = -1;
    auto text = connection.ExportSettings(mask, count);
    return text ? std::u16string(text.get(), count) : u"";
  }
};

TEST_F(OperationQueueTest, ExportsTheFetchedSettings) {
  CBiDiServer& server = SimHost("[printer P]\nemail yes\nfeature Media Type = Thick\n");
  CBiDiConnection connection(server, CopyFixturePPD("datasets/printer.ppd").c_str(), u"P", u"");
  EXPECT_EQ(Export(connection, kDataSetFeatures), std::u16string(u"*MediaType\0Thick\0\0\0", 19));
}

}  // namespace
