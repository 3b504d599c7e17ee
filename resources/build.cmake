# Compiles the descriptions under resources/ into the application's resource
# file, Mentova.rsrc at the top of the build tree (the program looks for it
# beside itself and one folder up).
file(GLOB_RECURSE MENTOVA_RESOURCE_DESCRIPTIONS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.r)
# Everything else in the folder may be named by a description's "file" line.
file(GLOB_RECURSE MENTOVA_RESOURCE_INPUTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
list(FILTER MENTOVA_RESOURCE_INPUTS EXCLUDE REGEX "/(CMakeLists\\.txt|build\\.cmake|README\\.md)$")
set(MENTOVA_RESOURCE_FILE ${CMAKE_BINARY_DIR}/Mentova.rsrc)
add_custom_command(
  OUTPUT ${MENTOVA_RESOURCE_FILE}
  COMMAND rescomp -o ${MENTOVA_RESOURCE_FILE} ${MENTOVA_RESOURCE_DESCRIPTIONS}
  DEPENDS rescomp ${MENTOVA_RESOURCE_INPUTS}
  COMMENT "Compiling the application's resources"
  VERBATIM)
add_custom_target(mentova_resources ALL DEPENDS ${MENTOVA_RESOURCE_FILE})
