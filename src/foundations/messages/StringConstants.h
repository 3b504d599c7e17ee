// The string-constant lists: keywords of the script language, message
// texts and formats, menu and button words. They live in the application's
// 'STR#' resources (lists 0 to 20 by ID, and "Macintosh Names" by name) and
// are read as `constantStrings[list][slot]`.
//
// A list is an array of pointers to NUL-terminated strings, all inside one
// block (the resource's own data, detached, locked and never moved); the
// element before index 0 holds that block's handle, so the list is freed
// from its pointer alone. A string whose first character is the pi sign
// (Mac Roman 0xB9) reads as a length-prefixed string: the pi becomes the
// number of characters after it.
//
// The slot names below must stay in step with the texts under
// resources/strings/; the item order is what binds them.
#pragma once

#include "platform/base/Types.h"

// The lists of `constantStrings`, by index (= 'STR#' resource ID).
enum : short {
  GLOBAL_STRINGS = 0,
  ZYM_SCRIPT_KEYWORDS = 1,
  ZYM_SCRIPT_MESSAGES = 2,
  ZYM_SHELL_MESSAGES = 3,
  ZYM_SHELL_KEYWORDS = 4,
  EM_GENERAL_MESSAGES = 5,
  EM_EVENT_MESSAGES = 6,
  EM_FUNCTION_NAMES = 7,
  EM_FUNCTION_MESSAGES = 8,
  EM_IO_MESSAGES = 9,
  EM_KEYWORDS = 10,
  IMS_KEYWORDS = 11,
  BEEP_NAMES = 12,
  SHELL_MENU_NAMES = 13,
  IDEV_MGR_MESSAGES = 14,
  ODEV_MGR_MESSAGES = 15,
  SCREEN_UTILS_MESSAGES = 16,
  SCREEN_UTILS_KEYWORDS = 17,
  TIMR_MGR_MESSAGES = 18,
  EM_VARIABLE_MESSAGES = 19,
  EM_DATA_STRINGS = 20,
  STRING_CONSTANTS_COUNT = 21,
};

// The 21 lists; an entry is null when its resource is missing.
extern char*** constantStrings;
// The list "Macintosh Names" and its number of items.
extern char** macNames;
extern short macNameCount;

// Loads the 21 lists and "Macintosh Names" once at start-up, before the
// global pointer zone exists.
void LoadStringConstants();
// `CountLoadStringConstantList(name, i, null)`.
char** LoadStringConstantList(const char* name, short i);
// A new list from the 'STR#' resource named `name`, or with ID `i` when
// `name` is null; null when it is missing or damaged. Its item count goes to
// `*count` when `count` is not null.
char** CountLoadStringConstantList(const char* name, short i, short* count);
// Releases a list's block and its pointer array.
void FreeStringConstantList(char** list);

// Item `slot` of list `list`, or `fallback` while that list is not loaded or
// has no such item.
const char* ConstantString(short list, short slot, const char* fallback);

// Item `index` of GLOBAL_STRINGS. The memory layer reports failures before
// the lists are loaded (and if loading itself fails), so until then the
// memory texts come from a built-in copy; other items read "".
const char* GlobalString(short index);

// Slots of GLOBAL_STRINGS.
enum : short {
  sc_Version = 0,
  sc_WARNING = 1,
  sc_MEMORY_ERROR = 2,
  sc_FILE_ERROR = 3,
  sc_PROGRAM_ERROR = 4,
  sc_ASSERT_FAILURE = 5,
  sc_NO_WORD = 6,
  sc_YES_WORD = 7,
  sc_TRUE_WORD = 8,
  sc_FALSE_WORD = 9,
  sc_LOG_TAG = 10,
  sc_OutOfMemory = 11,
  sc_EXP_ZONE_NOT_INITED = 12,
  sc_ZONE_TOO_SMALL = 13,
  sc_EXP_MEM_ERR = 14,
  sc_MEM_ERR_ALLOC_TOO_FAR = 15,
  sc_CANT_FREE_NOT_IN_ZONE = 16,
  sc_CANT_RESIZE_NOT_IN_ZONE = 17,
  sc_CANT_REALLOC_BAD_PTR = 18,
  sc_CANT_FREE_BAD_PTR = 19,
  sc_CANT_RESIZE_BAD_PTR = 20,
  sc_CANT_CHECK_NOT_IN_ZONE = 21,
  sc_CANT_CHECK_BAD_PTR = 22,
  cu_CALLER_MEM_MSG = 23,
  cu_GENERAL_MEM_MSG = 24,
  cu_REALLOC_FAIL_MSG = 25,
  cu_UNABLE_TO_FREE = 26,
  cu_OPENING_FILE_ERR = 27,
  cu_NOT_SPECI = 28,
  sc_LogMessageHead = 29,
  sc_LogUserHit = 30,
  sc_DialogNotPresented = 31,
  sc_NUMBER_READ = 32,
  sc_LONG_NUMBER_READ = 33,
  sc_EMPTY_STRING = 34,
};

// Slots of ZYM_SCRIPT_KEYWORDS.
enum : short {
  __ZYMTag = 0,
  __NINCLUDE = 1,
  __NRINCLUDE = 2,
  __NO_INCL_PSH = 3,
  __NHIER = 4,
  __NNOHIER = 5,
  __NBEGIN_NOLINK = 6,
  __NEND_NOLINK = 7,
  __RESULT = 8,
  __EXT_RESULT = 9,
  __EXT_R_MSG = 10,
  __THIS_OP = 11,
  __OWNER_OP = 12,
  __TEMPORARY_ENTRY = 13,
  __CONTENT_ATTRIB = 14,
  __DEFAULT_INLINE_NAME = 15,
  __EVAL_ENTRY_NAME = 16,
  __APPLY_ENTRY_NAME = 17,
  __CONDITION = 18,
  __WEIGHTS = 19,
  __ACCESS = 20,
  __CROSSING = 21,
  __LOFFSET = 22,
  __BLOCK = 23,
  __GRIP = 24,
  __LINK = 25,
  __SAVECURRENTS = 26,
};

// Slots of ZYM_SCRIPT_MESSAGES.
enum : short {
  __cfs_SE = 0,
  __cfs_SYNtX = 1,
  __cfs_QS = 2,
  __cfs_PS = 3,
  __cfs_SB = 4,
  __cfs_CB = 5,
  __cfs_UP = 6,
  __cfs_INN = 7,
  __cfs_SEI = 8,
  __cfs_ENFL = 9,
  __cfs_UES = 10,
  __cfs_NEA = 11,
  __cfs_UEA = 12,
  __cfs_ANH = 13,
  __cfs_NCIA = 14,
  __cfs_ENF = 15,
  __cfs_FNS = 16,
  __cfs_SIC = 17,
  __cfs_BV = 18,
  __cfs_UBUT = 19,
  __cfs_EIF = 20,
  __cfs_UV = 21,
  __cfs_NRF = 22,
  __cfs_RNIZ = 23,
  __cfs_FRA = 24,
  __cfs_BRE = 25,
  __cfs_LSTB = 26,
  __cfs_LSTN = 27,
  __cfs_BON = 28,
  __cfs_DIVZ = 29,
  __cfs_EIC = 30,
  __cfs_ERIT = 31,
  __cfs_IPM = 32,
  __cfs_NDC = 33,
  __cfs_DCTB = 34,
  __cfs_NOFE = 35,
  __cfs_CEDS = 36,
  __cfs_ILLA = 37,
  __cfs_IARR = 38,
  __cfs_IASR = 39,
  __cfs_CROS = 40,
  __cfs_ESTI = 41,
  __cfs_EATI = 42,
  __cfs_EKTI = 43,
  __cfs_EGTA = 44,
  __cfs_ENTI = 45,
  __cfs_CSIF = 46,
  __cfs_NITW = 47,
  __cfs_CFD = 48,
  __cfs_BCF = 49,
  __cfs_BUI = 50,
  __cfs_SI = 51,
  __cfs_ETS = 52,
  __cfs_ESF = 53,
  __cfs_CAS = 54,
  __cfs_FFFR = 55,
  __cfs_EORF = 56,
  __cfs_ERT = 57,
  __cfs_EGR = 58,
  __cfs_QIQ = 59,
  __cfs_BREN = 60,
  __cfs_BLNR = 61,
  __cfs_ZLL = 62,
  __cfs_TMW = 63,
  __cfs_TFW = 64,
  __cfs_TWZ = 65,
  __cfs_ERW = 66,
  __cfs_BATS = 67,
  __cfs_MTB = 68,
  __cfs_EGLT = 69,
  __cfs_DLE = 70,
  __cfs_LDFS = 71,
  __cfs_BSC = 72,
  __cfs_BSSS = 73,
  __cfs_ERGN = 74,
  __cfs_OR = 75,
  __cfs_OC = 76,
  __cfs_NSS = 77,
  __cfs_NXT = 78,
  __cfs_BCA = 79,
  __cfs_BCI = 80,
  __cfs_ATFP = 81,
  __cfs_CSTT = 82,
  __cfs_VCNT = 83,
  __cfs_INSI = 84,
  __cfs_INTD = 85,
  __cfs_TMCS = 86,
};

// Slots of ZYM_SHELL_MESSAGES.
enum : short {
  __sgm_nes = 0,
  __sgm_cfs = 1,
  __sgm_app = 2,
  __sgm_els = 3,
  __sgm_comms = 4,
  __sgm_asks = 5,
  __sgm_attribnf = 6,
  __sgm_autonf = 7,
  __sgm_backnf = 8,
  __sgm_badunk = 9,
  __sgm_bdlog = 10,
  __sgm_changq = 11,
  __sgm_chghead = 12,
  __sgm_cntfil = 13,
  __sgm_cntsel = 14,
  __sgm_contsrep = 15,
  __sgm_cpf = 16,
  __sgm_cps = 17,
  __sgm_deflog = 18,
  __sgm_ed = 19,
  __sgm_ahs = 20,
  __sgm_editf = 21,
  __sgm_edofile = 22,
  __sgm_eenf = 23,
  __sgm_nexpa = 24,
  __sgm_entrysx = 25,
  __sgm_eos = 26,
  __sgm_errof = 27,
  __sgm_errolog = 28,
  __sgm_cfnf = 29,
  __sgm_ffs = 30,
  __sgm_ednte = 31,
  __sgm_loce = 32,
  __sgm_nsb = 33,
  __sgm_msb = 34,
  __sgm_dial = 35,
  __sgm_rng = 36,
  __sgm_dcod = 37,
  __sgm_dcode = 38,
  __sgm_unkd = 39,
  __sgm_mig = 40,
  __sgm_esavef = 41,
  __sgm_eval = 42,
  __sgm_evalerr = 43,
  __sgm_unkn = 44,
  __sgm_evalh = 45,
  __sgm_evalone = 46,
  __sgm_evalres = 47,
  __sgm_scrdis = 48,
  __sgm_fcnt = 49,
  __sgm_somewr = 50,
  __sgm_fewwr = 51,
  __sgm_fconts = 52,
  __sgm_ffte = 53,
  __sgm_donta = 54,
  __sgm_chks = 55,
  __sgm_sts = 56,
  __sgm_evtsw = 57,
  __sgm_unableo = 58,
  __sgm_fndn = 59,
  __sgm_fntex = 60,
  __sgm_helerr = 61,
  __sgm_helimis = 62,
  __sgm_helpwrongv = 63,
  __sgm_helti = 64,
  __sgm_hfnam = 65,
  __sgm_hfnf = 66,
  __sgm_hlpsel = 67,
  __sgm_illop = 68,
  __sgm_intmode = 69,
  __sgm_intsre = 70,
  __sgm_intvers = 71,
  __sgm_inval = 72,
  __sgm_ldassc = 73,
  __sgm_logc = 74,
  __sgm_memwr = 75,
  __sgm_menus = 76,
  __sgm_mnf = 77,
  __sgm_new_e_str = 78,
  __sgm_newlf = 79,
  __sgm_nohelp = 80,
  __sgm_noot = 81,
  __sgm_nosc = 82,
  __sgm_occs = 83,
  __sgm_plh = 84,
  __sgm_prcno = 85,
  __sgm_prev = 86,
  __sgm_qor = 87,
  __sgm_redefent = 88,
  __sgm_reff = 89,
  __sgm_reinit = 90,
  __sgm_resfil = 91,
  __sgm_rnoo = 92,
  __sgm_rofile = 93,
  __sgm_rss = 94,
  __sgm_sanact = 95,
  __sgm_sao = 96,
  __sgm_sas = 97,
  __sgm_save = 98,
  __sgm_sct = 99,
  __sgm_sct2 = 100,
  __sgm_sdfile = 101,
  __sgm_sectsr = 102,
  __sgm_selcnt = 103,
  __sgm_sfa = 104,
  __sgm_sfq = 105,
  __sgm_small = 106,
  __sgm_sntset = 107,
  __sgm_sorhea = 108,
  __sgm_srf = 109,
  __sgm_sso = 110,
  __sgm_ssor = 111,
  __sgm_statshead = 112,
  __sgm_svco = 113,
  __sgm_svdnads = 114,
  __sgm_syntaxe = 115,
  __sgm_texts = 116,
  __sgm_thfnf = 117,
  __sgm_tolf = 118,
  __sgm_leht = 119,
  __sgm_lebt = 120,
  __sgm_tools = 121,
  __sgm_tos = 122,
  __sgm_tsop = 123,
  __sgm_asna = 124,
  __sgm_unknownerr = 125,
  __sgm_nsip = 126,
  __sgm_ENL3 = 127,
  __sgm_texn = 128,
  __sgm_xresc = 129,
  __sgm_xrescon = 130,
  __sgm_unknownstr = 131,
  __sgm_onats = 132,
  __sgm_form_c = 133,
  __sgm_tottr = 134,
  __sgm_tcomp = 135,
  __sgm_nextcol = 136,
  __sgm_untitle = 137,
  __sgm_wbetlow = 138,
  __sgm_wcrit = 139,
  __sgm_wlow = 140,
  __sgm_wok = 141,
  __sgm_zoomcli = 142,
  __sgm_lognocq = 153,
  __sgm_bugrttem = 154,
  __sgm_bungrpt = 155,
  __sgm_mnloop = 156,
  __sgm_nosubid = 157,
  __sgm_dlgrun = 158,
  __sgm_inccy = 159,
  __sgm_expos = 160,
  __sgm_ctlbytes = 161,
  __sgm_lognoc = 162,
  __sgm_logwrc = 163,
  __sgm_evalname = 164,
};

// Slots of ZYM_SHELL_KEYWORDS.
enum : short {
  __sgc_ex = 0,
  __sgc_cur = 1,
  __sgc_lf = 2,
  __sgc_sd = 3,
  __sgc_cd = 4,
  __sgc_cd2 = 5,
  __sgc_cld = 6,
  __sgc_rd = 7,
  __sgc_pd = 8,
  __sgc_bd = 9,
  __sgc_rune = 10,
  __sgc_runb = 11,
  __sgc_me = 12,
  __sgc_prace = 13,
  __sgc_co = 14,
  __sgc_pracb = 15,
  __sgc_res = 16,
  __sgc_dial = 17,
  __sgc_dcod = 18,
  __sgc_fn = 19,
  __sgc_ti = 20,
  __sgc_rn = 21,
  __sgc_dataf = 22,
  __sgc_format = 23,
  __sgc_ch = 24,
  __sgc_dm = 25,
  __sgc_rb = 26,
  __sgc_ra = 27,
  __sgc_oa = 28,
  __sgc_oam = 29,
  __sgc_ca = 30,
  __sgc_cam = 31,
  __sgc_rfm = 32,
  __sgc_in = 33,
  __sgc_factr = 34,
  __sgc_mn = 35,
  __sgc_runfailm = 36,
  __sgc_sm = 37,
  __sgc_ky = 38,
  __sgc_rands = 39,
  __sgc_op = 40,
  __sgc_nodir = 41,
  __sgc_qorext = 42,
  __sgc_urf = 43,
  __sgc_upf = 44,
  __sgc_std = 45,
  __sgc_run = 46,
  __sgc_prac = 47,
  __sgc_runm = 48,
  __sgc_reset = 49,
  __sgc_QorStdLib = 50,
};

// Slots of EM_GENERAL_MESSAGES.
enum : short {
  EMGME = 0,
  EMGMW = 1,
  EMGMM = 2,
  EMGMRM = 3,
  EMGMBRM = 4,
  EMGMRE = 5,
  EMGMCOR = 6,
};

// Slots of EM_EVENT_MESSAGES.
enum : short {
  EMEMBEDL = 0,
  EMEMDNR = 1,
  EMEMENIM = 2,
  EMEMIENA = 3,
  EMEMIENU = 4,
  EMEMINFS = 5,
  EMEMITN = 6,
  EMEMNSEFS = 7,
  EMEMNSOES = 8,
  EMEMNTDE = 9,
  EMEMTNV = 10,
  EMEMUTPS = 11,
};

// Slots of EM_FUNCTION_MESSAGES.
enum : short {
  EMFMWNP = 0,
  EMFMRTVOBNVS = 1,
  EMFMRRTENYO = 2,
  EMFMTFPNGR = 3,
  EMFMNLS = 4,
  EMFMAINAL = 5,
  EMFMIANAN = 6,
  EMFMTDMIA = 7,
  EMFMECPA = 8,
  EMFMTPS = 9,
  EMFMCPOOR = 10,
  EMFMFNSES = 11,
  EMFMERPNS = 12,
  EMFMTMFP = 13,
  EMFMIILW = 14,
  EMFMFNIM = 15,
  EMFMIFN = 16,
  EMFMUAF = 17,
};

// Slots of EM_IO_MESSAGES.
enum : short {
  EMIOMECL = 0,
  EMIOMERL = 1,
  EMIOMEPL = 2,
  EMIOMNTRL = 3,
  EMIOMUTORF = 4,
  EMIOMLSTM = 5,
  EMIOMUTOF = 6,
  EMIOMTEAE = 7,
  EMIOMICM = 8,
  EMIOMBBN = 9,
  EMIOMCBN = 10,
  EMIOMSWNBS = 11,
  EMIOMRNE = 12,
  EMIOMRNEN = 13,
  EMIOMRNEU = 14,
};

// Slots of EM_KEYWORDS.
enum : short {
  EMNK = 0,
  EMTEK = 1,
  EMTAK = 2,
  EMSTK = 3,
  EMFOOK = 4,
  EMFOAK = 5,
  EMLK = 6,
  EMUEK = 7,
  EMSK = 8,
  EMTDK = 9,
  EMCMK = 10,
  EMPMK = 11,
  EMSAEK = 12,
  EMNCBDK = 13,
  EMABK = 14,
  EMAEK = 15,
  EMSIK = 16,
  EMNSSK = 17,
  EMNDSPK = 18,
  EMORSBDK = 19,
  EMPASK = 20,
  EMSERPTK = 21,
  EMDHCK = 22,
  EMBARBK = 23,
  EMDATAFILE = 24,
  EMMK = 25,
  EMFCK = 26,
  EMNCK = 27,
  RTVOK = 28,
  EMSEK = 29,
  EMNEVK = 30,
};

// Slots of IMS_KEYWORDS.
enum : short {
  IMSEXFK = 0,
  IMSNRK = 1,
  IMSTDK = 2,
  IMSIDK = 3,
  IMSRPDK = 4,
  IMSMLTK = 5,
  IMSCNK = 6,
  IMSENK = 7,
  IMSETGK = 8,
  IMSEVTK = 9,
  IMSORK = 10,
  IMSENRK = 11,
  IMSCTK = 12,
  IMSDK = 13,
  IMSLK = 14,
  IMSTK = 15,
  IMSEVK = 16,
  IMSAK = 17,
};

// Slots of SHELL_MENU_NAMES.
enum : short {
  __smn_ssa = 0,
  __smn_rvrs = 1,
  __smn_sf = 2,
  __smn_sfa = 3,
  __smn_rvrf = 4,
  __smn_abtqor = 5,
  __smn_ss = 6,
  __smn_apphelp = 7,
  __smn_br = 8,
  __smn_alp = 9,
  __smn_mlf = 10,
  __smn_blog = 11,
  __smn_btxt = 12,
  __smn_mof = 13,
  __smn_script = 14,
  __smn_bprj = 15,
  __smn_swicth = 16,
  __smn_clp = 17,
  __smn_clscr = 18,
  __smn_open = 19,
  __smn_cuso = 20,
  __smn_undo = 21,
  __smn_undot = 22,
  __smn_redot = 23,
  __smn_shutu = 24,
};

// Slots of IDEV_MGR_MESSAGES.
enum : short {
  IDE = 0,
  IDSE = 1,
  IDCTFU = 2,
  IDCTFD = 3,
  IDVIDN = 4,
  IDUTFI = 5,
  IDNAI = 6,
  IDUTCI = 7,
  IDDHT = 8,
  IDWSD = 9,
  IDNSI = 10,
};

// Slots of ODEV_MGR_MESSAGES.
enum : short {
  ODMFE = 0,
  ODSE = 1,
  ODCTFU = 2,
  ODCTFD = 3,
  ODWSFI = 4,
  ODWSFC = 5,
  ODWSFD = 6,
  ODWSFS = 7,
  ODWSFR = 8,
  ODUOS = 9,
};

// Slots of SCREEN_UTILS_MESSAGES.
enum : short {
  SUSE = 0,
  SUSW = 1,
  SUUWMM = 2,
  SUNAVDM = 3,
  SUNPM = 4,
  SUNEMTKPM = 5,
  SUERPM = 6,
  SUSEM = 7,
  SUNMTSSM = 8,
  SUUTROM = 9,
  SUWNMM = 10,
  SUUMOM = 11,
};

// Slots of SCREEN_UTILS_KEYWORDS.
enum : short {
  SUBSS = 0,
  SUITS = 1,
  SUUS = 2,
  SUINS = 3,
  SUOS = 4,
  SUSS = 5,
  SUCS = 6,
  SUES = 7,
  SUCPS = 8,
  SUORS = 9,
  SUXS = 10,
  SUERS = 11,
  SUICS = 12,
  SUIOS = 13,
  SUIXS = 14,
  SUIES = 15,
  SURS = 16,
  SUBCS = 17,
  SUGS = 18,
  SUCYS = 19,
  SUMS = 20,
  SUYS = 21,
  SUWS = 22,
  SUDCAS = 23,
  SUFCAS = 24,
  SUBCAS = 25,
  SUOAS = 26,
  SUMNS = 27,
  SORGS = 28,
  SUUPS = 29,
  SULTS = 30,
  SUTPS = 31,
  SUMOS = 32,
  SURANS = 33,
  SUSQS = 34,
  SUROTS = 35,
  SUFLGS = 36,
  SUODMS = 37,
  SUMONS = 38,
  SUNDSPS = 39,
  SUEDSPS = 40,
  SUNSSS = 41,
  SUUSS = 42,
  SUPRTS = 46,
  SUBXS = 47,
  SUPRS = 48,
};

// Slots of TIMR_MGR_MESSAGES.
enum : short {
  TMDTN = 0,
  TMTW = 1,
  TMTE = 2,
  TMNTS = 3,
  TMTNFND = 4,
  TMTNFMD = 5,
};

// Slots of EM_VARIABLE_MESSAGES.
enum : short {
  EMVMTNVN = 0,
  EMVMRSTNN = 1,
  EMVMRNTN = 2,
  EMVMBSTNN = 3,
  EMVMBNTN = 4,
  EMVMRN = 5,
  EMVMRLTN = 6,
  EMVMVNAAOL = 7,
  EMVMEPE = 8,
  EMVMNSVFP = 9,
  EMVMIFS = 10,
  EMVMIFS2 = 11,
  EMVMSVNAR = 12,
  EMVMUP = 13,
  EMVMEE = 14,
  EMVMEENC = 15,
  EMVMEBE = 16,
  EMVMEUO = 17,
  EMVMEUT = 18,
  EMVMDBZE = 19,
  EMVMAIMB = 20,
  EMVMAIOOB = 21,
  EMVMLROOB = 22,
  EMVMTINAF = 23,
  EMVMCRAC = 24,
  EMVMCRAOV = 25,
  EMVMCCVT = 26,
  EMVMCCUV = 27,
  EMVMCCTNT = 28,
  EMVMTCE = 29,
  EMVMUTRSIV = 30,
  EMVMUTCVTS = 31,
  EMVMVTF = 32,
  EMVMLIRA = 33,
  EMVMTTB = 34,
  EMVMNDFLD = 35,
  EMVMUSBF = 36,
  EMVMNTL = 37,
  EMVMETL = 38,
  EMVMNVTD = 39,
  EMVMUGCAT = 40,
  EMVMUMTD = 41,
  EMVMUWV = 42,
  EMVMDVD = 43,
};

// Items of the keyboard device's own list "KeyIDEV Strings" (not one of the
// 21 lists). In a namespace: the mouse device's list has slots of the same
// names.
namespace key_strings {
enum : short {
  KIE = 0,   // header of the device's messages
  CKE = 1,   // too many keys at once
  AIK = 2,   // the any-key word
  CMKN = 3,  // the names of the Command, Option and Control keys
  OKN = 4,
  CTKN = 5,
  SBN = 6,  // the name of the space bar
};
}  // namespace key_strings

// Items of the mouse device's own list "MouseIDEV Strings".
namespace mouse_strings {
enum : short {
  MIE = 0,   // header of the device's messages
  MCK = 1,   // the button going down (two words)
  MCDK = 2,
  MCUK = 3,  // the button going up
  MMK = 4,   // the mouse moved
  AIK = 5,   // any mouse input
  MIK = 6,   // the word before a stimulus-port description
};
}  // namespace mouse_strings

// Items of EM_DATA_STRINGS used by the data-filter manager.
namespace em_data_strings {
enum : short {
  DFMH = 5,  // header of the manager's messages
  DFNF = 6,  // a filter that does not answer 'Dopn'
  DFNL = 7,  // a "DataFilters" name that loads nothing
};
}  // namespace em_data_strings

// Items of the standard data file's own lists: texts ("StdDFIL Strings")
// and the "DataFields" keywords ("StdDFIL Keywords"), in upper case as
// they are searched for in the upper-cased attribute.
namespace stddfil_strings {
enum : short {
  SDDVNM = 0,  // a "DataVariables" name that is no variable (one %s)
  SDTRH = 1,   // column headings
  SDRH = 2,
  SDCH = 3,
  SDSH = 4,
  SDEH = 5,
  SDPUBH = 6,
  SDRBH = 7,
  SDDH = 8,
  SDRTH = 9,
  SDOH = 10,
  SDRLH = 11,
  SDTH = 12,
  SDBD = 13,
  SDSTSH = 14,  // the statistics
  SDEVH = 15,
  SDAOH = 16,
  SDADH = 17,
  SDNTAH = 18,
  SDTTAH = 19,
  SDTTRH = 20,
  SDDN = 21,
  SDNAK = 22,  // written for a response time of 0
  SDNTFM = 23,
  SDDOE = 24,  // header of the data file's errors
  SDDOW = 25,  // header of its warnings
  SDOPE = 26,  // "DataFile" could not be opened (one %.200s)
  SDSAVE = 27,  // the save dialog's prompt
  SDPROP = 28,  // the proposed name (one %s)
  SDUNOP = 29,  // the chosen file could not be opened (one %.200s)
  SDLOG = 30,   // the LOG line (one %s)
  SDFULL = 31,  // a failed write or flush
  SDVOLF = 32,  // almost no room left (one %s)
  SDVOLE = 33,  // a volume query failed (one %hd)
  SDCONT = 34,  // the title of the warning's OK button
};
}  // namespace stddfil_strings

namespace stddfil_keywords {
enum : short {
  RULDFK = 0,
  SDFK = 1,
  ETDFK = 2,
  PUBDFK = 3,
  RBDFK = 4,
  DDFK = 5,
  RTDFK = 6,
  RLDFK = 7,
  ODFK = 8,
  TSDFK = 9,
  FTSDFK = 10,
  NHDFK = 11,
};
}  // namespace stddfil_keywords
