# The USB Button Box module's texts: 'STR#' "USB BBoxIDEV Strings". Item n is
# the module header's item n (src/hardware/usbbbox/BBoxUSBMain.h); the
# order of the items is what binds them to the code.
#
# items 0-13: headers and error texts ("%s" the routine's name, "%d" a
# number). items 14-54: the condition keywords, upper case, as a condition
# is upper-cased before it is searched; they are the words the setup
# dialog writes. 15 and 16 name the release of button 1 or 2 on its own.

resource 'STR#' 10123 "USB BBoxIDEV Strings"
  "USB Button Box"  # 0 UBE
  "USB Button Box Output Error"  # 1 UBOE
  "The USB Button Box's event buffer is not set up (in %s)."  # 2 UBNI
  "The USB Button Box could not be started: the experiment runs without it."  # 3 UBIE
  "The USB Button Box could not be stopped."  # 4 UBDE
  "The USB Button Box is not running (in %s)."  # 5 UBCS
  "Unknown USB Button Box output mode (in %s)."  # 6 UEIM
  "The USB Button Box is already running."  # 7 UERC
  "The USB Button Box is not supported on this machine."  # 8 UEUM
  "The USB Button Box is disconnected."  # 9 UEBD
  "The USB Button Box's timer is inaccurate (%d)."  # 10 UETI
  "The USB Button Box's input could not be stopped (%d)."  # 11 UEEKBI
  "The USB Button Box's input could not be closed (%d)."  # 12 UEECID
  "The USB Button Box's output could not be closed (%d)."  # 13 UEECOD
  "ANY"  # 14 UAIK
  "RELEASE1"  # 15 UFLBK
  "RELEASE2"  # 16 UFLAK
  "BUTTON1"  # 17 UBB1K
  "BUTTON2"  # 18 UBB2K
  "BUTTON3"  # 19 UBB3K
  "BUTTON4"  # 20 UBB4K
  "BUTTON5"  # 21 UBB5K
  "BUTTON6"  # 22 UBB6K
  "BUTTON7"  # 23 UBB7K
  "BUTTON8"  # 24 UBB8K
  "VOICE"  # 25 UBVK
  "BUTTON1_UP"  # 26 UBB1UK
  "BUTTON2_UP"  # 27 UBB2UK
  "BUTTON3_UP"  # 28 UBB3UK
  "BUTTON4_UP"  # 29 UBB4UK
  "BUTTON5_UP"  # 30 UBB5UK
  "BUTTON6_UP"  # 31 UBB6UK
  "BUTTON7_UP"  # 32 UBB7UK
  "BUTTON8_UP"  # 33 UBB8UK
  "BUTTON1_DOWN"  # 34 UBB1DK
  "BUTTON2_DOWN"  # 35 UBB2DK
  "BUTTON3_DOWN"  # 36 UBB3DK
  "BUTTON4_DOWN"  # 37 UBB4DK
  "BUTTON5_DOWN"  # 38 UBB5DK
  "BUTTON6_DOWN"  # 39 UBB6DK
  "BUTTON7_DOWN"  # 40 UBB7DK
  "BUTTON8_DOWN"  # 41 UBB8DK
  "BUTTON1_BOTH"  # 42 UBB1BK
  "BUTTON2_BOTH"  # 43 UBB2BK
  "BUTTON3_BOTH"  # 44 UBB3BK
  "BUTTON4_BOTH"  # 45 UBB4BK
  "BUTTON5_BOTH"  # 46 UBB5BK
  "BUTTON6_BOTH"  # 47 UBB6BK
  "BUTTON7_BOTH"  # 48 UBB7BK
  "BUTTON8_BOTH"  # 49 UBB8BK
  "VOICE_END"  # 50 UBVEK
  "VOICE_BOTH"  # 51 UBVBK
  "ANY_UP"  # 52 UBAUK
  "ANY_DOWN"  # 53 UBADK
  "ANY_BOTH"  # 54 UBABK
end
