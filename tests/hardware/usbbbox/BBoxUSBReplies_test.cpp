// The values of the USB Button Box's query replies, and the port text read
// from the same reply.
#include <gtest/gtest.h>

#include <vector>

#include "hardware/usbbbox/BBoxUSBLibrary.h"
#include "hardware/usbbbox/BBoxDCODMainUSB.h"
#include "hardware/usbbbox/BBoxUSBStandIn.h"

namespace {

TEST(BBoxUSBReplies, ValuesByQuery) {
  struct Case {
    char code;
    std::vector<UInt8> data;
    SInt32 value;
  };
  // For '?' the bits of bytes 2 and 3 are mirrored within each byte, byte 2 on top: 0x0F, 0x00
  // becomes 0xF000. For 'B' and 'P' the two bytes are inverted instead: 0xFE, 0xFF becomes 0x0100,
  // or 256.
  const std::vector<Case> cases = {
      {'?', {0, 0, 0x01, 0x80}, 0x8001},
      {'?', {0, 0, 0x0F, 0x00}, 0xF000},
      {'?', {0, 0, 0x00, 0x03}, 0x00C0},
      {'B', {0, 0, 0xFE, 0xFF}, 256},
      {'B', {0, 0, 0xFF, 0xFF}, 0},
      {'P', {9, 9, 0x00, 0x00}, 0xFFFF},
      // Byte 0 is the packet's letter; the clock is data bytes 1 to 4.
      {'T', {'T', 0x00, 0x01, 0x02, 0x03, 0xFF, 0xFF, 0xFF}, 66051},
      {'T', {'T', 0xFF, 0xFF, 0xFF, 0xFE}, -2},
  };
  for (const Case& c : cases) {
    std::vector<UInt8> packet = c.data;
    packet.resize(8);
    SDeviceData reply{};
    reply.f_Data = reinterpret_cast<char*>(packet.data());
    reply.f_Length = 8;
    // No case expects 12345, so a call that leaves the value unwritten is caught.
    SInt32 value = 12345;
    ASSERT_TRUE(USBBBoxReplyValue(static_cast<UInt32>(c.code), &reply, &value)) << c.code;
    EXPECT_EQ(value, c.value) << c.code;
  }
}

TEST(BBoxUSBReplies, FailedRepliesAndOtherCodesGiveNoValue) {
  UInt8 packet[8] = {1, 2, 3, 4};
  SDeviceData reply{};
  reply.f_Data = reinterpret_cast<char*>(packet);
  reply.f_Length = -1;
  SInt32 value = 7;
  EXPECT_FALSE(USBBBoxReplyValue('T', &reply, &value));
  reply.f_Length = 8;
  EXPECT_FALSE(USBBBoxReplyValue('G', &reply, &value));
  reply.f_Data = nullptr;
  EXPECT_FALSE(USBBBoxReplyValue('?', &reply, &value));
  EXPECT_FALSE(USBBBoxReplyValue('?', nullptr, &value));
  // Bytes beyond the packet's length are not read.
  reply.f_Data = reinterpret_cast<char*>(packet);
  // The clock ends in byte 4, so a length of 4 is one byte short.
  reply.f_Length = 4;
  EXPECT_FALSE(USBBBoxReplyValue('T', &reply, &value));
  reply.f_Length = 3;
  EXPECT_FALSE(USBBBoxReplyValue('P', &reply, &value));
  EXPECT_EQ(value, 7);
}

TEST(BBoxUSBReplies, PortLinesReadLowAsOne) {
  usbbbox_standin::Reset();
  ASSERT_EQ(UseUSBBBoxRingBuffer(1), 0);
  ASSERT_EQ(ExUSBBBoxInit(), 0);
  // Inverted, 0x7F and 0xFE are 0x80 and 0x01, written highest bit first.
  usbbbox_standin::SetReply({0, 0, 0x7F, 0xFE});
  char text[17];
  ASSERT_EQ(GetPortValue(text), 1);
  EXPECT_STREQ(text, "1000000000000001");
  usbbbox_standin::SetFailure(usbbbox_standin::Failure::kSendFails);
  EXPECT_EQ(GetPortValue(text), 0);
  usbbbox_standin::Reset();
}

}  // namespace
