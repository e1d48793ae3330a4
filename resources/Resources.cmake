# Compiled-in resources of tq7core. Included by cmake/Tq7Libraries.cmake once tq7core exists.

# String tables: resources/strings/{de,en,fr,es}.txt become one generated C++ table (the format is
# described at the top of de.txt). The generator runs on the build machine and stops the build on a
# broken line.
add_executable(tq7strgen ${CMAKE_SOURCE_DIR}/resources/strgen/StringTableGen.cpp)
target_link_libraries(tq7strgen PRIVATE tq7_warnings)

set(tq7_string_tables
  ${CMAKE_SOURCE_DIR}/resources/strings/de.txt
  ${CMAKE_SOURCE_DIR}/resources/strings/en.txt
  ${CMAKE_SOURCE_DIR}/resources/strings/fr.txt
  ${CMAKE_SOURCE_DIR}/resources/strings/es.txt)
set(tq7_string_table_cpp ${CMAKE_BINARY_DIR}/generated/LangTableData.cpp)
add_custom_command(
  OUTPUT ${tq7_string_table_cpp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND tq7strgen ${tq7_string_table_cpp} ${tq7_string_tables}
  DEPENDS tq7strgen ${tq7_string_tables}
  COMMENT "Generating the string table"
  VERBATIM)
target_sources(tq7core PRIVATE ${tq7_string_table_cpp})

# The program's own pictures (navigation tree, menu), drawn as vectors at run time.
target_sources(tq7core PRIVATE
  ${CMAKE_SOURCE_DIR}/resources/icons/NavTreeImages.cpp
  ${CMAKE_SOURCE_DIR}/resources/icons/NavTreeImages.h)
