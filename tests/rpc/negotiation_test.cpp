// Presentation-context results and fragment-size choice.
#include <gtest/gtest.h>

#include "rpc/negotiation.h"

namespace rpc {
namespace {

// Checks two separate choices made while binding: NegotiateContext answers one proposed context
// against the served interfaces, and NegotiateFragment settles on a fragment size from two offered
// ones.
constexpr SyntaxId kOurs{Uuid::FromString("a4f1db00-ca47-1067-b31f-00dd010662da"), 1, 0};
constexpr SyntaxId kBindTimeFeature{Uuid::FromString("6cb71c2c-9812-4540-0300-000000000000"), 1, 0};

TEST(Negotiation, ContextResults) {
  const SyntaxId interfaces[] = {kOurs};
  SyntaxId other_version = kOurs;
  other_version.major = 2;
  // The server has 1.0, so a client asking for 1.1 is refused even though the major version
  // matches.
  SyntaxId newer_minor = kOurs;
  newer_minor.minor = 1;
  struct Case {
    const char* name;
    PresentationContext proposed;
    uint16_t result;
    uint16_t reason;
  } cases[] = {
      {"NDR", {0, kOurs, {kNdr20Syntax}}, kResultAcceptance, 0},
      {"NDR64 then NDR", {0, kOurs, {kNdr64Syntax, kNdr20Syntax}}, kResultAcceptance, 0},
      {"NDR64 only", {0, kOurs, {kNdr64Syntax}}, kResultProviderRejection,
       kReasonTransferSyntaxesNotSupported},
      {"feature negotiation", {1, kOurs, {kBindTimeFeature}}, kResultNegotiateAck, 0},
      {"other interface", {0, kNdr64Syntax, {kNdr20Syntax}}, kResultProviderRejection,
       kReasonAbstractSyntaxNotSupported},
      {"other major", {0, other_version, {kNdr20Syntax}}, kResultProviderRejection,
       kReasonAbstractSyntaxNotSupported},
      {"newer minor", {0, newer_minor, {kNdr20Syntax}}, kResultProviderRejection,
       kReasonAbstractSyntaxNotSupported},
  };
  for (const auto& c : cases) {
    std::optional<SyntaxId> accepted;
    ContextResult result = NegotiateContext(c.proposed, interfaces, accepted);
    EXPECT_EQ(result.result, c.result) << c.name;
    EXPECT_EQ(result.reason, c.reason) << c.name;
    // Only an acceptance fills in the accepted interface and returns a transfer syntax; a
    // negotiate_ack leaves both empty, just as a rejection does.
    EXPECT_EQ(accepted.has_value(), c.result == kResultAcceptance) << c.name;
    EXPECT_EQ(result.transfer_syntax, c.result == kResultAcceptance ? kNdr20Syntax : SyntaxId{})
        << c.name;
  }
}

// The smaller size wins, within limits: 65535 is cut to 5840 and 10 is raised to 1432. The result
// is also rounded down, so 4283 becomes 4280, a multiple of 8.
TEST(Negotiation, FragmentSize) {
  EXPECT_EQ(NegotiateFragment(4280, 4280), 4280);
  EXPECT_EQ(NegotiateFragment(5840, 5840), 5840);
  EXPECT_EQ(NegotiateFragment(65535, 65535), 5840);
  EXPECT_EQ(NegotiateFragment(4280, 2000), 2000);
  EXPECT_EQ(NegotiateFragment(10, 10), 1432);
  EXPECT_EQ(NegotiateFragment(4283, 5000), 4280);
}

}  // namespace
}  // namespace rpc
