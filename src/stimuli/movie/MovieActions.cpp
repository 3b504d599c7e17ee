// "MovieDo": the words are checked once, while the trial is built, so that
// running the action only finds the movie by its tag and calls the player.
#include "stimuli/movie/MovieActions.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundations/environment/LogFile.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "runtime/data/DataQueries.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/expressions/ExprEval.h"
#include "runtime/expressions/ExprParse.h"
#include "runtime/extensions/QORX.h"
#include "runtime/trials/EventLookup.h"
#include "runtime/variables/EMVariables.h"
#include "runtime/variables/VarTypes.h"
#include "runtime/variables/VarValues.h"
#include "stimuli/movie/MovieDevice.h"

// Turns the text parameters of a "MovieDo" action into an array of item pointers and later runs
// that array on a movie. Movie_GetMsgCodeProc claims the action's name, Movie_GetProcParamsProc
// checks the words and builds the array, and Movie_OutActionProc reads it back. Both sides depend
// on one layout: after the tag and the command code come pairs of items, which the run loops walk
// two at a time. A bad field is warned about and left out; the whole action is refused when no
// item is left for a command that needs one.
const tMovieWord Action_Desc_A[] = {
    {MOVIE_SET, "SET"}, {MOVIE_GET, "GET"}, {MOVIE_PLAY, "PLAY"}, {MOVIE_PAUSE, "PAUSE"}, {-1, nullptr}};
// SplitFields cuts at blanks, so a word with a blank in it could never match; hence the
// underscores in the two-word names.
const tMovieWord SET_Desc_A[] = {{MOVIE_RATE, "Rate"},
                                 {MOVIE_VOLUME, "Volume"},
                                 {MOVIE_TIME, "Time"},
                                 {MOVIE_SELECTION_START, "Selection_Start"},
                                 {MOVIE_SELECTION_END, "Selection_End"},
                                 {MOVIE_REPEAT, "Repeat"},
                                 {-1, nullptr}};
const tMovieWord GET_Desc_A[] = {{MOVIE_RATE, "Rate"},
                                 {MOVIE_VOLUME, "Volume"},
                                 {MOVIE_TIME, "Time"},
                                 {MOVIE_SELECTION_START, "Selection_Start"},
                                 {MOVIE_SELECTION_END, "Selection_End"},
                                 {MOVIE_REPEAT, "Repeat"},
                                 {MOVIE_COUNTER, "Counter"},
                                 {-1, nullptr}};
// Ends with a row of its own: a Pause argument search then goes on in the
// unit words explicitly, so a unit word is reported as a wrong argument.
const tMovieWord PAUSE_Desc_A[] = {{MOVIE_LOOP_REGION, "LoopRegion"}, {-1, nullptr}};
const tMovieWord TIME_Desc_A[] = {{0, "h"}, {1, "m"}, {2, "s"}, {3, "ms"}, {-1, nullptr}};

// Answers the row, not the code, and the two can differ: "Counter" is row 6 of GET_Desc_A but has
// code 7. Callers must read the code from the row found. A null word gives -1.
int FindMovieWord(const tMovieWord* table, const char* word) {
  if (!word) return -1;
  for (int i = 0; table[i].code >= 0; ++i)
    if (std::strcmp(table[i].description, word) == 0) return i;
  return -1;
}

namespace {

constexpr const char* kWarning = "Movie warning";

// Only reports. Whether a field or the whole action is dropped is decided by the caller after the
// call.
template <typename... Args>
void Warn(const char* format, Args... args) {
  MsgPrint(kWarning, 2, MovieText(format, args...).c_str(), ALLOW_CANCEL + CANCEL_DEFAULT, LogFP);
}

struct Field {
  std::string name, value;
};

// Fields "name=value" separated by blanks; the first that is not one ends
// the list.
std::vector<Field> SplitFields(const std::string& text) {
  // "Rate=50 Volume=80 x Time=1" gives Rate and Volume: the bare "x" ends the list, so Time is not
  // read.
  std::vector<Field> fields;
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string token = text.substr(at, end - at);
    const size_t eq = token.find('=');
    // A token with nothing after its "=" ends the list too, so every field returned has a value of
    // at least one character. The split is at the first "=", so "a=b=c" has the name "a" and the
    // value "b=c".
    if (eq == std::string::npos || eq + 1 >= token.size()) break;
    fields.push_back({token.substr(0, eq), token.substr(eq + 1)});
    at = end;
  }
  return fields;
}

// The items of one compiled action, each a block of the compiled
// experiment's zone.
class Items {
 public:
  bool Text(const std::string& s) {
    Ptr p = IMSMalloc(static_cast<SInt32>(s.size() + 1));
    if (!p) return false;
    std::memcpy(p, s.c_str(), s.size() + 1);
    items_.push_back(p);
    return true;
  }
  // The number gets a block of its own because a null pointer ends the array: a code or time of 0
  // is still a non-null item.
  bool Int(int value) {
    Ptr p = IMSMalloc(static_cast<SInt32>(sizeof(int)));
    if (!p) return false;
    std::memcpy(p, &value, sizeof value);
    items_.push_back(p);
    return true;
  }
  // Adds a pointer built elsewhere without copying it; CompileSet passes the parsed expression
  // this way.
  void Raw(Ptr p) { items_.push_back(p); }
  size_t Count() const { return items_.size(); }
  // For an action that is refused. There is no destructor that does this, because the blocks of an
  // accepted action must outlive this object: the compiled array points at them.
  void Free() {
    for (Ptr p : items_) IMSFree(p);
    items_.clear();
  }
  // The array with its null item; null when the zone is full.
  Ptr* Array() {
    // The null item joins the list itself, so Count() is one higher afterwards. Take the count
    // first and call this once.
    items_.push_back(nullptr);
    auto* out = reinterpret_cast<Ptr*>(IMSMalloc(static_cast<SInt32>(items_.size() * sizeof(Ptr))));
    if (out) std::memcpy(out, items_.data(), items_.size() * sizeof(Ptr));
    return out;
  }

 private:
  std::vector<Ptr> items_;
};

void CompileSet(const std::string& text, Items* items) {
  for (const Field& f : SplitFields(text)) {
    const int row = FindMovieWord(SET_Desc_A, f.name.c_str());
    if (row < 0) {
      Warn("[ACTION] Set - Unknown field: %s", f.name.c_str());
      continue;
    }
    const int code = SET_Desc_A[row].code;
    bool good = false;
    // These three are kept as parsed expressions; the rate and the volume are evaluated each time
    // the action runs and so follow the variables' current values. The remaining fields are times,
    // fixed here.
    if (code == MOVIE_RATE || code == MOVIE_VOLUME || code == MOVIE_REPEAT) {
      // The expression reader has no sign of its own: a leading minus
      // (a backward rate) is read as a difference from 0.
      const std::string value = f.value[0] == '-' ? "0" + f.value : f.value;
      ExprElem* expr = expr_parse(value.c_str(), EM_Variables);
      good = expr && items->Int(code);
      if (good) items->Raw(reinterpret_cast<Ptr>(expr));
    } else {
      SInt32 time = 0;
      // The time is parsed and checked before anything is added, so a malformed or negative time
      // leaves no lone field code to shift the pairs.
      good = GetTimeFromString(f.value.c_str(), &time, ",:") == 0 && time >= 0 && items->Int(code) &&
             items->Int(time);
    }
    if (!good) Warn("[ACTION] Set - Error: %s=%s", f.name.c_str(), f.value.c_str());
  }
}

// Here the field's name is the variable that receives the result and its value is the property:
// "v=Rate" puts the movie's rate into v.
void CompileGet(const std::string& text, Items* items) {
  for (const Field& f : SplitFields(text)) {
    const int row = FindMovieWord(GET_Desc_A, f.value.c_str());
    if (row < 0) {
      Warn("[ACTION] Get - Unknown field: %s", f.value.c_str());
      continue;
    }
    if (GetVariableByName(f.name.c_str()) == 0) {
      Warn("[ACTION] Unknown variable: %s", f.name.c_str());
      continue;
    }
    // The variable's name is stored, and RunGet hands that name to SetVarValue when the action
    // runs.
    if (items->Text(f.name)) items->Int(GET_Desc_A[row].code);
  }
}

void CompilePause(const std::string& text, Items* items) {
  const size_t first = text.find_first_not_of(' ');
  // No argument, or a first word of "NULL", means a plain pause. It is stored as a time of 0,
  // which gives the action the items it needs to be accepted. When no blank follows the word, the
  // length passed to substr is huge and is cut at the end of the text.
  if (first == std::string::npos || text.substr(first, text.find(' ', first) - first) == "NULL") {
    if (items->Int(MOVIE_LOOP_REGION)) items->Int(0);
    return;
  }
  bool negative = false;
  for (const Field& f : SplitFields(text)) {
    const int row = FindMovieWord(PAUSE_Desc_A, f.name.c_str());
    if (row < 0 && FindMovieWord(TIME_Desc_A, f.name.c_str()) < 0) {
      Warn("[ACTION] Pause - Unknown argument: %s", f.name.c_str());
      continue;
    }
    const char* value = f.value.c_str();
    // The sign is taken off before the time is parsed and put back when it is stored, so
    // "LoopRegion=-T" is kept as minus the time read from T.
    if (*value == '-') {
      negative = true;
      ++value;
    }
    SInt32 time = 0;
    if (row < 0 || GetTimeFromString(value, &time, ",:") != 0) {
      Warn("[ACTION] Pause - Error: %s=%s", f.name.c_str(), f.value.c_str());
      continue;
    }
    if (items->Int(MOVIE_LOOP_REGION)) items->Int(negative ? -time : time);
  }
}

// Never null, because the result goes straight into a "%s" of the messages.
const char* EventNameOf(SInt16 trial, SInt16 event) {
  const char* name = DataGetEventName(trial, event);
  return name ? name : "";
}

int IntItem(Ptr p) {
  int v = 0;
  if (p) std::memcpy(&v, p, sizeof v);
  return v;
}

void RunSet(MMovieStr* m, Ptr* items) {
  // The array ends with a single null item after the last pair, so it[0] must be tested first:
  // it[1] would then lie past the end.
  for (Ptr* it = items; it[0] && it[1]; it += 2) {
    const int code = IntItem(it[0]);
    SInt32 value = 0;
    switch (code) {
      case MOVIE_RATE:
        if (get_expr_value(EM_Variables, &value, LONGINT, reinterpret_cast<ExprElem*>(it[1])) == 0)
          Movie_SetRate(m, value, true);
        break;
      // A value outside 0 to 100, such as 120, or an expression that fails leaves the volume as it
      // was.
      case MOVIE_VOLUME:
        if (get_expr_value(EM_Variables, &value, LONGINT, reinterpret_cast<ExprElem*>(it[1])) == 0 && value >= 0 &&
            value <= 100)
          Movie_SetVolume(m, static_cast<SInt16>(value));
        break;
      case MOVIE_TIME:
        Movie_SetCrntTime(m, IntItem(it[1]));
        break;
      default:  // the selection and the repeats are the stimulus's own
        break;
    }
  }
}

void RunGet(MMovieStr* m, Ptr* items) {
  for (Ptr* it = items; it[0] && it[1]; it += 2) {
    // The getters fill different types, so each result is brought into this one variable, whose
    // address goes to SetVarValue as a LONGINT.
    SInt32 value = 0;
    TimeValue t = 0;
    SInt16 volume = 0;
    switch (IntItem(it[1])) {
      case MOVIE_RATE: Movie_GetCrntRate(m, &value); break;
      case MOVIE_VOLUME:
        Movie_GetVolume(m, &volume);
        value = volume;
        break;
      case MOVIE_TIME:
        Movie_GetCrntTime(m, &t);
        value = t;
        break;
      case MOVIE_SELECTION_START:
        Movie_GetSelectionStart(m, &t);
        value = t;
        break;
      case MOVIE_SELECTION_END:
        Movie_GetSelectionEnd(m, &t);
        value = t;
        break;
      case MOVIE_REPEAT: Movie_GetRepeat(m, &value); break;
      case MOVIE_COUNTER: Movie_GetLoopCounter(m, &value); break;
      // Goes on with the next pair, past the SetVarValue below, so an unknown code leaves the
      // variable untouched.
      default: continue;
    }
    SetVarValue(EM_Variables, reinterpret_cast<const char*>(it[0]), &value, LONGINT);
  }
}

}  // namespace

// The code given out here is the one that Movie_GetProcParamsProc requires in `proc`. For another
// name it is set to 0.
SInt16 Movie_GetMsgCodeProc(SInt16, void* data, SInt32) {
  auto* param = static_cast<GetMsgCodeStruct*>(data);
  if (param->string && stricmp_2(param->string, "MovieDo") == 0) {
    param->msgCode = MOVIE_MSG_CODE;
    return 1;
  }
  param->msgCode = 0;
  return 0;
}

// Answers 1 with the compiled array in `return_params`, or 0 when the action is refused. The
// command and the tag are required; the argument text is optional. For "SET", a tag and "Rate=50",
// the items are the tag, code 0, field code 0 and the expression.
SInt16 Movie_GetProcParamsProc(SInt16, void* data, SInt32) {
  auto* actn = static_cast<GetQORXActionParamParams*>(data);
  if (actn->proc != MOVIE_MSG_CODE) {
    AssertFailure("actn->proc == MOVIE_MSG_CODE", __LINE__, __FILE__);
    return 0;
  }
  if (!actn->paramc || *actn->paramc < 2 || !actn->params) return 0;
  const char* command = GetParamString(actn->params[0]);
  const std::string word = command ? command : "";
  const int row = FindMovieWord(Action_Desc_A, word.c_str());
  if (row < 0) {
    Warn("[ACTION Trial %d Event ' %s'] Unknown movie command: %s", int{actn->trial},
         EventNameOf(actn->trial, actn->event), word.c_str());
    return 0;
  }
  const char* tagText = GetParamString(actn->params[1]);
  const std::string tag = tagText ? tagText : "";
  if (!movieTagExist(movie_module::movieStimList, tag.c_str())) {
    Warn("[ACTION Trial %d Event '%s'] Unknown movie tag for <%s>: %s", int{actn->trial},
         EventNameOf(actn->trial, actn->event), word.c_str(), tag.c_str());
    return 0;
  }
  const char* argText = *actn->paramc > 2 ? GetParamString(actn->params[2]) : "";
  const std::string args = argText ? argText : "";

  Items items;
  const int code = Action_Desc_A[row].code;
  if (!items.Text(tag) || !items.Int(code)) return 0;
  switch (code) {
    case MOVIE_SET: CompileSet(args, &items); break;
    case MOVIE_GET: CompileGet(args, &items); break;
    case MOVIE_PAUSE: CompilePause(args, &items); break;
    default: break;  // PLAY takes no argument
  }
  // The tag and the command code are already two items, so a count of 2 means that no argument was
  // usable. PLAY is complete with just those.
  if (code != MOVIE_PLAY && items.Count() <= 2) {
    items.Free();
    Warn("[ACTION Trial %d Event '%s'] Bad movie command on <%s>:\n%s", int{actn->trial},
         EventNameOf(actn->trial, actn->event), word.c_str(), args.c_str());
    return 0;
  }
  // Counts the null item in advance, since Array() adds it to the list: PLAY gives 3, and SET with
  // one field gives 5.
  const SInt16 count = static_cast<SInt16>(items.Count() + 1);
  Ptr* compiled = items.Array();
  // The caller's count and array are replaced only once the new array exists, so a full zone
  // leaves both as they were.
  if (!compiled) return 0;
  *actn->paramc = count;
  actn->return_params = compiled;
  return 1;
}

// Runs a compiled action: 1 once the movie is found, even if a single setting was skipped, and 0
// when the items are incomplete or the tag is unknown.
SInt16 Movie_OutActionProc(SInt16, void* data, SInt32) {
  auto* actn = static_cast<QORXActionParams*>(data);
  if (actn->paramc < 2 || !actn->params || !actn->params[1]) return 0;
  const char* tag = reinterpret_cast<const char*>(actn->params[0]);
  // The array holds the tag and not an index, so the movie is looked up on each run.
  const SInt16 index = getMovieByTag(movie_module::movieStimList, tag);
  if (index < 0) {
    char text[512];
    std::snprintf(text, sizeof text, "[ACTION Trial %d Event '%s'] Movie tag '%s' unknown (during action exec)",
                  int{actn->trial}, EventNameOf(actn->trial, actn->putUpByEvent), tag && tag[0] ? tag : "NULL");
    MovieError("Movie Error", 0, text, true);
    return 0;
  }
  MMovieStr* m = MovieStim(index);
  // The pairs start after the tag and the command code; for PLAY this is already the null item.
  Ptr* items = actn->params + 2;
  switch (IntItem(actn->params[1])) {
    case MOVIE_SET: RunSet(m, items); break;
    case MOVIE_GET: RunGet(m, items); break;
    case MOVIE_PLAY: Movie_Start(m); break;
    case MOVIE_PAUSE: {
      // Only the first pair is used. A time of 0 selects the plain pause, and any other value,
      // negative ones included, goes to the looping pause.
      const int time = items[0] && items[1] ? IntItem(items[1]) : 0;
      if (time == 0) Movie_Pause(m);
      else Movie_LoopingPause(m, time);
      break;
    }
    default: break;
  }
  return 1;
}
