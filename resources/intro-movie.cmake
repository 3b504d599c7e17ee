# Makes the intro movie the splash plays at start-up: the program's name
# fading in on its blue, 0.6 s, QuickTime with the Animation codec, which
# the program's movie reader plays. Run as `cmake -DFFMPEG=... -DOUT=...
# -DPART=... -P`: the movie is made in PART, of the build tree making it, and
# renamed into place, so builds sharing the folder never mix their bytes.
# Without a font for the name the movie is the fade alone.
set(base "color=c=0x1E3A5F:s=260x220:r=15:d=0.6")
set(fade "fade=t=in:st=0:d=0.3")
set(name "drawtext=text=Mentova:fontcolor=white:fontsize=36:x=(w-tw)/2:y=(h-th)/2")
get_filename_component(dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
set(part "${PART}")
foreach(filters "${base},${name},${fade}" "${base},${fade}")
  execute_process(COMMAND "${FFMPEG}" -nostdin -v error -y -f lavfi -i "${filters}" -c:v qtrle -f mov "${part}"
                  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
  if(NOT failed)
    file(RENAME "${part}" "${OUT}")
    return()
  endif()
endforeach()
file(REMOVE "${part}")
message(FATAL_ERROR "ffmpeg could not make the intro movie ${OUT}")
