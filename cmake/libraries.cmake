# The program's libraries without the Qt backend: one per folder of src/, each linking only
# what it uses. Included by the main build and by the fuzz build (tests/fuzz), which sets
# VETRA_ROOT to the source tree.
if(NOT DEFINED VETRA_ROOT)
  set(VETRA_ROOT ${CMAKE_CURRENT_SOURCE_DIR})
endif()

# vetra_library(<name> <folder> [DEPENDS <target>...]): every .cpp of the folder.
function(vetra_library name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "DEPENDS")
  file(GLOB srcs CONFIGURE_DEPENDS ${VETRA_ROOT}/${dir}/*.cpp ${VETRA_ROOT}/${dir}/*.c)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${VETRA_ROOT}/src)
  target_link_libraries(${name} PUBLIC ${arg_DEPENDS})
endfunction()

vetra_library(common src/common)
vetra_library(core src/core DEPENDS common)

vetra_library(platform_ui src/platform/ui DEPENDS common nlohmann_json::nlohmann_json)
vetra_library(platform_clock src/platform/clock DEPENDS common platform_ui)
vetra_library(platform_serial src/platform/serial DEPENDS platform_clock)
vetra_library(platform_fileio src/platform/fileio DEPENDS common)
vetra_library(platform_ini src/platform/ini DEPENDS common)
vetra_library(platform_excel src/platform/excel DEPENDS common platform_clock platform_ui platform_fileio Threads::Threads ${CMAKE_DL_LIBS})
# The workbook library is loaded at the first workbook written, not linked: its headers
# here, and the name the loader knows it by (its soname).
target_include_directories(platform_excel PRIVATE $<TARGET_PROPERTY:PkgConfig::XLSX,INTERFACE_INCLUDE_DIRECTORIES>)
find_library(VETRA_XLSX_FILE NAMES xlsxwriter HINTS ${XLSX_LIBRARY_DIRS})
set(xlsx_soname "")
if(VETRA_XLSX_FILE AND CMAKE_OBJDUMP)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${VETRA_XLSX_FILE} OUTPUT_VARIABLE xlsx_dump ERROR_QUIET)
  if(xlsx_dump MATCHES "SONAME +([^ \n]+)")
    set(xlsx_soname ${CMAKE_MATCH_1})
  endif()
endif()
if(NOT xlsx_soname)
  if(NOT VETRA_XLSX_FILE)
    message(FATAL_ERROR "libxlsxwriter not found")
  endif()
  get_filename_component(xlsx_real ${VETRA_XLSX_FILE} REALPATH)
  get_filename_component(xlsx_soname ${xlsx_real} NAME)
endif()
target_compile_definitions(platform_excel PRIVATE VETRA_XLSX_LIBRARY="${xlsx_soname}")

vetra_library(module_base src/base DEPENDS core platform_ui platform_clock platform_fileio platform_ini)
vetra_library(module_link src/link DEPENDS module_base core platform_ui platform_clock platform_serial)
vetra_library(module_logview src/logview DEPENDS module_link module_base core platform_ui platform_clock)
vetra_library(module_live src/live DEPENDS module_logview module_link module_base core platform_ui platform_clock platform_serial)
vetra_library(module_records src/records DEPENDS module_live module_link module_base core platform_ui platform_fileio)
vetra_library(module_exports src/exports DEPENDS module_records module_live module_link module_base core
  platform_ui platform_clock platform_excel PNG::PNG ZLIB::ZLIB)
vetra_library(module_shell src/shell DEPENDS module_exports module_records module_live module_logview module_link module_base core
  platform_ui platform_clock platform_serial platform_excel)

# The whole program but the desktop backend.
add_library(vetra_all INTERFACE)
target_link_libraries(vetra_all INTERFACE module_shell)
