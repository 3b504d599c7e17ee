# The global string-constant list: item n is slot n of GLOBAL_STRINGS, so
# the order of the lines is what binds them to the code.
resource 'STR#' 0 "Global Strings"
  "1.0"                                   # sc_Version: the version scripts are written for
  "Warning"                               # sc_WARNING
  "Memory Error"                          # sc_MEMORY_ERROR
  "File Error"                            # sc_FILE_ERROR
  "Program Error"                         # sc_PROGRAM_ERROR
  "Assert Failure"                        # sc_ASSERT_FAILURE
  "No"                                    # sc_NO_WORD
  "Yes"                                   # sc_YES_WORD
  "true"                                  # sc_TRUE_WORD
  "false"                                 # sc_FALSE_WORD
  "Mentova LOG"                           # sc_LOG_TAG: the first line of a LOG file
  "Out of memory."                        # sc_OutOfMemory
  "The memory zone has not been set up."  # sc_EXP_ZONE_NOT_INITED
  "The memory zone is too small."         # sc_ZONE_TOO_SMALL
  "Memory zone error."                    # sc_EXP_MEM_ERR
  "A block would reach past the end of its memory zone."  # sc_MEM_ERR_ALLOC_TOO_FAR
  # The block formats take the block's address as an unsigned long.
  "Can't free block %lx: it is not in the zone."                  # sc_CANT_FREE_NOT_IN_ZONE
  "Can't resize block %lx: it is not in the zone."                # sc_CANT_RESIZE_NOT_IN_ZONE
  "Can't reallocate block %lx: it is not an allocated block."     # sc_CANT_REALLOC_BAD_PTR
  "Can't free block %lx: it is not an allocated block."           # sc_CANT_FREE_BAD_PTR
  "Can't resize block %lx: it is not an allocated block."         # sc_CANT_RESIZE_BAD_PTR
  "Can't check block %lx: it is not in the zone."                 # sc_CANT_CHECK_NOT_IN_ZONE
  "Can't check block %lx: it is not an allocated block."          # sc_CANT_CHECK_BAD_PTR
  "Not enough memory for %s (%ld bytes)."                         # cu_CALLER_MEM_MSG: caller's text, size as long
  "Not enough memory for a block of %ld bytes."                   # cu_GENERAL_MEM_MSG: size as long
  "Unable to resize a block of memory."   # cu_REALLOC_FAIL_MSG
  "Unable to free a block of memory."     # cu_UNABLE_TO_FREE
  "Error opening a file."                 # cu_OPENING_FILE_ERR
  "not specified"                         # cu_NOT_SPECI
  "Message"                               # sc_LogMessageHead
  "User pressed"                          # sc_LogUserHit
  "Dialog not presented"                  # sc_DialogNotPresented
  "%hd"                                   # sc_NUMBER_READ: into a 16-bit integer
  # Read into a 32-bit integer: "%ld" would store 8 bytes on this host.
  "%d"                                    # sc_LONG_NUMBER_READ
  ""                                      # sc_EMPTY_STRING
end

# The computer's name when the system gives none: the last item is used.
resource 'STR#' 1000 "Macintosh Names"
  "Computer"
end

# The month names of the script's Date function, January first.
resource 'STR#' 1001 "Months"
  "January"
  "February"
  "March"
  "April"
  "May"
  "June"
  "July"
  "August"
  "September"
  "October"
  "November"
  "December"
end
