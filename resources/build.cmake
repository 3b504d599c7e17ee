# Compiles the descriptions under resources/ into the application's resource
# file, Mentova.rsrc at the top of the build tree (the program looks for it
# beside itself and one folder up).
file(GLOB_RECURSE MENTOVA_RESOURCE_DESCRIPTIONS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.r)
# Everything else in the folder may be named by a description's "file" line.
file(GLOB_RECURSE MENTOVA_RESOURCE_INPUTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
list(FILTER MENTOVA_RESOURCE_INPUTS EXCLUDE REGEX "/(CMakeLists\\.txt|build\\.cmake|intro-movie\\.cmake|README\\.md)$")
set(MENTOVA_RESOURCE_FILE ${CMAKE_BINARY_DIR}/Mentova.rsrc)
add_custom_command(
  OUTPUT ${MENTOVA_RESOURCE_FILE}
  COMMAND rescomp -o ${MENTOVA_RESOURCE_FILE} ${MENTOVA_RESOURCE_DESCRIPTIONS}
  DEPENDS rescomp ${MENTOVA_RESOURCE_INPUTS}
  COMMENT "Compiling the application's resources"
  VERBATIM)
add_custom_target(mentova_resources ALL DEPENDS ${MENTOVA_RESOURCE_FILE})

# The intro movie lies in "Resources" inside the application's folder (the
# folder of the resource file), where the splash looks for it: made inside
# the build tree, which the build never writes outside of.
find_program(MENTOVA_FFMPEG ffmpeg REQUIRED)
set(MENTOVA_INTRO_MOVIE "${CMAKE_BINARY_DIR}/Resources/Mentova Startup Movie.mov")
add_custom_command(
  OUTPUT ${MENTOVA_INTRO_MOVIE}
  COMMAND ${CMAKE_COMMAND} -DFFMPEG=${MENTOVA_FFMPEG} -DOUT=${MENTOVA_INTRO_MOVIE}
          -DPART=${CMAKE_BINARY_DIR}/intro-movie.part.mov -P
          ${CMAKE_CURRENT_SOURCE_DIR}/intro-movie.cmake
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/intro-movie.cmake
  COMMENT "Making the intro movie"
  VERBATIM)
add_custom_target(mentova_intro_movie ALL DEPENDS ${MENTOVA_INTRO_MOVIE})

# Installed the same way round: the resource file beside the program, the
# movie in "Resources" beside them.
include(GNUInstallDirs)
install(FILES ${MENTOVA_RESOURCE_FILE} DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${MENTOVA_INTRO_MOVIE} DESTINATION ${CMAKE_INSTALL_BINDIR}/Resources)
