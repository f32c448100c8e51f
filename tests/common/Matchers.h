#pragma once
// GoogleMock's matchers for errors and texts, reachable as testing::... inside Pixadra's tests,
// where `testing` names the tests' own helpers:
//   EXPECT_THAT([&] { ReadTileJpeg(db, 9, 4); },
//               testing::ThrowsMessage<FileError>(testing::HasSubstr("\"Read\"")));
#include <gmock/gmock.h>

namespace pixadra::testing {

using ::testing::AllOf;
using ::testing::Eq;
using ::testing::HasSubstr;
using ::testing::Not;

using ::testing::Property;
using ::testing::StartsWith;
using ::testing::StrEq;
using ::testing::Throws;
using ::testing::ThrowsMessage;

}  // namespace pixadra::testing
