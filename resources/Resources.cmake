# Compiled-in resources, each in the layer that reads it. Included by cmake/Tq7Libraries.cmake once
# the layers exist.

# String tables: resources/strings/{de,en,fr,es}.txt become one generated C++ table (the format is
# described at the top of de.txt), compiled into tq7base whose text layer reads it. The generator
# runs on the build machine and stops the build on a broken line.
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
target_sources(tq7base PRIVATE ${tq7_string_table_cpp})

# The program's own pictures (navigation tree, menu), drawn as vectors at run time: the frame's.
target_sources(tq7frame PRIVATE
  ${CMAKE_SOURCE_DIR}/resources/icons/NavTreeImages.cpp
  ${CMAKE_SOURCE_DIR}/resources/icons/NavTreeImages.h)

# Pictures and documents: the logo, the state-button lamps and the licence conditions, compiled in
# under ":/tq7/" with tq7base, whose picture names (base/ImageResources.cpp) point there. The PNGs
# are drawn by tq7imggen (built only when asked for).
qt_add_resources(tq7base "tq7_pictures"
  PREFIX "/tq7"
  BASE ${CMAKE_SOURCE_DIR}/resources
  FILES
    ${CMAKE_SOURCE_DIR}/resources/images/logo.png
    ${CMAKE_SOURCE_DIR}/resources/images/led_off.png
    ${CMAKE_SOURCE_DIR}/resources/images/led_yellow.png
    ${CMAKE_SOURCE_DIR}/resources/images/led_green.png
    ${CMAKE_SOURCE_DIR}/resources/images/led_red.png
    ${CMAKE_SOURCE_DIR}/resources/images/led_blue.png
    ${CMAKE_SOURCE_DIR}/resources/images/led_busy.png
    ${CMAKE_SOURCE_DIR}/resources/licence/licence_de.txt
    ${CMAKE_SOURCE_DIR}/resources/licence/licence_en.txt)

add_executable(tq7imggen EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/resources/imggen/ImageGen.cpp)
target_link_libraries(tq7imggen PRIVATE Qt6::Gui tq7_warnings)
set_target_properties(tq7imggen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/resources)
