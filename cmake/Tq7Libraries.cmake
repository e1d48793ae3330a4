# The program's libraries, layered bottom-up; a lower layer never includes an upper one:
#   tq7codec    protocol/: frames, blocks, float, record,
#               tables and the link's named types (Qt-free)
#   tq7ports    ports/: port objects, reader threads, manager, back-ends (Qt-free)
#   tq7platform platform/: the stand-ins for the desktop services (Qt), on tq7ports
#   tq7core     everything above, folder by folder from the bottom:
#               base/          texts, number texts, port names, environment, own controls, page
#                              base, channel records, values and power channels
#               link/          the link: the state machine, its seams to the frame and the pages
#               chart/, display/, measure/, sensorpages/, output/  the chart engine and the pages
#               frame/         application, document, view, main frame and what only they use
#               and the compiled-in resources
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
  set_target_properties(tq7platform PROPERTIES AUTOMOC ON)
  tq7_qt_pch(tq7platform)
endif()

tq7_collect(core_sources base/*.cpp base/*.h link/*.cpp link/*.h chart/*.cpp chart/*.h
  display/*.cpp display/*.h measure/*.cpp measure/*.h sensorpages/*.cpp sensorpages/*.h output/*.cpp
  output/*.h frame/*.cpp frame/*.h)
set(core_libs Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport Qt6::Network)
foreach(lib tq7codec tq7ports tq7platform)
  if(TARGET ${lib})
    list(APPEND core_libs ${lib})
  endif()
endforeach()
tq7_library(tq7core SOURCES ${core_sources} PUBLIC_LIBS ${core_libs})
if(TARGET tq7core)
  set_target_properties(tq7core PROPERTIES AUTOMOC ON AUTOUIC ON)
  # Not in unity builds (CMAKE_UNITY_BUILD): its files keep many same-named file-local helpers.
  set_target_properties(tq7core PROPERTIES UNITY_BUILD OFF)
  tq7_qt_pch(tq7core)
  # Compiled-in resources (string tables, layouts, pictures) join tq7core here.
  if(EXISTS ${CMAKE_SOURCE_DIR}/resources/Resources.cmake)
    include(${CMAKE_SOURCE_DIR}/resources/Resources.cmake)
  endif()
endif()
