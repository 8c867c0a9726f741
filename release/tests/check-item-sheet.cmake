cmake_policy(SET CMP0057 NEW) # IN_LIST
# The item sheet against the dialog file it comes from: every item in the
# file's order, every phrase in order, and the callbacks bound by the
# plug-in's table under their handlers' names.
get_filename_component(source "${CMAKE_CURRENT_LIST_DIR}/../../dialog/velmora.dlg" ABSOLUTE)
file(STRINGS "${source}" dialog_lines ENCODING UTF-8)
set(want_items "")
set(want_phrases "")
foreach(line IN LISTS dialog_lines)
  if(line MATCHES "^(button|menu|list|text) ([A-Za-z0-9_]+)")
    list(APPEND want_items "${CMAKE_MATCH_1}:${CMAKE_MATCH_2}")
  elseif(line MATCHES "^item \"(.*)\"$")
    list(APPEND want_phrases "${CMAKE_MATCH_1}")
  endif()
endforeach()

# file(READ) drops carriage returns: the mark and the line ends are checked
# on the bytes.
set(header "record,item_id,kind,position,label,callback,callback_code,handler,launches_dialog")
string(HEX "${header}\r\n" header_bytes)
file(READ "${SHEET}.csv" start LIMIT 200 HEX)
string(FIND "${start}" "efbbbf${header_bytes}" at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "${SHEET}.csv: expected a UTF-8 mark, then the line '${header}' and CR LF")
endif()
file(READ "${SHEET}.csv" csv OFFSET 3)
string(REPLACE ";" "\\;" csv "${csv}")
string(REPLACE "\n" ";" rows "${csv}")
set(items "")
set(phrases "")
foreach(row IN LISTS rows)
  if(row MATCHES "^item,([A-Za-z0-9_]+),([a-z]+),")
    list(APPEND items "${CMAKE_MATCH_2}:${CMAKE_MATCH_1}")
  elseif(row MATCHES "^phrase,LIST_DESCR,list,[0-9]+,(.*),,,,$")
    list(APPEND phrases "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT items STREQUAL want_items)
  message(FATAL_ERROR "items: expected ${want_items}\n  found ${items}")
endif()
if(NOT phrases STREQUAL want_phrases)
  message(FATAL_ERROR "phrases: expected ${want_phrases}\n  found ${phrases}")
endif()
list(LENGTH phrases count)

# row: a line the CSV must hold, then the same fact in the Markdown.
set(cases
  "dialog title^dialog,UF_STYLER_DIALOG_INDEX,dialog,,Описание операции,,,,^Описание операции"
  "dialog built^callback,UF_STYLER_DIALOG_INDEX,dialog,,,construct,8,on_dialog_built,no^construct (8) → `on_dialog_built`"
  "OK closes^callback,UF_STYLER_DIALOG_INDEX,dialog,,,OK,4,on_ok,no^OK (4) → `on_ok`"
  "Apply^callback,UF_STYLER_DIALOG_INDEX,dialog,,,Apply,5,on_apply,no^Apply (5) → `on_apply`"
  "double click composes^callback,LIST_DESCR,list,,,double click,3,on_compose,no^double click (3) → `on_compose`"
  "About^item,ACTION_ABOUT,button,1,О программе...,,,,^О программе..."
  "the menu's label^item,BLO_FILE,menu,2,Файл,,,,^| 2 | `BLO_FILE` | menu | Файл |"
  "OK button^dialog button,UF_STYLER_DIALOG_INDEX,button,1,OK,OK,4,on_ok,no^| OK | OK (4) → `on_ok` | writes"
  "Apply button^dialog button,UF_STYLER_DIALOG_INDEX,button,2,Apply,Apply,5,on_apply,no^| Apply | Apply (5) → `on_apply` | writes"
  "Cancel button^dialog button,UF_STYLER_DIALOG_INDEX,button,3,Cancel,,,,^| Cancel | none: the host closes the dialog | closes the dialog and writes nothing |"
  "menu first entry^menu entry,BLO_FILE,menu,0,Загрузить список...,,,load_template_file,^`load_template_file`"
  "menu last entry^menu entry,BLO_FILE,menu,4,Из детали...,,,merge_from_part,^`merge_from_part`")
file(READ "${SHEET}.md" md)
foreach(case IN LISTS cases)
  string(REPLACE "^" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 csv_row)
  list(GET parts 2 md_text)
  if(NOT csv_row IN_LIST rows)
    message(FATAL_ERROR "[${name}] ${SHEET}.csv: expected the line\n  ${csv_row}")
  endif()
  string(FIND "${md}" "${md_text}" at)
  if(at LESS 0)
    message(FATAL_ERROR "[${name}] ${SHEET}.md: expected the text ${md_text}")
  endif()
endforeach()
# Every item has a label; every column of both tables is explained; the
# dialog file's place is the one the guide gives.
foreach(row IN LISTS rows)
  if(row MATCHES "^item,([A-Za-z0-9_]+),[a-z]+,[0-9]+,,")
    message(FATAL_ERROR "${SHEET}.csv: item ${CMAKE_MATCH_1} has no label")
  endif()
endforeach()
foreach(column "#" id kind label callbacks record item_id position callback, handler launches_dialog)
  string(FIND "${md}" "\n| ${column} " at)
  if(at LESS 0)
    message(FATAL_ERROR "${SHEET}.md: expected a line explaining the column ${column}")
  endif()
endforeach()
string(FIND "${md}" "`velmora.dlg` in the host's dialog folder" at)
if(at LESS 0)
  message(FATAL_ERROR "${SHEET}.md: expected it to say where velmora.dlg goes: in the host's dialog folder")
endif()
if(NOT md MATCHES "^# velmora ${VERSION}: dialog item sheet\n")
  message(FATAL_ERROR "${SHEET}.md: expected the heading '# velmora ${VERSION}: dialog item sheet'")
endif()
# What the designer needs beyond ids and labels: each kind made as the
# plug-in relies on it, and the dialog as simhost draws it.
foreach(design
    "list^| `LIST_DESCR` | list | a list of single-line texts with single selection (one item selected at a time"
    "text^| `WIDE_S_DESC` | text | a one-line text field taking up to 132 characters"
    "rows^rows shown and 60 characters wide"
    "menu^| `BLO_FILE` | menu | a button with a pull-down of command entries, in exactly the order"
    "picture^## The dialog as simhost draws it\n\n"
    "the host's terms^the host's own\ndocumentation says")
  string(REPLACE "^" ";" design "${design}")
  list(GET design 0 name)
  list(GET design 1 text)
  string(REPLACE "\\n" "\n" text "${text}")
  string(FIND "${md}" "${text}" at)
  if(at LESS 0)
    message(FATAL_ERROR "[${name}] ${SHEET}.md: expected the text '${text}'")
  endif()
endforeach()
file(READ ${CMAKE_CURRENT_LIST_DIR}/../dialog-picture.txt picture)
string(FIND "${md}" "```\n${picture}```\n" at)
if(at LESS 0)
  message(FATAL_ERROR "${SHEET}.md: expected release/dialog-picture.txt in a code block")
endif()
list(GET want_phrases -1 last)
if(NOT md MATCHES "\n\\| ${count} \\| ${last} \\|\n")
  message(FATAL_ERROR "${SHEET}.md: expected phrase ${count} to be ${last}")
endif()
message("item sheet: ${count} phrases, items ${items}")
