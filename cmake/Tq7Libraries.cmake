# The program's libraries, layered bottom-up, one per layer; each links PUBLIC only the libraries
# below it, so a lower layer can neither include nor call an upper one:
#   folder          library         holds
#   protocol/       tq7codec        frames, blocks, float, record, tables and the link's named types (Qt-free)
#   ports/          tq7ports        port objects, reader threads, manager, back-ends (Qt-free)
#   platform/       tq7platform     the stand-ins for the desktop services (Qt), on tq7ports
#   base/           tq7base         texts, number texts, port names, environment, own controls, page
#                                   base, channel records, values and power channels
#   resources/strings/, images/, licence/
#                   tq7base         the generated string table, the compiled-in pictures and licences
#   link/           tq7link         the link: the state machine, its seams to the frame and the pages
#   chart/          tq7chart        the chart engine (axes, data series, labels, zoom, print), its dialogs
#   display/        tq7display      channel, light and diagram views, the diagram window, the curve store
#   measure/        tq7measure      the measuring pages                   } the pages: side by side,
#   sensorpages/    tq7sensorpages  the sensor pages                      } none links another
#   output/         tq7output       documentation, files, export, print   }
#   frame/          tq7frame        application, document, view, main frame and what only they use
#   resources/icons/
#                   tq7frame        the navigation tree's and the menu's pictures
#   (all of them)   tq7core         an interface library linking tq7frame, for programs and tests
# Sources are collected per folder, so a new file needs no edit here.

function(tq7_collect out)
  set(files "")
  foreach(pattern ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${pattern})
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Precompiled headers: the Qt widget headers and the standard library parts nearly every file of the
# Qt-using libraries and tests reads; parsing them once per target instead of once per file is most
# of a cold build's time saved. tq7_qt_pch(<target>) gives a target its own.
set(TQ7_STD_PCH <algorithm> <array> <cmath> <cstdint> <cstdio> <functional> <map> <memory> <optional>
  <span> <string> <utility> <vector>)
set(TQ7_QT_PCH <QString> <QStringList> <QObject> <QPointer> <QWidget> <QDialog> <QLabel> <QLineEdit>
  <QPushButton> <QComboBox> <QCheckBox> <QPainter> <QVBoxLayout> <QGridLayout> <QTimer> <QKeyEvent>
  <QMouseEvent> <QImage> <QApplication>)
# A target built as a unity build (CMAKE_UNITY_BUILD) reads the headers once per unit anyway and
# gets none: making the header would cost more than it saves.
function(tq7_qt_pch target)
  get_target_property(unity ${target} UNITY_BUILD)
  if(TQ7_PCH AND NOT unity)
    target_precompile_headers(${target} PRIVATE ${TQ7_STD_PCH} ${TQ7_QT_PCH} ${ARGN})
  endif()
endfunction()

# tq7_library(<name> <STATIC sources...>) adds nothing while a folder holds no code yet.
function(tq7_library name)
  cmake_parse_arguments(L "" "" "SOURCES;PUBLIC_LIBS;INCLUDE_DIRS" ${ARGN})
  list(FILTER L_SOURCES INCLUDE REGEX "\\.(cpp|h)$")
  set(has_cpp ${L_SOURCES})
  list(FILTER has_cpp INCLUDE REGEX "\\.cpp$")
  if(NOT has_cpp)
    return()
  endif()
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${L_INCLUDE_DIRS})
  target_link_libraries(${name} PUBLIC ${L_PUBLIC_LIBS} PRIVATE tq7_warnings)
endfunction()

tq7_collect(codec_sources protocol/*.cpp protocol/*.h)
tq7_library(tq7codec SOURCES ${codec_sources})

tq7_collect(ports_sources ports/*.cpp ports/*.h)
tq7_library(tq7ports SOURCES ${ports_sources} PUBLIC_LIBS Threads::Threads PkgConfig::UDEV PkgConfig::LIBUSB)

tq7_collect(platform_sources platform/*.cpp platform/*.h)
set(platform_libs Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport Qt6::Network Threads::Threads)
if(TARGET tq7ports)
  list(APPEND platform_libs tq7ports)
endif()
tq7_library(tq7platform SOURCES ${platform_sources} PUBLIC_LIBS ${platform_libs})
if(TARGET tq7platform)
  set_target_properties(tq7platform PROPERTIES AUTOMOC ON AUTOGEN_ORIGIN_DEPENDS OFF)
  # Built file by file also where the preset asks for unity builds: its precompiled header serves
  # the layers above.
  set_target_properties(tq7platform PROPERTIES UNITY_BUILD OFF)
  tq7_qt_pch(tq7platform)
endif()

# The layers above the platform: one static library each, linking PUBLIC only the libraries below
# it. A call reaching up a layer finds no definition there; tq7_layer_check turns that into a link
# error of the ordinary build, also for a file nothing below it uses yet.
function(tq7_layer name)
  cmake_parse_arguments(L "" "" "FOLDERS;BELOW" ${ARGN})
  set(sources "")
  foreach(folder ${L_FOLDERS})
    tq7_collect(found ${folder}/*.cpp ${folder}/*.h)
    list(APPEND sources ${found})
  endforeach()
  tq7_library(${name} SOURCES ${sources} PUBLIC_LIBS ${L_BELOW})
  # The meta-object compiler reads only the layer's own headers, none generated below it, so it
  # need not wait for the lower libraries: the layers then compile side by side.
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON AUTOGEN_ORIGIN_DEPENDS OFF)
  # Not in unity builds (CMAKE_UNITY_BUILD): the layers' files keep many same-named file-local
  # helpers. They compile file by file with the precompiled header instead.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  # One precompiled header serves every layer: they compile with tq7platform's flags and headers.
  if(TQ7_PCH)
    target_precompile_headers(${name} REUSE_FROM tq7platform)
  endif()
endfunction()

# tq7_layer_check(<library>) links every object of the library, with only the libraries below it,
# into a small program: an object calling up a layer (or into a sibling page folder) leaves an
# undefined symbol and stops the build, even when no program uses that object. tests_all builds
# every check (layer_checks) and CTest runs each (LayerCheck.<library>, label "layout"): the
# program only starts and ends, after the static set-up of every object of the library.
file(WRITE ${CMAKE_BINARY_DIR}/generated/LayerCheck.cpp "int main() { return 0; }\n")
add_custom_target(layer_checks)
function(tq7_layer_check name)
  if(NOT TARGET ${name})
    return()
  endif()
  add_executable(${name}_check ${CMAKE_BINARY_DIR}/generated/LayerCheck.cpp)
  target_link_libraries(${name}_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
  # Only the link's verdict counts: no debug information is written.
  target_link_options(${name}_check PRIVATE -s)
  set_target_properties(${name}_check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layercheck)
  add_dependencies(layer_checks ${name}_check)
  if(TQ7_BUILD_TESTS)
    add_test(NAME LayerCheck.${name} COMMAND ${name}_check)
    set_tests_properties(LayerCheck.${name} PROPERTIES LABELS layout TIMEOUT 60
      ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endif()
endfunction()

tq7_layer(tq7base FOLDERS base
  BELOW Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport Qt6::Network tq7codec tq7ports tq7platform)
tq7_layer(tq7link FOLDERS link BELOW tq7base)
tq7_layer(tq7chart FOLDERS chart BELOW tq7link)
tq7_layer(tq7display FOLDERS display BELOW tq7chart)
# The page folders stand side by side: none of them links another.
tq7_layer(tq7measure FOLDERS measure BELOW tq7display)
tq7_layer(tq7sensorpages FOLDERS sensorpages BELOW tq7display)
tq7_layer(tq7output FOLDERS output BELOW tq7display)
tq7_layer(tq7frame FOLDERS frame BELOW tq7measure tq7sensorpages tq7output)

# Compiled-in resources (string tables, pictures) join the layer that reads them.
include(${CMAKE_SOURCE_DIR}/resources/Resources.cmake)

# Every library, the three lowest (the codec, the ports, the platform) and the frame included: the
# frame's objects may call nothing of the program's main() or of the tools.
foreach(lib tq7codec tq7ports tq7platform tq7base tq7link tq7chart tq7display tq7measure tq7sensorpages tq7output
    tq7frame)
  tq7_layer_check(${lib})
endforeach()

# The whole program below main(), for the programs, tests and tools that use all of it.
add_library(tq7core INTERFACE)
target_link_libraries(tq7core INTERFACE tq7frame)
