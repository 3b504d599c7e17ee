// Building ClearView messages and turning them into bytes and back.
#include "hardware/tobii/ClearViewMsg.h"

#include <cstdlib>
#include <cstring>

namespace {

// Shifts rather than a memory copy fix the byte order whatever the machine's own is: 0x20000801 is
// stored as the bytes 20 00 08 01. `at` must have room for four bytes.
void PutWord(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v >> 24);
  at[1] = static_cast<uint8_t>(v >> 16);
  at[2] = static_cast<uint8_t>(v >> 8);
  at[3] = static_cast<uint8_t>(v);
}

uint32_t GetWord(const uint8_t* at) {
  // Each byte is widened to unsigned 32 bits before its shift; left as a promoted int, a top byte
  // of 0x80 or more would shift into the sign bit.
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | uint32_t{at[3]};
}

// Common tail of the header getters. `value` is worked out by the caller before the null test here
// runs, which is why the getters pass 0 for a null header instead of reading through it.
template <typename T>
int Get(pCV_MsgHeader pMH, T* out, uint32_t value) {
  if (!pMH) return CV_E_BAD_POINTER;
  if (out) *out = value;
  return CV_E_NO_ERR;
}

}  // namespace

const char* GetCVErrorDescription(uint32_t code) {
  switch (code) {
    case CV_PROTOCOL_ERR_NO_ERR:
      return "OK, no error";
    case CV_PROTOCOL_ERR_OPERATION_IMPOSSIBLE_IN_CURRENT_STATE:
      return "The command sent is not applicable in the current state of ClearView";
    case CV_PROTOCOL_ERR_NO_CALIB_SET:
      return "There is no calibration set";
    case CV_PROTOCOL_ERR_BAD_FORMAT:
      return "The command sent is badly formatted";
    case CV_PROTOCOL_ERR_INTERNAL:
      return "Internal error of \"this sould not happen\" kind. Please report to support at Tobii";
    case CV_PROTOCOL_ERR_FILE_EXISTS:
      return "There is another recording already with this name";
    case CV_PROTOCOL_ERR_FILE_NAME_FORMAT:
      return "At least one token in the file name is not allowed by the operating systems that ClearView runs on";
    default:
      return "";
  }
}

const char* CV_GetErrDesc(int err) {
  switch (err) {
    case CV_E_BAD_POINTER:
      return "Bad pointer";
    case CV_E_BAD_VALUE:
      return "Bad value";
    case CV_E_MEM:
      return "No memory";
    default:
      return "";
  }
}

pCV_MsgHeader CV_MsgHeader_New() {
  // The zeroing matters: `transaction_seq` and `error_code` have no setter in this layer and must
  // be 0 in a question.
  auto* h = static_cast<pCV_MsgHeader>(std::calloc(1, sizeof(sCV_MsgHeader)));
  if (h) h->type = CV_TRANSACTION_TYPE_QUESTION;
  return h;
}

void CV_MsgHeader_Delete(pCV_MsgHeader pMH) { std::free(pMH); }

int CV_MsgHeader_SetType(pCV_MsgHeader pMH, uint32_t type) {
  if (!pMH) return CV_E_BAD_POINTER;
  pMH->type = type;
  return CV_E_NO_ERR;
}

int CV_MsgHeader_GetType(pCV_MsgHeader pMH, uint32_t* pType) { return Get(pMH, pType, pMH ? pMH->type : 0); }

int CV_MsgHeader_SetTransactionId(pCV_MsgHeader pMH, uint32_t transaction_id) {
  if (!pMH) return CV_E_BAD_POINTER;
  pMH->transaction_id = transaction_id;
  return CV_E_NO_ERR;
}

int CV_MsgHeader_GetTransactionId(pCV_MsgHeader pMH, uint32_t* pTransaction_id) {
  return Get(pMH, pTransaction_id, pMH ? pMH->transaction_id : 0);
}

int CV_MsgHeader_SetCommand(pCV_MsgHeader pMH, uint32_t command) {
  if (!pMH) return CV_E_BAD_POINTER;
  pMH->command = command;
  return CV_E_NO_ERR;
}

// The length is stored as given and not compared with any attached data. CV_Msg_ToNetworkStream
// later copies exactly this many bytes, so the data block must be at least that long.
int CV_MsgHeader_SetDataLen(pCV_MsgHeader pMH, uint32_t data_len) {
  if (!pMH) return CV_E_BAD_POINTER;
  pMH->data_len = data_len;
  return CV_E_NO_ERR;
}

int CV_MsgHeader_GetDataLen(pCV_MsgHeader pMH, uint32_t* pData_len) {
  return Get(pMH, pData_len, pMH ? pMH->data_len : 0);
}

int CV_MsgHeader_GetErrorCode(pCV_MsgHeader pMH, uint32_t* pError_code) {
  return Get(pMH, pError_code, pMH ? pMH->error_code : 0);
}

int CV_MsgHeader_GetSize(pCV_MsgHeader, uint32_t* size) {
  if (size) *size = kCV_HeaderSize;
  return CV_E_NO_ERR;
}

int CV_MsgHeader_ToNetworkStream(pCV_MsgHeader pMH, uint8_t* pStream) {
  if (!pMH || !pStream) return CV_E_BAD_POINTER;
  // The order of this array is the order on the wire: at four bytes a word, `command` lands at
  // byte 12 and `data_len` at byte 20. CV_MsgHeader_FromNetworkStream reads the same offsets, so
  // the two must change together.
  const uint32_t words[6] = {pMH->type,       pMH->transaction_id, pMH->transaction_seq,
                             pMH->command,    pMH->error_code,     pMH->data_len};
  for (int i = 0; i < 6; ++i) PutWord(pStream + 4 * i, words[i]);
  return CV_E_NO_ERR;
}

// The words are taken as they come, with no check of type or length; judging them is left to the
// caller. `pStream` must hold at least 24 bytes.
int CV_MsgHeader_FromNetworkStream(pCV_MsgHeader pMH, const uint8_t* pStream) {
  if (!pMH || !pStream) return CV_E_BAD_POINTER;
  pMH->type = GetWord(pStream);
  pMH->transaction_id = GetWord(pStream + 4);
  pMH->transaction_seq = GetWord(pStream + 8);
  pMH->command = GetWord(pStream + 12);
  pMH->error_code = GetWord(pStream + 16);
  pMH->data_len = GetWord(pStream + 20);
  return CV_E_NO_ERR;
}

pCV_Msg CV_Msg_New() { return static_cast<pCV_Msg>(std::calloc(1, sizeof(sCV_Msg))); }

// Header and data both go to free(), so both must come from the C heap and belong to the message.
// Borrowed data has to be detached first with a null CV_Msg_SetData.
void CV_Msg_Delete(pCV_Msg pM) {
  if (!pM) return;
  CV_MsgHeader_Delete(pM->pHeader);
  std::free(pM->pData);
  std::free(pM);
}

// A header attached earlier is dropped without being freed. The new one is freed by CV_Msg_Delete,
// so the caller must not delete it as well.
int CV_Msg_SetHeader(pCV_Msg pM, pCV_MsgHeader pMH) {
  if (!pM) return CV_E_BAD_POINTER;
  pM->pHeader = pMH;
  return CV_E_NO_ERR;
}

int CV_Msg_SetData(pCV_Msg pM, uint8_t* pData) {
  if (!pM) return CV_E_BAD_POINTER;
  pM->pData = pData;
  return CV_E_NO_ERR;
}

int CV_Msg_ToNetworkStream(pCV_Msg pM, uint8_t** pStream, uint32_t* pSize) {
  if (!pM || !pM->pHeader || !pStream || !pSize) return CV_E_BAD_POINTER;
  const uint32_t dataLen = pM->pHeader->data_len;
  if (dataLen != 0 && !pM->pData) return CV_E_BAD_VALUE;
  // A `data_len` of 5 gives a block of 29 bytes; a message without data is the 24 header bytes
  // alone.
  const size_t size = size_t{kCV_HeaderSize} + dataLen;
  auto* stream = static_cast<uint8_t*>(std::malloc(size));
  // The out-parameters are written only past this point, so a failed call leaves the caller's
  // values as they were.
  if (!stream) return CV_E_MEM;
  CV_MsgHeader_ToNetworkStream(pM->pHeader, stream);
  if (dataLen) std::memcpy(stream + kCV_HeaderSize, pM->pData, dataLen);
  *pStream = stream;
  *pSize = static_cast<uint32_t>(size);
  return CV_E_NO_ERR;
}
