// CBiDiConnection's connect-state rules and device-data reset, with a real
// CBiDiServer as host; it has no library, so every connect fails.
#include "connection/bidi_connection.h"

#include <gtest/gtest.h>

#include "connection/data_sets.h"
#include "connection_fixture.h"

namespace {

using ConnectionTest = connectiontest::ConnectionFixture;

TEST_F(ConnectionTest, ConnectResultRules) {
  CBiDiConnection connection(host(), u"/x.ppd", u"printer", u"");
  VXDeviceBlock foreign{};
  struct Step {
    const char* name;
    const VXDeviceBlock* argument;
    int state;
  } steps[] = {
      {"ForeignBlockIgnored", &foreign, kStateNotConnected},
      {"NullFails", nullptr, kStateConnectFailed},
      {"OwnBlockConnects", connection.DeviceBlock(), kStateConnected},
      {"ConnectedIsKept", nullptr, kStateConnected},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    connection.SetConnectResult(step.argument);
    EXPECT_EQ(connection.State(), step.state);
  }
  // Disconnecting (as destruction does) returns the state to not connected.
  connection.DrainOperations();
  EXPECT_EQ(connection.State(), kStateNotConnected);
}

TEST_F(ConnectionTest, SuccessfulConnectEmptiesDeviceData) {
  CBiDiConnection connection(host(), u"/x.ppd", u"printer", u"");
  connection.Data().MarkFetched(nullptr, kDataSetFeatures | kDataSetEMailNotify);
  EXPECT_EQ(connection.WaitForData(kDataSetFeatures | kDataSetEMailNotify), 1);
  connection.SetConnectResult(nullptr);
  EXPECT_EQ(connection.WaitForData(kDataSetFeatures), 1);
  connection.SetConnectResult(connection.DeviceBlock());
  EXPECT_EQ(connection.WaitForData(kDataSetFeatures), 0);
}

TEST_F(ConnectionTest, WithoutLibraryEveryDeviceRequestFails) {
  CBiDiConnection connection(host(), nullptr, nullptr, nullptr);
  EXPECT_EQ(std::u16string(connection.DeviceAddress()), u"");
  EXPECT_EQ(connection.IsConnected(), 0);
  EXPECT_EQ(connection.State(), kStateConnectFailed);
  EXPECT_EQ(connection.IsConnected(u""), 0);
  EXPECT_EQ(connection.StartGetPPD(u"/tmp/never.ppd"), 0);
  EXPECT_EQ(connection.GetPPD(u"/tmp/never.ppd"), 0);
  EXPECT_EQ(connection.StartGetPPD(nullptr), 0);
  EXPECT_EQ(host().ConnectPrinter(&connection), 0);
  EXPECT_EQ(host().ConnectPrinter(nullptr), 0);
  EXPECT_EQ(host().DisconnectPrinter(nullptr), 0);
}

TEST_F(ConnectionTest, RepeatedRequestsDoNotPileUp) {
  // Every fetch fails here; a client that only ever requests leaves finished
  // operations behind, which later requests drop.
  CBiDiConnection connection(host(), u"/x.ppd", u"printer", u"");
  for (int i = 0; i < 1000; ++i) connection.RequestData(kDataSetFeatures);
  EXPECT_LT(connection.Operations().Listed(), 100u);
  EXPECT_EQ(connection.WaitForData(kDataSetFeatures), 0);
  EXPECT_EQ(connection.Operations().Listed(), 0u);
}

}  // namespace
