// The built-in registration tables and the resident modules that 'QorX'
// resources name.
#include "runtime/extensions/RegistrationTables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/extensions/ResidentModules.h"

const QORXTestingEntry TestingQORXs[] = {
    {"MouseState(MOSs:DCOD)", MouseMain},
    {"Editor(EDIT)", EditorMain},
    {"EntryList(ENTL)", ValListMain},
    {"FileLists(FILE)", FilesMain},
    {"GetSubjNum(GSN )", GetSubjNumMain},
    {"KeyState(KEYs)", KeyboardMain},
    {"LogInfo(LOGI)", LogInfoMain},
    {"MakeFileName(MFN )", MakeFileNameMain},
    {"MouseState(MOSs)", MouseMain},
    {"Picture(PCTR)", PictureMain},
    {"Positions(POS )", PositionsMain},
    {"Style(STYL)", StyleMain},
    {"SubjectNumAndGroup(SN&G)", SubjNumGroupMain},
    {nullptr, nullptr},
};

const QORXTestingEntry InCodeQORXs[] = {
    {"Custom(CUST)/Standard(STD )/Field(STD_)/Buttons(BUTN)/Checkboxes(CHKB)/ItemList(ITML)/PopUp(POPU)",
     StandardDialogSetMain},
    {"WatchCursor(WatC:XRES)", StandardWatchCursorMain},
    {"Stimuli(STMI)/Actions(ACTS)/ActionList(ACTL)/GetAction(GACT)/Events(EVTS)/EventDuration(EDUR)/"
     "InputDevices(INPD)/Timers(TMRS)/DoNewListDialog(ITMS)/DoNumberTypeDialog(DNTD)/SetOfCells(SofC)/"
     "EntryName(ENTN)/SubjectInfoIndex(DSII)/SequentialAccessParams(SEQP)",
     DoBuilderExtPatch},
    {"Macintosh(mSec:TIMR)", microsecMAIN},
    {"When(VAR :IDEV)", VarIDEVmain},
    {"SoundLabel(SNDo:ODEV)/Sound(SNDi:IDEV)", SoundODEVmain},
    {"ScriptWhen(ScWn:IDEV,ACTN)", ScriptIDEVMain},
    {"Text(TEXT:ODEV)/Document(DOC :ODEV)/Pict(PICT:ODEV)/PasteBoard(PBRD:ODEV)/KeySequence(KEYS:ODEV)/"
     "Paragraph(PARA:ODEV)",
     ScreenODEVmain},
    {"Mouse(MOUS:IDEV)", MouseIDEVmain},
    {"Key(KEY :IDEV)", KeyIDEVmain},
    {"Variables(VARS)", VarDCODMain},
    {"StimList(STIM)/Original(ORIG)/EventList(EVTL)/ExtraCrispy(XTCR)", OriginalMain},
    {"Factor(FACT:ACTN)/Barbecue(BBQ )/Factor2(FAC2)", FactorMain},
    {"LatinSquare(LatS:TDEL)/LatinSquareOnNested(NLtS:TDEL)/Direct(DirT:TDEL)/BetweenSubjects(BtwS:TDEL)",
     StandardDeletionMain},
    {"Random(stdr:TORD)/BlockingRandom(Rbrd:TORD)/Sequential(Rseq:TORD)/BlockingSequential(Rbsq:TORD)/"
     "RandomWithReplace(Rrwr:TORD)/CycleRandom(Rcyr:TORD)/LeastUsedRandom(Rlur:TORD)",
     StandardOrderMain},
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

void SetResidentQORXMain(const char* name, QORXMain main) {
  for (QORXResidentMain* r = ResidentQORXMains; r->name; ++r) {
    if (std::strcmp(r->name, name) == 0) {
      r->main = main;
      return;
    }
  }
  std::fprintf(stderr, "Mentova: no resident module %s to bind\n", name);
  std::abort();
}
