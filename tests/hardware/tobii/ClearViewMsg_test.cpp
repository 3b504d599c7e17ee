// ClearView messages: the header's bytes on the wire, questions with text,
// reading a header back, and the refusals of the message layer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "hardware/tobii/ClearViewMsg.h"

namespace {

// Builds a message through the library's own calls and returns its wire bytes; a null text gives a
// bare header. The header and the copied text are handed to the message, and only the message is
// deleted here.
std::vector<uint8_t> Stream(uint32_t command, uint32_t id, const char* text) {
  pCV_Msg msg = CV_Msg_New();
  pCV_MsgHeader h = CV_MsgHeader_New();
  EXPECT_NE(msg, nullptr);
  EXPECT_NE(h, nullptr);
  CV_Msg_SetHeader(msg, h);
  CV_MsgHeader_SetTransactionId(h, id);
  CV_MsgHeader_SetCommand(h, command);
  if (text) {
    // The length counts the closing NUL, so "abc" is announced as 4 bytes.
    CV_MsgHeader_SetDataLen(h, static_cast<uint32_t>(std::strlen(text) + 1));
    CV_Msg_SetData(msg, reinterpret_cast<uint8_t*>(strdup(text)));
  }
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(CV_Msg_ToNetworkStream(msg, &bytes, &size), CV_E_NO_ERR);
  std::vector<uint8_t> out(bytes, bytes + size);
  // The stream is a buffer of its own that the caller frees, apart from the message.
  std::free(bytes);
  CV_Msg_Delete(msg);
  return out;
}

TEST(ClearViewMsg, AQuestionIsItsHeaderWordsBigEndianThenItsText) {
  // In order the words are type 0x51, id 7, sequence 0, command 0x65, error 0 and data length 0.
  // Stream sets only the id and the command.
  EXPECT_EQ(Stream(CV_CMD_START, 7, nullptr),
            (std::vector<uint8_t>{0, 0, 0, 0x51, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0x65, 0, 0, 0, 0, 0, 0, 0, 0}));
  const std::vector<uint8_t> abc = Stream(CV_CMD_LOG, 1, "abc");
  // 24 header bytes and 4 of text; the length is the header's last word, at bytes 20 to 23.
  ASSERT_EQ(abc.size(), 28u);
  EXPECT_EQ(std::vector<uint8_t>(abc.begin() + 20, abc.begin() + 24), (std::vector<uint8_t>{0, 0, 0, 4}));
  EXPECT_EQ(std::vector<uint8_t>(abc.end() - 4, abc.end()), (std::vector<uint8_t>{0x61, 0x62, 0x63, 0}));
}

TEST(ClearViewMsg, AHeaderReadsBackAsItWasWritten) {
  // The fields all differ, so two swapped words would show, and the id has four different bytes,
  // so a wrong byte order would too.
  sCV_MsgHeader h{0x52, 0xA1B2C3D4, 5, 104, CV_PROTOCOL_ERR_NO_CALIB_SET, 65537};
  uint8_t bytes[kCV_HeaderSize];
  ASSERT_EQ(CV_MsgHeader_ToNetworkStream(&h, bytes), CV_E_NO_ERR);
  EXPECT_EQ(bytes[4], 0xA1);
  EXPECT_EQ(bytes[7], 0xD4);
  sCV_MsgHeader back{};
  ASSERT_EQ(CV_MsgHeader_FromNetworkStream(&back, bytes), CV_E_NO_ERR);
  EXPECT_EQ(std::memcmp(&back, &h, sizeof h), 0);
  uint32_t v = 0;
  EXPECT_EQ(CV_MsgHeader_GetErrorCode(&back, &v), CV_E_NO_ERR);
  EXPECT_EQ(v, uint32_t{CV_PROTOCOL_ERR_NO_CALIB_SET});
  EXPECT_EQ(CV_MsgHeader_GetDataLen(&back, nullptr), CV_E_NO_ERR) << "a getter without a place succeeds";
  // The size is the same for any header, so this getter accepts a null one, unlike
  // CV_MsgHeader_GetType below.
  EXPECT_EQ(CV_MsgHeader_GetSize(nullptr, &v), CV_E_NO_ERR);
  EXPECT_EQ(v, 24u);
}

TEST(ClearViewMsg, NullsAndMissingDataAreRefused) {
  uint8_t bytes[kCV_HeaderSize];
  uint32_t v = 0;
  EXPECT_EQ(CV_MsgHeader_SetType(nullptr, 1), CV_E_BAD_POINTER);
  EXPECT_EQ(CV_MsgHeader_GetType(nullptr, &v), CV_E_BAD_POINTER);
  EXPECT_EQ(CV_MsgHeader_ToNetworkStream(nullptr, bytes), CV_E_BAD_POINTER);
  EXPECT_EQ(CV_MsgHeader_FromNetworkStream(nullptr, bytes), CV_E_BAD_POINTER);

  pCV_Msg msg = CV_Msg_New();
  uint8_t* stream = nullptr;
  // A new message has no header until one is set.
  EXPECT_EQ(CV_Msg_ToNetworkStream(msg, &stream, &v), CV_E_BAD_POINTER) << "no header";
  CV_Msg_SetHeader(msg, CV_MsgHeader_New());
  EXPECT_EQ(CV_Msg_ToNetworkStream(msg, nullptr, &v), CV_E_BAD_POINTER);
  // Announces 3 bytes while no data is set; this is refused as a bad value, not a bad pointer, and
  // the stream stays null.
  CV_MsgHeader_SetDataLen(msg->pHeader, 3);
  EXPECT_EQ(CV_Msg_ToNetworkStream(msg, &stream, &v), CV_E_BAD_VALUE) << "a length without data";
  EXPECT_EQ(stream, nullptr);
  CV_Msg_Delete(msg);
  CV_Msg_Delete(nullptr);
  CV_MsgHeader_Delete(nullptr);
}

TEST(ClearViewMsg, ErrorCodesHaveTheirTexts) {
  // The last two codes have no text and must give an empty string, not null.
  const struct {
    uint32_t code;
    const char* text;
  } cases[] = {
      {0, "OK, no error"},
      {0x20000801, "The command sent is not applicable in the current state of ClearView"},
      {0x20000802, "There is no calibration set"},
      {0x20000803, "The command sent is badly formatted"},
      {0x20000805, "There is another recording already with this name"},
      {0x20000807, ""},
      {1, ""},
  };
  for (const auto& c : cases) EXPECT_STREQ(GetCVErrorDescription(c.code), c.text) << std::hex << c.code;
  EXPECT_STREQ(CV_GetErrDesc(CV_E_MEM), "No memory");
  // Here no error gives an empty text, whereas GetCVErrorDescription has words for code 0.
  EXPECT_STREQ(CV_GetErrDesc(CV_E_NO_ERR), "");
  EXPECT_STREQ(CV_GetErrDesc(42), "");
}

}  // namespace
