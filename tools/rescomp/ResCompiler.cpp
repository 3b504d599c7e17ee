// The compiler's driver: resource header lines, bodies, and the file.
#include "ResCompiler.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>

#include "Description.h"
#include "TypeCompilers.h"
#include "platform/resources/ResourceFormat.h"

namespace rescomp {

namespace {

// Compiles descriptions into resources and writes them as one resource file. CompileDescription
// takes the token lines in groups from 'resource' to 'end'; ParseHeader fills in type, ID, name
// and attributes, and CompileBody the data. Finished resources are appended to the caller's list,
// so several descriptions can share one list before WriteResourceFile checks it for duplicates and
// writes it. Errors are appended to an optional list, and the return value tells of failure even
// when that list is null.
std::string FourCC(ResType t) {
  std::string s = "'";
  // Highest byte first: 0x54455854 gives 'TEXT'.
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((t >> shift) & 0xFF);
  return s + "'";
}

// "resource 'TYPE' ID ["name"] [attributes]" into `r`.
bool ParseHeader(const Line& l, Diagnostics& diag, CompiledResource* r) {
  static const std::map<std::string, UInt8> kAttrs = {
      {"sysheap", resSysHeap}, {"purgeable", resPurgeable}, {"locked", resLocked},
      {"protected", resProtected}, {"preload", resPreload}};
  const auto& t = l.tokens;
  // The length counts Mac Roman bytes, as the tokenizer has already converted the text, so an
  // accented letter counts as one.
  if (t.size() < 3 || t[1].kind != Token::kType || t[1].text.size() != 4) {
    diag.Error(l.number, "expected: resource 'TYPE' ID [\"name\"] [attributes]");
    return false;
  }
  r->type = 0;
  // Without the cast, a byte of 0x80 or above could sign-extend and overwrite the bytes already
  // shifted in.
  for (char c : t[1].text) r->type = (r->type << 8) | static_cast<uint8_t>(c);
  int64_t id;
  if (!ParseNumber(t[2], -32768, 32767, diag, &id)) return false;
  r->id = static_cast<SInt16>(id);
  size_t i = 3;
  // A name counts only directly after the ID; a string further on is refused as an attribute. An
  // empty "" still sets hasName.
  if (i < t.size() && t[i].kind == Token::kString) {
    if (t[i].text.size() > 255) {
      diag.Error(l.number, "a resource name holds at most 255 bytes");
      return false;
    }
    r->hasName = true;
    r->name = t[i++].text;
  }
  for (; i < t.size(); ++i) {
    auto a = kAttrs.find(t[i].text);
    if (t[i].kind != Token::kBare || a == kAttrs.end()) {
      diag.Error(l.number, "unknown attribute '" + t[i].text + "'");
      return false;
    }
    r->attrs |= a->second;
  }
  return true;
}

// "a/b" gives "a", "/b" gives "/", and "b" gives ".".
std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool CompileDescription(std::string_view text, const std::string& path, std::vector<CompiledResource>* out,
                        std::vector<std::string>* errors) {
  Diagnostics diag(path);
  const std::vector<Line> lines = Tokenize(text, diag);
  for (size_t i = 0; i < lines.size();) {
    const Line& head = lines[i];
    // Reading tokens[0] is valid because Tokenize drops lines without tokens. A stray line is
    // skipped alone, so each one gets its own error.
    if (head.tokens[0].kind != Token::kBare || head.tokens[0].text != "resource") {
      diag.Error(head.number, "expected 'resource'");
      ++i;
      continue;
    }
    size_t end = i + 1;
    // Only an 'end' standing alone closes the body; with further tokens it is an ordinary body
    // line.
    while (end < lines.size() && !(lines[end].tokens[0].kind == Token::kBare && lines[end].tokens[0].text == "end" &&
                                   lines[end].tokens.size() == 1)) {
      ++end;
    }
    if (end >= lines.size()) {
      diag.Error(head.number, "resource without its 'end'");
      break;
    }
    CompiledResource r;
    // After a bad header the body is still skipped through its 'end', so its lines do not raise
    // errors of their own.
    if (ParseHeader(head, diag, &r)) {
      BodyContext ctx{diag, Folder(path), head.number, r.id};
      const std::vector<Line> body(lines.begin() + static_cast<long>(i) + 1, lines.begin() + static_cast<long>(end));
      if (CompileBody(r.type, body, ctx, &r.data)) {
        r.origin = path + ":" + std::to_string(head.number);
        out->push_back(std::move(r));
      }
    }
    i = end + 1;
  }
  if (errors) errors->insert(errors->end(), diag.Messages().begin(), diag.Messages().end());
  // Resources that compiled stay in `out` even when this returns false.
  return !diag.Failed();
}

bool CompileDescriptionFile(const std::string& path, std::vector<CompiledResource>* out,
                            std::vector<std::string>* errors) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (errors) errors->push_back(path + ": cannot read");
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  return CompileDescription(text, path, out, errors);
}

bool WriteResourceFile(const std::string& path, const std::vector<CompiledResource>& resources,
                       std::vector<std::string>* errors) {
  auto fail = [&](const std::string& message) {
    if (errors) errors->push_back(message);
    return false;
  };
  std::map<std::pair<ResType, SInt16>, const CompiledResource*> seen;
  std::vector<ResourceToWrite> out;
  for (const CompiledResource& r : resources) {
    // try_emplace keeps the first entry, so the error can name both places where the type and ID
    // were described.
    auto [it, fresh] = seen.try_emplace({r.type, r.id}, &r);
    if (!fresh) {
      return fail(r.origin + ": " + FourCC(r.type) + " " + std::to_string(r.id) + " is already described at " +
                  it->second->origin);
    }
    // Takes a pointer to the data held in `resources`, which must stay unchanged until
    // BuildResourceFile is done.
    out.push_back({r.type, r.id, r.hasName, r.name, r.attrs, r.data.data(), r.data.size()});
  }
  std::vector<uint8_t> bytes;
  if (BuildResourceFile(out, 0, &bytes) != noErr) return fail(path + ": the resources do not fit one resource file");
  // Written beside the target so that the rename stays on one file system; a failed write leaves
  // an existing file as it was.
  const std::string temp = path + ".partial";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write error may show only now; the test has to follow it.
    // It catches a failed open too.
    file.close();
    if (!file) {
      std::remove(temp.c_str());
      return fail(path + ": cannot write");
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return fail(path + ": cannot replace");
  }
  return true;
}

}  // namespace rescomp
