# Assembles the packaged language files from the fragments in tools/lang/:
#   cmake [-DWIMBLO_LANG_OUT=<folder>] -P tools/assemble_lang.cmake
# writes Localization.txt, LocalizationGlobal.txt and HelpEN.txt into resources/ (or <folder>).
#
# tools/lang/languages.txt        one language group per line: code|name|translation source
# tools/lang/<code>/*.items       the program file's items, one "<KEY>text</KEY>" a line
# tools/lang/<code>/global/*.items the shared file's items
# tools/lang/<code>/APP_HELP_HTML.html  that language's help page
# Lines starting with "#" and empty lines in .items files are left out.

cmake_minimum_required(VERSION 3.25)

set(LANG_FILE_VERSION "1.00")
get_filename_component(WIMBLO_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(LANG_DIR "${WIMBLO_ROOT}/tools/lang")
if(NOT WIMBLO_LANG_OUT)
  set(WIMBLO_LANG_OUT "${WIMBLO_ROOT}/resources")
endif()

function(read_items folder out_var)
  file(GLOB item_files LIST_DIRECTORIES false "${folder}/*.items")
  list(SORT item_files)
  set(result "")
  foreach(f IN LISTS item_files)
    file(READ "${f}" text)
    string(REPLACE "\r" "" text "${text}")
    set(text "\n${text}\n")
    string(REGEX REPLACE "\n#[^\n]*" "" text "${text}")
    string(REGEX REPLACE "\n\n+" "\n" text "${text}")
    string(REGEX REPLACE "^\n" "" text "${text}")
    string(APPEND result "${text}")
  endforeach()
  set(${out_var} "${result}" PARENT_SCOPE)
endfunction()

function(file_header out_var)
  set(${out_var} "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<XML_DIZ_INFO>
<LOCALIZATION_FILE_INFO>
<LOCALIZATION_FILE_VERSION>${LANG_FILE_VERSION}</LOCALIZATION_FILE_VERSION>
</LOCALIZATION_FILE_INFO>
<DESCRIPTION>This file contains translations for Wimblo software</DESCRIPTION>
<VARIABLES>Items in brackets like [ProgramName] are variable and should not be translated</VARIABLES>
</XML_DIZ_INFO>
<VERSION_NOTES>1.0 Added English, German, French and Spanish</VERSION_NOTES>
" PARENT_SCOPE)
endfunction()

function(group_text code name source items out_var)
  set(text "<LANGUAGE_GROUP xml:lang=\"${code}\">\n<LANGUAGE_NAME>${name}</LANGUAGE_NAME>\n")
  if(NOT source STREQUAL "")
    string(APPEND text "<TRANSLATION_SOURCE>${source}</TRANSLATION_SOURCE>\n")
  endif()
  string(APPEND text "<TRANSLATION_ITEMS>\n${items}</TRANSLATION_ITEMS>\n</LANGUAGE_GROUP>\n")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

function(help_item code out_var)
  set(help_file "${LANG_DIR}/${code}/APP_HELP_HTML.html")
  if(NOT EXISTS "${help_file}")
    message(FATAL_ERROR "missing help page ${help_file}")
  endif()
  file(READ "${help_file}" html)
  string(REPLACE "\r" "" html "${html}")
  string(REGEX REPLACE "\n+$" "" html "${html}")
  set(${out_var} "<APP_HELP_HTML>\n${html}\n</APP_HELP_HTML>\n" PARENT_SCOPE)
endfunction()

file_header(header)
set(program "${header}")
set(shared "${header}")
set(help_en "")

file(STRINGS "${LANG_DIR}/languages.txt" language_lines ENCODING UTF-8 REGEX "^[^#]")
foreach(line IN LISTS language_lines)
  string(REPLACE "|" ";" fields "${line}")
  list(LENGTH fields n)
  if(NOT n EQUAL 3)
    message(FATAL_ERROR "bad line in languages.txt: ${line}")
  endif()
  list(GET fields 0 code)
  list(GET fields 1 name)
  list(GET fields 2 source)

  read_items("${LANG_DIR}/${code}" items)
  help_item("${code}" help)
  group_text("${code}" "${name}" "${source}" "${items}${help}" group)
  string(APPEND program "${group}")

  read_items("${LANG_DIR}/${code}/global" shared_items)
  group_text("${code}" "${name}" "${source}" "${shared_items}" group)
  string(APPEND shared "${group}")

  if(code STREQUAL "en")
    group_text("en" "${name}" "" "${help}" help_en)
  endif()
endforeach()

if(help_en STREQUAL "")
  message(FATAL_ERROR "languages.txt has no English group")
endif()

file(MAKE_DIRECTORY "${WIMBLO_LANG_OUT}")
file(WRITE "${WIMBLO_LANG_OUT}/Localization.txt" "${program}")
file(WRITE "${WIMBLO_LANG_OUT}/LocalizationGlobal.txt" "${shared}")
file(WRITE "${WIMBLO_LANG_OUT}/HelpEN.txt" "${header}${help_en}")
message(STATUS "Language files written to ${WIMBLO_LANG_OUT}")
