# The program's libraries, layered bottom-up; a lower layer never includes an upper one:
#   tq7codec    protocol/ without the link: frames, blocks, float, record, tables (Qt-free)
#   tq7ports    ports/: port objects, reader threads, manager, back-ends (Qt-free)
#   tq7platform platform/: the stand-ins for the desktop services (Qt), on tq7ports
#   tq7core     everything else: the link (the files of protocol/ listed in link_files below),
#               shell/, display/, chart/, measure/, sensorpages/, output/ and the compiled-in resources
# Sources are collected per folder, so a new file needs no edit here, except a new file of the link:
# the link is named file by file, so no file falls into the Qt-free codec by its name.

function(tq7_collect out)
  set(files "")
  foreach(pattern ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${pattern})
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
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

# The link: the state machine, its seams to the frame and the pages, and its port and timer glue.
set(link_files
  ComPort.cpp ComPort.h ComPortInit.cpp ComPortOwner.cpp ComPortOwner.h ComPortPort.cpp
  ComPortReceive.cpp ComPortReplies.cpp ComPortRequests.cpp ComPortSensor.cpp ComPortStates.h
  ComPortTimers.h ComPortPause.cpp ComPortTimerHost.cpp ComPortTimerHost.h
  ComPortSearch.cpp ComPortSearchNames.cpp ComPortConnect.cpp ComPortChain.cpp ComPortChainGuard.cpp ComPortChannels.cpp
  ComPortMeasure.cpp ComPortStream.cpp
  ComPortWrite.cpp ComPortUserCalib.cpp ComPortCommands.cpp
  ComPortCalib.cpp
  ComPortWriteBack.cpp SensorWriteBack.cpp SensorWriteBack.h
  LinkTypes.h
  ILinkCalibEndDialog.h ILinkCalibZeroDialog.h ILinkDiagnostic.h ILinkDocumentation.h ILinkFrame.h
  ILinkMeasureAdjust.h ILinkMeasureDiagram.h ILinkSensorCalibration.h ILinkSensorConnection.h
  ILinkSensorInformation.h ILinkSoftwareConfig.h ILinkStartUp.h ILinkTimerHost.h ILinkWriteBack.h
  ComPortMulti.cpp ComPortMultiReceive.cpp ILinkMultiPortFrame.h MultiPortStream.h
  MasterSlaveDetector.cpp MasterSlaveDetector.h)
set(link_sources "")
foreach(f ${link_files})
  if(EXISTS ${CMAKE_SOURCE_DIR}/protocol/${f})
    list(APPEND link_sources ${CMAKE_SOURCE_DIR}/protocol/${f})
  endif()
endforeach()

tq7_collect(codec_sources protocol/*.cpp protocol/*.h)
list(REMOVE_ITEM codec_sources ${link_sources})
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
endif()

tq7_collect(core_sources shell/*.cpp shell/*.h display/*.cpp display/*.h chart/*.cpp chart/*.h measure/*.cpp measure/*.h
  sensorpages/*.cpp sensorpages/*.h output/*.cpp output/*.h)
set(core_libs Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport Qt6::Network)
foreach(lib tq7codec tq7ports tq7platform)
  if(TARGET ${lib})
    list(APPEND core_libs ${lib})
  endif()
endforeach()
list(APPEND core_sources ${link_sources})
tq7_library(tq7core SOURCES ${core_sources} PUBLIC_LIBS ${core_libs})
if(TARGET tq7core)
  set_target_properties(tq7core PROPERTIES AUTOMOC ON AUTOUIC ON)
  # Compiled-in resources (string tables, layouts, pictures) join tq7core here.
  if(EXISTS ${CMAKE_SOURCE_DIR}/resources/Resources.cmake)
    include(${CMAKE_SOURCE_DIR}/resources/Resources.cmake)
  endif()
endif()
