// The expression compiler: the working state, the grammar, the constants
// and the flattening of the tree into the element array.
#include "runtime/expressions/ExprParse.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundations/lists/StringUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"
#include "runtime/devices/UsbBoxHooks.h"
#include "runtime/expressions/ExprLexer.h"
#include "runtime/variables/VarMessages.h"
#include "runtime/variables/VarTypes.h"

// Turns expression text into an array of elements ending in a 0 element, working through static
// state shared by all the functions. expr_parse sets the variable table and error text, guards the
// run with a cancel record and calls Compile, which lexes a copy of the text, has the rule
// functions build a tree and lets Flatten write it out, operands before operators. The rules cut
// the token array in place, and each hands back a node with its type, because field and element
// lookups need the type of their left side. Literals take slots in the caller's table while
// parsing goes on, and keep them if the compile fails later. A failure leaves through a cancel,
// which runs ParseCancel, or through CompileAbandoned, which makes the result null.
SInt16 g_ExprConstantSerial = 1;

namespace {

// A leaf has both links null; a unary operator hangs its operand on `right` and leaves `left`
// null, which Flatten relies on.
struct expr_tree {
  ExprElem elem;
  expr_tree* left;
  expr_tree* right;
};

// The parser's working record. `nodes` holds every node made, linked into
// the tree or not yet, so that a cancel anywhere frees them all.
struct {
  expr_tree* etree;
  // Both lists are made by the first compile and kept from then on; ReleaseState only empties
  // them.
  ZYMList elist;
  ZYMList toklist;
  ExprToken* tokarray;
  char* temp;
  std::vector<expr_tree*> nodes;
} parse_state;

// Null stands for Malloc and is resolved when the finished array is copied out.
ExprMallocProc exprMallocProc = nullptr;
Variable* parse_vars = nullptr;
int parse_depth = 0;

// Deeper than this is refused before the recursion could exhaust the
// stack; the evaluator takes no more than 31 operators anyway.
constexpr int kMaxParseDepth = 256;
constexpr size_t kMaxExpressionLength = 32767;

// Thrown after a compile error that nothing cancelled; only `expr_parse`
// catches it.
struct CompileAbandoned {};

// Runs after every compile that returns to expr_parse, and from the cancel stack as well. Each
// pointer is nulled and the node list cleared after freeing, so a second run finds nothing left to
// free.
void ReleaseState() {
  for (expr_tree* n : parse_state.nodes) Free(n);
  parse_state.nodes.clear();
  parse_state.etree = nullptr;
  if (parse_state.elist) ZeroList(parse_state.elist);
  if (parse_state.toklist) ZeroList(parse_state.toklist);
  if (parse_state.tokarray) Free(parse_state.tokarray);
  parse_state.tokarray = nullptr;
  if (parse_state.temp) Free(parse_state.temp);
  parse_state.temp = nullptr;
  parse_depth = 0;
}

void ParseCancel(LogicalAddress) { ReleaseState(); }

[[noreturn]] void Abandon() { throw CompileAbandoned{}; }

// A reported error may cancel, and then control does not come back here; if the report does
// return, the throw ends the compile instead. Either way nothing after a FailExpr call runs.
[[noreturn]] void FailExpr(short slot) {
  VarDataErrorf(slot, current_expr);
  Abandon();
}

// A null `node` means an empty operand, which only ParseOr, ParseAnd and ParseNot let through;
// their callers must test for it.
struct Parsed {
  expr_tree* node;
  SInt16 type;
};

class DepthGuard {
 public:
  DepthGuard() {
    // A bare name passes ten guarded rules from ParseOr down to ParseValue, and each pair of
    // parentheses around it adds ten more: 24 nested pairs reach 250, the 25th goes over 256. A
    // chain such as a+b+c also costs one level per operator, since the right side is parsed inside
    // the rule. When this throws, the destructor does not run; ReleaseState resets the count.
    if (++parse_depth > kMaxParseDepth) FailExpr(EMVMETL);
  }
  ~DepthGuard() { --parse_depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

expr_tree* NewNode(ExprElem elem, expr_tree* left, expr_tree* right) {
  auto* n = reinterpret_cast<expr_tree*>(Malloc(sizeof(expr_tree)));
  if (!n) Abandon();
  // Registered before it is linked to a parent, so that an error in a sibling operand still gets
  // it freed.
  parse_state.nodes.push_back(n);
  *n = {elem, left, right};
  return n;
}

bool Empty(const ExprToken* t) { return t[0].token == NULLTOK; }

// The RIGHT_PAREN matching the LEFT_PAREN at `open`, or -1.
int MatchingParen(const ExprToken* t, int open) {
  // Counts nesting from `open`: in "(a(b)c)" the depth goes 1, 2, 1, 0 and the last token is
  // returned. The scan relies on the run ending in NULLTOK.
  int depth = 0;
  for (int i = open; t[i].token != NULLTOK; ++i) {
    if (t[i].token == LEFT_PAREN) {
      depth++;
    } else if (t[i].token == RIGHT_PAREN && --depth == 0) {
      return i;
    }
  }
  return -1;
}

// The first (or last) token outside parentheses for which `pick` holds,
// or -1; a parenthesis without its partner is reported.
template <typename Pick>
int FindOutside(const ExprToken* t, Pick pick, bool last = false) {
  int found = -1;
  for (int i = 0; t[i].token != NULLTOK; ++i) {
    if (t[i].token == LEFT_PAREN) {
      const int m = MatchingParen(t, i);
      if (m < 0) FailExpr(EMVMUP);
      // Jumping to the partner hides everything inside the parentheses from `pick`, so a closing
      // one met by this loop has no opener.
      i = m;
      continue;
    }
    if (t[i].token == RIGHT_PAREN) FailExpr(EMVMUP);
    if (pick(t[i].token)) {
      found = i;
      if (!last) break;
    }
  }
  return found;
}

Parsed ParseOr(ExprToken* t);

// A two-operand rule: split at the first operator `pick` accepts, the
// left side by `sub`, the right side by the rule itself.
template <typename Pick, typename Code, typename Sub, typename Self>
Parsed BinaryRule(ExprToken* t, Pick pick, Code code, Sub sub, Self self, bool emptySidesAllowed) {
  DepthGuard depth;
  if (emptySidesAllowed && Empty(t)) return {nullptr, NULLTYPE};
  const int i = FindOutside(t, pick);
  if (i < 0) return sub(t);
  const SInt16 op = t[i].token;
  // Overwriting the operator with NULLTOK cuts the run in two without copying: `t` now ends before
  // the operator and the right side starts at i + 1. The operator has to be read first, and the
  // tokens cannot be parsed a second time.
  t[i].token = NULLTOK;
  const Parsed left = sub(t);
  const Parsed right = self(t + i + 1);
  // An operator with a missing operand would compile to an array the
  // evaluator cannot run.
  if (!left.node || !right.node) FailExpr(EMVMEPE);
  SInt16 kind = ARITH_BINARY_OP;
  SInt16 type = INT;
  const SInt16 c = code(op);
  // Arithmetic takes whichever operand type has the larger code, so this depends on the numeric
  // order of the type constants. Comparisons and logic stay INT whatever they compare.
  if (c == ADD || c == SUB || c == MUL || c == DIV || c == MOD) type = left.type > right.type ? left.type : right.type;
  return {NewNode(MakeElem(kind, c), left.node, right.node), type};
}

// ---- constants ----

char* ConstantName() {
  // One shared buffer: the text holds only until the next call, and each call uses up a serial
  // number even if the constant is then given up.
  static char name[32];
  std::snprintf(name, sizeof name, "%cCONST_%hd", kConstantMark, g_ExprConstantSerial);
  g_ExprConstantSerial = static_cast<SInt16>(g_ExprConstantSerial + 1);
  return name;
}

// The slot of a constant of that value: an equal one reused unless it is
// a String, else a new read-only record with `size` bytes of storage.
Parsed Constant(SInt16 type, const void* value, size_t valueBytes, SInt32 size) {
  // Slot 0 stands for "none found", so a String always goes on to get a record of its own.
  SInt16 slot = type == STRING ? 0 : find_const(parse_vars, type, value);
  if (!slot) {
    if (!vartable_has_room(parse_vars)) Abandon();
    VarTableInfoRec* info = VarTableInfo(parse_vars);
    char* storage = info->vmalloc(size);
    if (!storage) Abandon();
    std::memset(storage, 0, static_cast<size_t>(size));
    std::memcpy(storage, value, valueBytes);
    // The slot is claimed only by the increment at the end. Until then a failure can free the
    // storage and blank the record, and the table looks as it did before.
    slot = info->first_free;
    set_variable(parse_vars, slot, storage, type, ConstantName(), 1, 1, 0);
    // Without its mark the literal would count as an assignable variable.
    if (!parse_vars[slot].name) {
      info->vfree(storage);
      parse_vars[slot] = {};
      Abandon();
    }
    info->first_free++;
  }
  return {NewNode(MakeElem(REAL_VAR, slot), nullptr, nullptr), type};
}

int Count(const ExprToken* t) {
  int n = 0;
  while (t[n].token != NULLTOK) n++;
  return n;
}

// A number text read as "%f" would, but only when it starts like a number:
// the host's reading also takes "inf" and "nan", which here are names.
bool ReadFloat(const char* text, float* out) {
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  const bool digit = p[0] >= '0' && p[0] <= '9';
  // A leading point counts only with a digit behind it, so ".5" is a number and ".x" is not.
  const bool point = p[0] == '.' && p[1] >= '0' && p[1] <= '9';
  if (!digit && !point) return false;
  char* end = nullptr;
  *out = std::strtof(text, &end);
  return end != text;
}

// Returns false without reporting when the tokens are no literal, so that ParseDatum can try them
// as a variable; a whole number out of range is reported here and ends the compile.
bool TryConstant(const ExprToken* t, Parsed* out) {
  const int n = Count(t);
  if (n == 1 && t[0].token == STRING_TOK && t[0].ptr[0] == '\'') {
    const char* text = t[0].ptr;
    // The length includes both quotes: 'a' has 3 and becomes a CHAR, while 'abc' has 5 and becomes
    // a STRING of 3 characters, copied as 4 bytes with its terminator into 5 bytes of storage.
    if (t[0].length == 3) {
      *out = Constant(CHAR, text + 1, 1, 1);
    } else {
      // Strings keep 255 characters and the terminator.
      SInt32 inner = t[0].length - 2;
      if (inner > kStringValueSize - 1) inner = kStringValueSize - 1;
      char value[kStringValueSize];
      std::memcpy(value, text + 1, static_cast<size_t>(inner));
      value[inner] = 0;
      *out = Constant(STRING, value, static_cast<size_t>(inner) + 1, inner + 2);
    }
    return true;
  }
  // The lexer splits at the point, so "3.5" arrives as three tokens and is glued together again.
  // An array reference such as "arr.i" has the same shape; ReadFloat turns it down and it goes on
  // to ParseArray.
  if ((n == 3 && t[0].token == OTHER && t[1].token == DOT && t[2].token == OTHER) ||
      (n == 2 && t[0].token == DOT && t[1].token == OTHER)) {
    char text[256];
    if (n == 3)
      std::snprintf(text, sizeof text, "%s.%s", t[0].ptr, t[2].ptr);
    else
      std::snprintf(text, sizeof text, ".%s", t[1].ptr);
    float f;
    if (ReadFloat(text, &f)) {
      *out = Constant(FLOAT, &f, sizeof f, 4);
      return true;
    }
    return false;
  }
  if (n != 1 || t[0].token != OTHER) return false;
  const char* text = t[0].ptr;
  char* end = nullptr;
  const long long whole = std::strtoll(text, &end, 10);
  if (end != text) {
    // The smallest type that fits is chosen: 32767 is an INT, 32768 a LONGINT, and 2147483648 is
    // refused. Text too long for strtoll comes back as its limit value, which lies outside both
    // ranges and is refused too.
    if (whole >= -32768 && whole <= 32767) {
      const auto v = static_cast<SInt16>(whole);
      *out = Constant(INT, &v, sizeof v, 2);
    } else if (whole >= INT32_MIN && whole <= INT32_MAX) {
      const auto v = static_cast<SInt32>(whole);
      *out = Constant(LONGINT, &v, sizeof v, 4);
    } else {
      VarDataErrorf(EMVMNTL, text);
      Abandon();
    }
    return true;
  }
  // A command name stands for its letter as an INT, so "GetKey" gives 'G', which is 71, provided
  // the hook accepts it. This runs before the variable lookup, so such a name hides a variable
  // spelled the same.
  const char code = GetUSBBBoxCommand(text);
  if (code && usbBoxHooks.IsUSBBBoxCmd(static_cast<UInt32>(static_cast<unsigned char>(code)))) {
    const SInt16 v = code;
    *out = Constant(INT, &v, sizeof v, 4);
    return true;
  }
  return false;
}

// ---- data selection ----

Parsed ParseRecord(ExprToken* t);

Parsed ParseValue(ExprToken* t) {
  DepthGuard depth;
  if (Empty(t)) FailExpr(EMVMEPE);
  if (t[0].token == LEFT_PAREN) {
    const int m = MatchingParen(t, 0);
    if (m < 0) FailExpr(EMVMUP);
    // Ending the run at the closing parenthesis lets ParseOr treat the inside as a whole
    // expression.
    t[m].token = NULLTOK;
    const Parsed inner = ParseOr(t + 1);
    if (!inner.node) FailExpr(EMVMEPE);
    return inner;
  }
  if (t[0].token != OTHER) FailExpr(EMVMEPE);
  const SInt16 slot = var_name_to_index(t[0].ptr, parse_vars);
  if (!slot) {
    VarDataErrorf(EMVMNSVFP, t[0].ptr);
    Abandon();
  }
  return {NewNode(MakeElem(REAL_VAR, slot), nullptr, nullptr), parse_vars[slot].type};
}

Parsed ParseSelector(const Parsed& left, const ExprToken* t) {
  if (!is_record(left.type) && !is_list(left.type)) FailExpr(EMVMSVNAR);
  if (t[0].token != OTHER) FailExpr(EMVMIFS);
  // The field name is resolved now, and only its number goes into the element. 0 is a valid field;
  // a negative number means the type has none of that name.
  const SInt16 field = get_field_number(left.type, t[0].ptr);
  if (field < 0) {
    VarDataErrorf(EMVMIFS2, t[0].ptr, current_expr);
    Abandon();
  }
  expr_tree* selector = NewNode(MakeElem(RECORD_SELECTOR, field), nullptr, nullptr);
  return {NewNode(MakeElem(DATA_BINARY_OP, RECORD_SELECT), left.node, selector), get_field_type(left.type, field)};
}

Parsed ParseRecord(ExprToken* t) {
  DepthGuard depth;
  // Splitting at the last arrow groups to the left: "a->b->c" is (a->b)->c, because c can only be
  // looked up once the type of a->b is known.
  const int i = FindOutside(t, [](SInt16 k) { return k == ARROW; }, true);
  if (i < 0) return ParseValue(t);
  t[i].token = NULLTOK;
  const Parsed left = ParseRecord(t);
  return ParseSelector(left, t + i + 1);
}

Parsed ParseArray(ExprToken* t) {
  DepthGuard depth;
  // The first point splits, and all that follows is the index: "a->b.i" indexes the field b, while
  // "a.i->x" indexes a by i->x. Taking a field of an element needs "(a.i)->x".
  const int i = FindOutside(t, [](SInt16 k) { return k == DOT; });
  if (i < 0) return ParseRecord(t);
  t[i].token = NULLTOK;
  const Parsed left = ParseRecord(t);
  SInt16 elemType;
  if (is_array(left.type))
    elemType = get_array_elem_type(left.type);
  else if (is_list(left.type))
    elemType = get_list_elem_type(left.type);
  else
    FailExpr(EMVMVNAAOL);
  const Parsed index = ParseArray(t + i + 1);
  return {NewNode(MakeElem(DATA_BINARY_OP, ARRAY_REF), left.node, index.node), elemType};
}

Parsed ParseDatum(ExprToken* t) {
  DepthGuard depth;
  if (Empty(t)) FailExpr(EMVMEPE);
  Parsed constant;
  if (TryConstant(t, &constant)) return constant;
  return ParseArray(t);
}

// ---- operators ----

Parsed ParseTerm(ExprToken* t) {
  return BinaryRule(
      t, [](SInt16 k) { return k == ASTERISK || k == SLASH || k == PERCENT; },
      [](SInt16 k) -> SInt16 { return k == ASTERISK ? MUL : k == SLASH ? DIV : MOD; }, ParseDatum, ParseTerm, false);
}

Parsed ParseArith(ExprToken* t) {
  return BinaryRule(
      t, [](SInt16 k) { return k == PLUS || k == MINUS; }, [](SInt16 k) -> SInt16 { return k == PLUS ? ADD : SUB; },
      ParseTerm, ParseArith, false);
}

bool IsRelation(SInt16 k) {
  return k == GREATER || k == LESS || k == EQUAL || k == DOUBLE_EQUAL || k == GREATER_EQUAL || k == NOT_EQUAL ||
         k == LESS_EQUAL;
}

SInt16 RelationCode(SInt16 k) {
  switch (k) {
    case GREATER:
      return GT;
    case LESS:
      return LT;
    case GREATER_EQUAL:
      return GEQ;
    case NOT_EQUAL:
      return NEQ;
    case LESS_EQUAL:
      return LEQ;
    default:
      return EQ;  // "=" and "==" alike: there is no assignment in expressions
  }
}

Parsed ParseRel(ExprToken* t) { return BinaryRule(t, IsRelation, RelationCode, ParseArith, ParseRel, false); }

// Binds more loosely than comparison, so "!a==b" is !(a==b). To the right of a comparison a "!"
// needs parentheses, since the rules below this one do not know it.
Parsed ParseNot(ExprToken* t) {
  DepthGuard depth;
  if (Empty(t)) return {nullptr, NULLTYPE};
  if (t[0].token != BANG && t[0].token != USBBBOXCOMM) return ParseRel(t);
  const bool usb = t[0].token == USBBBOXCOMM;
  const Parsed operand = ParseNot(t + 1);
  if (!operand.node) FailExpr(EMVMEPE);
  return {NewNode(MakeElem(ARITH_UNARY_OP, usb ? USB_BBOXCOM : NOT), nullptr, operand.node), usb ? LONGINT : INT};
}

Parsed ParseAnd(ExprToken* t) {
  return BinaryRule(
      t, [](SInt16 k) { return k == AMPERSANDS; }, [](SInt16) -> SInt16 { return AND; }, ParseNot, ParseAnd, true);
}

Parsed ParseOr(ExprToken* t) {
  return BinaryRule(
      t, [](SInt16 k) { return k == PIPES; }, [](SInt16) -> SInt16 { return OR; }, ParseAnd, ParseOr, true);
}

void Flatten(const expr_tree* n) {
  if (!n) return;
  // Left, right, then the node itself: "a+b*c" comes out as a, b, c, MUL, ADD.
  Flatten(n->left);
  Flatten(n->right);
  if (AddToZYMList(parse_state.elist, &n->elem, 0) < 0) Abandon();
}

// Pops the parser's cancel record unless a cancel already ran it.
void PopParseCancel() {
  if (!CancelProcList || CancelProcList->count == 0) return;
  const auto* top = static_cast<CancelRecord*>(GetFromList(CancelProcList, CancelProcList->count - 1));
  if (top && top->proc == ParseCancel) PopCancelProc();
}

ExprElem* Compile(const char* expr_string) {
  // Guards that unwind after a cancel has already zeroed the count would leave it below zero, so
  // each compile starts it afresh.
  parse_depth = 0;
  const size_t length = std::strlen(expr_string);
  // The limit also keeps the size computed below within SInt32: 3 * 32767 + 2 is 98303.
  if (length > kMaxExpressionLength) FailExpr(EMVMETL);
  parse_state.temp = Malloc(static_cast<SInt32>(3 * length + 2));
  if (!parse_state.temp) Abandon();
  // Without quotes blanks mean nothing; with one they stay, as parts of
  // the names and literals beside them.
  char* out = parse_state.temp;
  const bool quoted = std::strchr(expr_string, '\'') != nullptr;
  for (const char* p = expr_string; *p; ++p) {
    if (quoted || (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')) *out++ = *p;
  }
  *out = 0;
  if (!parse_state.toklist) parse_state.toklist = InitZYMList(sizeof(ExprToken), structure, 16);
  if (!parse_state.elist) parse_state.elist = InitZYMList(sizeof(ExprElem), structure, 16);
  if (!parse_state.toklist || !parse_state.elist) Abandon();
  if (!lex_expr(parse_state.temp, parse_state.toklist)) Abandon();
  parse_state.tokarray = static_cast<ExprToken*>(ListToArray(parse_state.toklist, Malloc));
  if (!parse_state.tokarray) Abandon();
  parse_state.etree = ParseOr(parse_state.tokarray).node;
  if (!parse_state.etree) FailExpr(EMVMEPE);
  Flatten(parse_state.etree);
  const ExprElem end = 0;
  if (AddToZYMList(parse_state.elist, &end, 0) < 0) Abandon();
  // The result is a copy from the installed allocator and not part of parse_state, so it outlives
  // the ReleaseState that follows.
  return static_cast<ExprElem*>(ListToArray(parse_state.elist, exprMallocProc ? exprMallocProc : Malloc));
}

struct UsbCommandName {
  const char* name;
  char code;
};
// Letters are not unique: "SerIn" and "SEROUT" share 'S'. Their case matters, as 'x' and 'X'
// belong to different names, although the names themselves match in any case.
constexpr UsbCommandName kUsbCommands[] = {
    {"GetKey", 'G'}, {"GetMsk", '?'},       {"GetRtc", 'T'}, {"SerIn", 'S'},  {"GetPx", 'P'},
    {"Getlog", 'B'}, {"VCKGet", 'V'},       {"SerialIn_Now", '['},           {"MSKSET", 'M'},
    {"PXXOR", '^'},  {"P2XOR", 'x'},        {"P0XOR", 'X'},  {"P2SET", '2'},  {"SEROUT", 'S'},
};

}  // namespace

void set_expr_malloc(ExprMallocProc proc) { exprMallocProc = proc; }

char GetUSBBBoxCommand(const char* name) {
  if (!name) return 0;
  for (const UsbCommandName& c : kUsbCommands) {
    if (stricmp_2(c.name, name) == 0) return c.code;
  }
  return 0;
}

ExprElem* expr_parse(const char* expr_string, Variable* vars) {
  current_expr = expr_string ? expr_string : "";
  parse_vars = vars;
  // Pushed before anything is allocated, so a cancel at any point of the compile finds the record
  // and frees the working state.
  PushCancelProc(ParseCancel, nullptr);
  ExprElem* result = nullptr;
  try {
    result = Compile(current_expr);
  } catch (const CompileAbandoned&) {
    result = nullptr;
  }
  PopParseCancel();
  ReleaseState();
  return result;
}
