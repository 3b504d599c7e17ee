// The messages of the eye tracker's ClearView host (`ClearViewMsg` and
// `ClearViewProtocol`, the codes and their texts): a fixed header of six
// unsigned 32-bit words, most significant byte first, then `data_len` bytes
// of data. Questions carry text with its terminating NUL counted; answers
// repeat the question's transaction number. The layer keeps no state and
// allocates with the C heap, so the reader thread may use it.
#pragma once

#include <cstdint>

struct sCV_MsgHeader {
  uint32_t type;
  uint32_t transaction_id;
  uint32_t transaction_seq;  // 0 in questions
  uint32_t command;
  uint32_t error_code;  // 0 in questions
  uint32_t data_len;
};
using pCV_MsgHeader = sCV_MsgHeader*;

struct sCV_Msg {
  pCV_MsgHeader pHeader;
  uint8_t* pData;
};
using pCV_Msg = sCV_Msg*;

constexpr uint32_t kCV_HeaderSize = 24;

enum : uint32_t {
  CV_TRANSACTION_TYPE_QUESTION = 81,  // 'Q'
  CV_TRANSACTION_TYPE_RESPONSE = 82,  // 'R'
};

enum : uint32_t {
  CV_CMD_START = 101,
  CV_CMD_STOP = 102,
  CV_CMD_LOG = 103,
  CV_CMD_GENERIC_EVENT = 104,
  CV_CMD_START_USING_NAME = 105,
};

enum eCV_PROTOCOL_ERR : uint32_t {
  CV_PROTOCOL_ERR_NO_ERR = 0,
  CV_PROTOCOL_ERR_OPERATION_IMPOSSIBLE_IN_CURRENT_STATE = 0x20000801,
  CV_PROTOCOL_ERR_NO_CALIB_SET = 0x20000802,
  CV_PROTOCOL_ERR_BAD_FORMAT = 0x20000803,
  CV_PROTOCOL_ERR_INTERNAL = 0x20000804,
  CV_PROTOCOL_ERR_FILE_EXISTS = 0x20000805,
  CV_PROTOCOL_ERR_FILE_NAME_FORMAT = 0x20000806,
};

enum eCVError {
  CV_E_NO_ERR = 0,
  CV_E_BAD_POINTER = 1,
  CV_E_BAD_VALUE = 2,
  CV_E_MEM = 3,
};

// The text of a protocol error code; "" for an unknown one.
const char* GetCVErrorDescription(uint32_t code);
// The text of a layer error; "" for any other value.
const char* CV_GetErrDesc(int err);

// Each answers 0, or CV_E_BAD_POINTER for a null header; a getter given a
// null out-pointer stores nothing and succeeds.
pCV_MsgHeader CV_MsgHeader_New();
void CV_MsgHeader_Delete(pCV_MsgHeader pMH);
int CV_MsgHeader_SetType(pCV_MsgHeader pMH, uint32_t type);
int CV_MsgHeader_GetType(pCV_MsgHeader pMH, uint32_t* pType);
int CV_MsgHeader_SetTransactionId(pCV_MsgHeader pMH, uint32_t transaction_id);
int CV_MsgHeader_GetTransactionId(pCV_MsgHeader pMH, uint32_t* pTransaction_id);
int CV_MsgHeader_SetCommand(pCV_MsgHeader pMH, uint32_t command);
int CV_MsgHeader_SetDataLen(pCV_MsgHeader pMH, uint32_t data_len);
int CV_MsgHeader_GetDataLen(pCV_MsgHeader pMH, uint32_t* pData_len);
int CV_MsgHeader_GetErrorCode(pCV_MsgHeader pMH, uint32_t* pError_code);
// Stores 24; the header itself may be null.
int CV_MsgHeader_GetSize(pCV_MsgHeader pMH, uint32_t* size);
// The six words into, or out of, 24 bytes in network order.
int CV_MsgHeader_ToNetworkStream(pCV_MsgHeader pMH, uint8_t* pStream);
int CV_MsgHeader_FromNetworkStream(pCV_MsgHeader pMH, const uint8_t* pStream);

pCV_Msg CV_Msg_New();
// Frees the message with the header and data it holds.
void CV_Msg_Delete(pCV_Msg pM);
// Attach without copying; null detaches.
int CV_Msg_SetHeader(pCV_Msg pM, pCV_MsgHeader pMH);
int CV_Msg_SetData(pCV_Msg pM, uint8_t* pData);
// A new block (the caller frees it) of the header and `data_len` data
// bytes, and its size. 1 for a null message, header or out-pointer; 2
// for a data length without data; 3 when memory fails.
int CV_Msg_ToNetworkStream(pCV_Msg pM, uint8_t** pStream, uint32_t* pSize);
