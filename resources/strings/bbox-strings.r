# The serial Button Box module's texts: 'STR#' "BBoxIDEV Strings". Item n is
# the module header's item n (src/hardware/bbox/BBoxMain.h); the order of
# the items is what binds them to the code.
#
# items 0-13: headers and error texts ("%s" the function's name); 8-13
# belong to error numbers that nothing raises.
# items 14-34: the condition keywords. A condition is upper-cased before it
# is searched, so they are written in upper case; they are the words the
# setup dialog writes. 15 and 16 have no counterpart in the dialog: each
# names the release of one button on its own (0x0100, 0x0200).

resource 'STR#' 10103 "BBoxIDEV Strings"
  "Button Box"  # 0 BE
  "Button Box Output Error"  # 1 BOE
  "The Button Box's event buffer is not set up (in %s).{BB10}"  # 2 BNI
  "The Button Box could not be started: the experiment runs without it.{BB3}"  # 3 BIE
  "The Button Box could not be stopped.{BB4}"  # 4 BDE
  "The Button Box is not running (in %s).{BB2}"  # 5 BCS
  "Unknown Button Box output mode (in %s).{BB3}"  # 6 EIM
  "The Button Box is already running.{BB1}"  # 7 ERC
  "Button Box: unknown input mode (in %s).{BB4}"  # 8 EUM
  "Button Box: bad time-out (in %s).{BB5}"  # 9 EBD
  "Button Box: the time-out could not be set (in %s).{BB6}"  # 10 ETI
  "Button Box: its input could not be stopped.{BB7}"  # 11 EEKBI
  "Button Box: its input could not be closed.{BB8}"  # 12 EECID
  "Button Box: its output could not be closed.{BB9}"  # 13 EECOD
  "ANY"  # 14 AIK
  "RELEASE1"  # 15 FLBK
  "RELEASE2"  # 16 FLAK
  "BUTTON1"  # 17 BB1K
  "BUTTON2"  # 18 BB2K
  "BUTTON3"  # 19 BB3K
  "VOICE"  # 20 BVK
  "BUTTON1_UP"  # 21 BB1UK
  "BUTTON2_UP"  # 22 BB2UK
  "BUTTON3_UP"  # 23 BB3UK
  "BUTTON1_DOWN"  # 24 BB1DK
  "BUTTON2_DOWN"  # 25 BB2DK
  "BUTTON3_DOWN"  # 26 BB3DK
  "BUTTON1_BOTH"  # 27 BB1BK
  "BUTTON2_BOTH"  # 28 BB2BK
  "BUTTON3_BOTH"  # 29 BB3BK
  "VOICE_END"  # 30 BVEK
  "VOICE_BOTH"  # 31 BVBK
  "ANY_UP"  # 32 BAUK
  "ANY_DOWN"  # 33 BADK
  "ANY_BOTH"  # 34 BABK
end
