// The EEG host's side of the Net Station link: the input is what the host
// sends, read as replies, and then text the module cuts into data record
// keys (its first three bytes the separators). A reply holds at most the
// letter and four bytes; a record never passes its buffer, and walking its
// keys ends exactly where the record does, with the count it states.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hardware/egi/EGIDataBlocks.h"
#include "hardware/egi/EGIReply.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "egi: %s\n", what);
  std::abort();
}

void ReadReplies(const uint8_t* data, size_t size) {
  tEGIReplyScanner s;
  EGIReply_Start(&s);
  for (size_t i = 0; i < size; ++i) {
    EGIReply_Take(&s, data[i]);
    if (s.reply[0] > 5) Fail("a reply longer than its letter and four bytes");
    const int wanted = EGIReply_Wanted(&s);
    if (wanted < 0 || wanted > 4) Fail("a reply wants more than four bytes");
    if (EGIReply_Complete(&s)) {
      const SInt32 n = EGIReply_FailureNumber(s.reply);
      if (n < 0 || n > 9999) Fail("a failure number of more than four digits");
      EGIReply_Start(&s);
    }
  }
}

uint32_t Word(const tEGIBlock& b, SInt32 at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | b.bytes[at + i];
  return v;
}

void CheckRecord(const tEGIBlock& b) {
  if (b.pos < 18 || b.pos > kEGIBlockSize) Fail("a record outside its buffer");
  if (Word(b, 1, 2) != static_cast<uint32_t>(b.pos - 3)) Fail("a record's length is not its size");
  SInt32 at = 15;
  at += 1 + b.bytes[at];  // label
  at += 1 + b.bytes[at];  // description
  const int count = b.bytes[at++];
  int keys = 0;
  while (at < b.pos) {
    if (at + 10 > b.pos) Fail("a key's head passes the record's end");
    at += 10 + static_cast<SInt32>(Word(b, at + 8, 2));
    ++keys;
  }
  if (at != b.pos) Fail("the keys pass the record's end");
  if (keys != count) Fail("the key count is not the number of keys");
}

void CutText(const uint8_t* data, size_t size) {
  if (size < 3) return;
  const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
  const char* cText = text.c_str();  // cut at its first NUL, as the module's texts are
  const tSplit split{'gC00', 2, static_cast<char>(data[0]), static_cast<char>(data[1]), static_cast<char>(data[2])};
  tEGIBlock b;
  EGIBlock_Begin(&b, 1, 2, 'RESP', cText, cText);
  addSplittedStrToBlock(cText, &split, &b);
  addFVPSplittedStrToBlock(cText, &split, &b);
  addTextChunk(&b, 'gCDN', cText);
  addShortChunk(&b, 'trl#', 1);
  EGIBlock_End(&b);
  CheckRecord(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReadReplies(data, size);
  CutText(data, size);
  return 0;
}
