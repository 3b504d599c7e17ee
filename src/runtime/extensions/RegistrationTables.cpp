// The built-in registration tables and the resident modules that 'QorX'
// resources name.
#include "runtime/extensions/RegistrationTables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "runtime/extensions/ResidentModules.h"

// Rows whose main is null belong to modules above the run-time; their
// subsystems set the mains at start-up (`SetBuiltInQORXMain`).
QORXTestingEntry TestingQORXs[] = {
    {"MouseState(MOSs:DCOD)", nullptr},
    {"Editor(EDIT)", nullptr},
    {"EntryList(ENTL)", nullptr},
    {"FileLists(FILE)", nullptr},
    {"GetSubjNum(GSN )", nullptr},
    {"KeyState(KEYs)", nullptr},
    {"LogInfo(LOGI)", nullptr},
    {"MakeFileName(MFN )", nullptr},
    {"MouseState(MOSs)", nullptr},
    {"Picture(PCTR)", nullptr},
    {"Positions(POS )", nullptr},
    {"Style(STYL)", nullptr},
    {"SubjectNumAndGroup(SN&G)", nullptr},
    {nullptr, nullptr},
};

QORXTestingEntry InCodeQORXs[] = {
    {"Custom(CUST)/Standard(STD )/Field(STD_)/Buttons(BUTN)/Checkboxes(CHKB)/ItemList(ITML)/PopUp(POPU)",
     StandardDialogSetMain},
    {"WatchCursor(WatC:XRES)", StandardWatchCursorMain},
    {"Stimuli(STMI)/Actions(ACTS)/ActionList(ACTL)/GetAction(GACT)/Events(EVTS)/EventDuration(EDUR)/"
     "InputDevices(INPD)/Timers(TMRS)/DoNewListDialog(ITMS)/DoNumberTypeDialog(DNTD)/SetOfCells(SofC)/"
     "EntryName(ENTN)/SubjectInfoIndex(DSII)/SequentialAccessParams(SEQP)",
     nullptr},
    {"Macintosh(mSec:TIMR)", microsecMAIN},
    {"When(VAR :IDEV)", VarIDEVmain},
    {"SoundLabel(SNDo:ODEV)/Sound(SNDi:IDEV)", nullptr},
    {"ScriptWhen(ScWn:IDEV,ACTN)", ScriptIDEVMain},
    {"Text(TEXT:ODEV)/Document(DOC :ODEV)/Pict(PICT:ODEV)/PasteBoard(PBRD:ODEV)/KeySequence(KEYS:ODEV)/"
     "Paragraph(PARA:ODEV)",
     nullptr},
    {"Mouse(MOUS:IDEV)", MouseIDEVmain},
    {"Key(KEY :IDEV)", KeyIDEVmain},
    {"Variables(VARS)", nullptr},
    {"StimList(STIM)/Original(ORIG)/EventList(EVTL)/ExtraCrispy(XTCR)", nullptr},
    {"Factor(FACT:ACTN)/Barbecue(BBQ )/Factor2(FAC2)", nullptr},
    {"LatinSquare(LatS:TDEL)/LatinSquareOnNested(NLtS:TDEL)/Direct(DirT:TDEL)/BetweenSubjects(BtwS:TDEL)",
     nullptr},
    {"Random(stdr:TORD)/BlockingRandom(Rbrd:TORD)/Sequential(Rseq:TORD)/BlockingSequential(Rbsq:TORD)/"
     "RandomWithReplace(Rrwr:TORD)/CycleRandom(Rcyr:TORD)/LeastUsedRandom(Rlur:TORD)",
     nullptr},
    {"StandardData(StdD)", StdDFILMain},
    {nullptr, nullptr},
};

// The movie and hardware modules are registered by resource and bound to
// their mains here; the stimuli and the hardware set their mains at
// start-up (`SetResidentQORXMain`).
QORXResidentMain ResidentQORXMains[] = {
    {"Movie", nullptr},
    {"BBox", nullptr},
    {"USBBBox", nullptr},
    {"NetStation", nullptr},
    {"SerialComm", nullptr},
    {"Tobii", nullptr},
    {nullptr, nullptr},
};

namespace {

// Sets `main` into the `slot` of every row of the tables whose name
// `matches`; stops the program naming a `kind` of module without a row,
// since a registration would otherwise stay without its main.
template <typename Row, typename Matches>
void BindMain(std::initializer_list<Row*> tables, QORXMain Row::*slot, Matches matches, QORXMain main,
              const char* kind, const char* name) {
  bool found = false;
  for (Row* table : tables) {
    for (Row* row = table; row->name; ++row) {
      if (matches(row->name)) {
        row->*slot = main;
        found = true;
      }
    }
  }
  if (found) return;
  std::fprintf(stderr, "Mentova: no %s module %s to bind\n", kind, name);
  std::abort();
}

}  // namespace

void SetBuiltInQORXMain(const char* name, QORXMain main) {
  const size_t length = std::strlen(name);
  auto firstName = [&](const char* row) { return std::strncmp(row, name, length) == 0 && row[length] == '('; };
  BindMain({TestingQORXs, InCodeQORXs}, &QORXTestingEntry::proc, firstName, main, "built-in", name);
}

void SetResidentQORXMain(const char* name, QORXMain main) {
  auto sameName = [&](const char* row) { return std::strcmp(row, name) == 0; };
  BindMain({ResidentQORXMains}, &QORXResidentMain::main, sameName, main, "resident", name);
}
