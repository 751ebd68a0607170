# The C++ API against the C ABI, the README's examples, and ftpls: golden
# outputs, exit statuses and messages, JSON validity.

find_package(Threads REQUIRED)
ftpdirlist_add_gtest(cxx_api_tests cxx_api_test.cpp cxx_views_test.cpp)
target_link_libraries(cxx_api_tests PRIVATE Threads::Threads)

# The README's examples are built and run so that they cannot rot: the C ones
# as a host would, against a shared library.
function(ftpdirlist_add_c_example name library)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/examples/${name}.c)
  target_link_libraries(${name} PRIVATE ${library})
  set_target_properties(${name} PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
  target_compile_options(${name} PRIVATE -Wall -Wextra -pedantic -Werror)
  if(FTPDIRLIST_SANITIZE)
    # A sanitized C++ library needs the C++ part of the sanitizer runtime,
    # which only the C++ driver links into the executable.
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  endif()
endfunction()
ftpdirlist_add_c_example(c_example ftpdirlist)
add_test(NAME example.c COMMAND c_example examples/dos.txt
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(example.c PROPERTIES
  PASS_REGULAR_EXPRESSION "d +-1 2002-01-15 10:30 My Folder\n.* +6442450944 2021-03-04 00:30 backup.vhd\n")
ftpdirlist_add_c_example(c_extended_example ftpdirlist_ext)
add_test(NAME example.c_extended COMMAND c_extended_example examples/mlsd.txt
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(example.c_extended PROPERTIES PASS_REGULAR_EXPRESSION
  "mlsd +dir +4096 2002-01-10 09:15:00Z projects \\(alice\\)\n.*mlsd +link +-1 2002-01-02 08:00:00Z motd -> /etc/motd")

add_executable(cxx_example ${PROJECT_SOURCE_DIR}/examples/cxx_example.cpp)
target_link_libraries(cxx_example PRIVATE ftpdirlist_cxx ftpdirlist_warnings)
add_test(NAME example.cxx COMMAND cxx_example examples/mixed.txt
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(example.cxx PROPERTIES
  PASS_REGULAR_EXPRESSION "todo.txt  2024-02-14 09:30\n.*line 4 skipped: this line is not an entry\n")

# The README shows the examples whole, and one ftpls output.
add_test(NAME readme.examples COMMAND ${CMAKE_COMMAND}
  -DREADME=${PROJECT_SOURCE_DIR}/README.md
  "-DPARTS=${PROJECT_SOURCE_DIR}/examples/c_example.c|${PROJECT_SOURCE_DIR}/examples/c_extended_example.c|${PROJECT_SOURCE_DIR}/examples/cxx_example.cpp|${CMAKE_CURRENT_SOURCE_DIR}/tool/dos.table"
  -P ${CMAKE_CURRENT_SOURCE_DIR}/tool/readme_check.cmake)

if(NOT TARGET ftpls)
  return()
endif()

# ftpls's parts: escaping, quoting, code pages, options, the column table.
ftpdirlist_add_gtest(ftpls_tests tool_ftpls_test.cpp)
target_link_libraries(ftpls_tests PRIVATE ftpls_parts)

set(FTPLS_TODAY "--today=2024-06-15")
# The golden files of the classic output: every test of this block passes
# --classic (see C below); the extended output has its goldens in tool/extended/.
set(C "--classic")
set(ftpls_tool_dir ${CMAKE_CURRENT_SOURCE_DIR}/tool)

# ftpls_test(NAME ARGS a|b|c [EXIT n] [GOLDEN file] [STDERR_GOLDEN file] [STDIN file]
#            [OUTPUT_FILE file] [STDOUT_REGEX re] [STDERR_REGEX re])
# Runs in the source tree, so file names print as examples/....
function(ftpls_test name)
  cmake_parse_arguments(T "" "ARGS;EXIT;GOLDEN;STDERR_GOLDEN;STDIN;OUTPUT_FILE;STDOUT_REGEX;STDERR_REGEX"
    "" ${ARGN})
  set(defs)
  foreach(var ARGS EXIT STDIN OUTPUT_FILE STDOUT_REGEX STDERR_REGEX)
    if(DEFINED T_${var})
      list(APPEND defs "-D${var}=${T_${var}}")
    endif()
  endforeach()
  foreach(var GOLDEN STDERR_GOLDEN)
    if(T_${var})
      list(APPEND defs "-D${var}=${ftpls_tool_dir}/${T_${var}}")
    endif()
  endforeach()
  add_test(NAME ftpls.${name}
    COMMAND ${CMAKE_COMMAND} -DFTPLS=$<TARGET_FILE:ftpls> ${defs}
      -DWORK=${CMAKE_CURRENT_BINARY_DIR}/ftpls/${name}
      -P ${ftpls_tool_dir}/run.cmake
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endfunction()

# Golden CSV of every example, and the ways of naming them.
foreach(listing unix unix-cp1251 dos vms mixed)
  ftpls_test(csv.${listing} ARGS "${C}|--csv|${FTPLS_TODAY}|examples/${listing}.txt"
    GOLDEN ${listing}.csv)
endforeach()
ftpls_test(csv.stdin ARGS "${C}|--csv|${FTPLS_TODAY}" STDIN examples/dos.txt GOLDEN dos.csv)
ftpls_test(csv.dash ARGS "${C}|--csv|--today|2024-06-15|-" STDIN examples/dos.txt GOLDEN dos.csv)
ftpls_test(csv.encoding ARGS "${C}|--csv|${FTPLS_TODAY}|--encoding=CP1251|examples/unix-cp1251.txt"
  GOLDEN unix-cp1251.utf8.csv)
# 0x98 is no letter in CP1251: it becomes U+FFFD.
ftpls_test(csv.encoding_undefined_byte ARGS "${C}|--csv|--encoding=CP1251|tests/tool/utf8-edges.txt"
  GOLDEN utf8-edges.cp1251.csv)
ftpls_test(csv.several_files ARGS "${C}|--csv|${FTPLS_TODAY}|examples/vms.txt|examples/mixed.txt"
  GOLDEN vms-mixed.csv)

# Tables: the quick start's, and several files with attributes.
ftpls_test(table.unix ARGS "${C}|${FTPLS_TODAY}|examples/unix.txt" GOLDEN unix.table)
ftpls_test(table.dos ARGS "${C}|${FTPLS_TODAY}|examples/dos.txt" GOLDEN dos.table)
ftpls_test(table.several_files ARGS "${C}|-l|${FTPLS_TODAY}|examples/vms.txt|examples/mixed.txt"
  GOLDEN vms-mixed.table)
ftpls_test(table.empty ARGS "-" STDIN ${ftpls_tool_dir}/no-entries.txt STDOUT_REGEX "^$")

# JSON: the escape rule for bytes that are not UTF-8, several files, empty.
ftpls_test(json.escape_rule ARGS "${C}|--json|${FTPLS_TODAY}|examples/unix-cp1251.txt"
  GOLDEN unix-cp1251.json)
ftpls_test(json.utf8_edges ARGS "${C}|--json|tests/tool/utf8-edges.txt" GOLDEN utf8-edges.json)
ftpls_test(json.several_files ARGS "${C}|--json|${FTPLS_TODAY}|examples/dos.txt|examples/vms.txt"
  GOLDEN dos-vms.json)
ftpls_test(json.empty ARGS "--json" STDIN ${ftpls_tool_dir}/no-entries.txt STDOUT_REGEX "^\\[\\]\n$")

# The extended output (the default): the new CSV columns and JSON keys, link
# targets, --encoding=auto and the escaping of control characters. These
# goldens follow the extended parsers; after a change to what they read,
# regenerate them and review the diff:
#   FTPLS_REGENERATE=1 ctest --test-dir build -R '^ftpls[.]ext[.]'
ftpls_test(ext.csv.unix ARGS "--csv|${FTPLS_TODAY}|examples/unix.txt" GOLDEN extended/unix.csv)
ftpls_test(ext.json.unix ARGS "--json|${FTPLS_TODAY}|examples/unix.txt" GOLDEN extended/unix.json)
ftpls_test(ext.table.vms_versions ARGS "--keep-versions|-l|${FTPLS_TODAY}|examples/vms.txt"
  GOLDEN extended/vms-versions.table)
foreach(listing unix unix-cp1251)
  ftpls_test(ext.table.${listing} ARGS "${FTPLS_TODAY}|examples/${listing}.txt"
    GOLDEN extended/${listing}.table)
endforeach()
foreach(listing unix-cp1250 unix-koi8r hostile)
  ftpls_test(ext.table.${listing} ARGS "${FTPLS_TODAY}|tests/tool/${listing}.txt"
    GOLDEN extended/${listing}.table STDERR_REGEX ".*")
endforeach()
# Devices, FIFOs and sockets in the type column, sizes with -h, names with
# outer spaces quoted; -1 with a sort and -r.
ftpls_test(ext.table.file_types ARGS "-lh|${FTPLS_TODAY}|tests/tool/file-types.txt"
  GOLDEN extended/file-types.table)
ftpls_test(ext.table.names_by_size ARGS "-1r|--sort|size|tests/tool/file-types.txt"
  GOLDEN extended/file-types-by-size.names)
ftpls_test(ext.json.by_time ARGS "--json|--sort=time|tests/tool/file-types.txt"
  GOLDEN extended/file-types-by-time.json)
ftpls_test(ext.csv.hostile ARGS "--csv|tests/tool/hostile.txt" GOLDEN extended/hostile.csv)
ftpls_test(ext.table.encoding_none ARGS "--encoding=none|tests/tool/unix-cp1250.txt"
  GOLDEN extended/unix-cp1250.none.table)
# Every example listing end to end: the JSON of its entries, and the lines
# it skipped (--skipped, on standard error). Regenerate as above with
# -R '^ftpls[.]ext[.]example[.]'.
foreach(listing cms dls dos-iis dos eplf guardian ibmi ibmi-dmy jes mixed mlsd mvs-members mvs nortel
                os2 os9 unix-cp1251 unix-extended unix-format unix-numeric unix-padding unix
                vms-extended vms vshell wince)
  ftpls_test(ext.example.${listing} ARGS "--json|--skipped|${FTPLS_TODAY}|examples/${listing}.txt"
    GOLDEN extended/examples/${listing}.json STDERR_GOLDEN extended/examples/${listing}.skipped)
endforeach()
# One line for each reason a line is skipped, named as --skipped prints it.
ftpls_test(ext.skip_reasons ARGS "--skipped|--count|tests/tool/skip-reasons.txt|examples/dls.txt"
  STDOUT_REGEX "^[0-9]+\n$" STDERR_GOLDEN extended/skip-reasons.skipped)
# GNU ls in every locale of the month table and every time style: no name
# holds the date column's padding (skipped without localedef or GNU ls).
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME ls_padding
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/ls_padding_test.py
            --ftpls $<TARGET_FILE:ftpls> --cache ${CMAKE_BINARY_DIR}/locales)
  set_tests_properties(ls_padding PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
endif()
# Skipped lines reach the terminal too: escaped as in the table.
ftpls_test(ext.skipped_escaped ARGS "--skipped|--count|tests/tool/hostile.txt"
  STDERR_REGEX "^tests/tool/hostile.txt:8: not-a-listing-line: garbage [\\]x1b\\[31m line\n$")

# Counting and diagnostics on standard error.
ftpls_test(count ARGS "--count|examples/unix.txt|examples/dos.txt" STDOUT_REGEX "^27\n$")
ftpls_test(skipped ARGS "${C}|--skipped|--csv|${FTPLS_TODAY}|examples/mixed.txt" GOLDEN mixed.csv
  STDERR_REGEX "^examples/mixed.txt:1: not-a-listing-line: total 12\nexamples/mixed.txt:4: not-a-listing-line: this line is not an entry\nexamples/mixed.txt:11: not-a-listing-line: 226 Transfer complete.\n$")
ftpls_test(stats ARGS "--stats|--count|examples/mixed.txt"
  STDERR_REGEX "^examples/mixed.txt: 8 entries, [0-9]+ bytes, 3 lines skipped, [0-9.]+ ms, [0-9.]+ MiB/s\n$")
ftpls_test(help ARGS "--help" STDOUT_REGEX "^Usage: ftpls \\[OPTION\\]... \\[FILE\\|URL\\]...\n")
ftpls_test(version ARGS "-V" STDOUT_REGEX "^ftpls \\(ftpdirlist\\) ${PROJECT_VERSION}\nURLs: [^\n]+\n$")

# Runtime failures: exit 1 with 'ftpls: FILE: reason'; the other FILEs are
# still listed.
ftpls_test(error.missing_file ARGS "examples/no-such-listing.txt" EXIT 1
  STDERR_REGEX "^ftpls: examples/no-such-listing.txt: No such file or directory\n$")
ftpls_test(error.directory ARGS "examples" EXIT 1
  STDERR_REGEX "^ftpls: examples: Is a directory\n$")
ftpls_test(error.missing_among_others ARGS "--count|examples/dos.txt|nothing-here|examples/dos.txt"
  EXIT 1 STDOUT_REGEX "^14\n$" STDERR_REGEX "^ftpls: nothing-here: No such file or directory\n$")
# A failed input prints nothing on standard output (no count, no CSV header,
# no empty JSON array); with several, the ones read are printed.
foreach(form json csv count)
  ftpls_test(error.nothing_printed.${form} ARGS "--${form}|nothing-here" EXIT 1 STDOUT_REGEX "^$"
    STDERR_REGEX "^ftpls: nothing-here: No such file or directory\n$")
endforeach()
ftpls_test(error.json_among_others ARGS "--json|nothing-here|examples/dos.txt" EXIT 1
  STDOUT_REGEX "^\\[\n  {\"file\": \"examples/dos.txt\", \"name\": \"My Folder\".*\n\\]\n$"
  STDERR_REGEX "^ftpls: nothing-here: No such file or directory\n$")
ftpls_test(error.double_dash ARGS "--|--csv" EXIT 1
  STDERR_REGEX "^ftpls: --csv: No such file or directory\n$")
if(EXISTS /dev/full)
  foreach(mode table json count help)
    set(args "examples/unix.txt")
    if(mode STREQUAL "json" OR mode STREQUAL "count" OR mode STREQUAL "help")
      set(args "--${mode}|examples/unix.txt")
    endif()
    ftpls_test(error.disk_full.${mode} ARGS "${args}" OUTPUT_FILE /dev/full EXIT 1
      STDERR_REGEX "^ftpls: standard output: No space left on device\n$")
  endforeach()
endif()

# URLs that cannot be listed: exit 1, no table, and the URL without its
# password (port 1 of the loopback refuses connections).
ftpls_test(error.url_refused ARGS "ftp://ann:secret-word@127.0.0.1:1/pub" EXIT 1
  STDOUT_REGEX "^$" STDERR_REGEX "^ftpls: ftp://ann@127.0.0.1:1/pub: [^\n]+\n$")
# A raw '/' in the password: refused before any connection, never shown.
ftpls_test(error.url_raw_slash_password ARGS "ftp://ann:se/cr/et@127.0.0.1:1/pub" EXIT 1
  STDERR_REGEX "^ftpls: ftp://ann@127.0.0.1:1/pub: the password holds a raw '/'[^\n]*\n$")
# What cannot be a URL ftpls lists: a clear reason, the password cut out.
ftpls_test(error.other_schemes ARGS "--count|http://ann:secret@127.0.0.1/|sftp://127.0.0.1/|ftp://127.0.0.1:1/a b/"
  EXIT 1 STDERR_REGEX "^ftpls: http://ann@127.0.0.1/: only ftp:// and ftps:// URLs can be listed\nftpls: sftp://127.0.0.1/: only ftp:// and ftps:// URLs can be listed\nftpls: ftp://127.0.0.1:1/a b/: a URL cannot hold a space[^\n]*\n$")
# --save-raw: the file is made before the server is asked, and never one
# of the inputs (the misbehaving server's tests check the rest).
ftpls_test(error.save_raw_unwritable ARGS "--save-raw=no-such-folder/raw.txt|ftp://127.0.0.1:1/"
  EXIT 1 STDOUT_REGEX "^$"
  STDERR_REGEX "^ftpls: no-such-folder/raw.txt: No such file or directory\n$")
ftpls_test(usage.save_raw_is_input ARGS "--save-raw=examples/dos.txt|examples/dos.txt" EXIT 2
  STDOUT_REGEX "^$" STDERR_REGEX "^ftpls: --save-raw=examples/dos.txt is also an input\n")
ftpls_test(usage.save_raw_is_stdin ARGS "--save-raw=examples/dos.txt|-|ftp://127.0.0.1:1/"
  STDIN examples/dos.txt EXIT 2 STDOUT_REGEX "^$"
  STDERR_REGEX "^ftpls: --save-raw=examples/dos.txt is also an input\n")

# Usage errors: exit 2, the reason and a hint to --help.
function(ftpls_usage_test name args reason)
  ftpls_test(usage.${name} ARGS "${args}" EXIT 2
    STDERR_REGEX "^ftpls: ${reason}\nTry 'ftpls --help' for more information.\n$")
endfunction()
ftpls_usage_test(unknown_option "--frobnicate|examples/unix.txt" "unknown option '--frobnicate'")
ftpls_usage_test(unknown_short_option "-x" "unknown option '-x'")
ftpls_usage_test(unknown_short_option_combined "-lhx" "unknown option '-x'")
ftpls_usage_test(bad_sort_key "--sort=date" "invalid sort key 'date' \\(expected name, size or time\\)")
ftpls_usage_test(missing_argument "--today" "option '--today' needs an argument")
ftpls_usage_test(bad_date "--today=2023-02-29"
  "invalid date '2023-02-29' for --today \\(expected YYYY-MM-DD\\)")
ftpls_usage_test(flag_with_value "--count=3" "option '--count' takes no argument")
ftpls_usage_test(two_formats "--csv|--json" "--csv and --json exclude each other")
ftpls_usage_test(two_commands "--mlsd|--list" "--mlsd and --list exclude each other")
ftpls_usage_test(bad_seconds "--max-time=soon" "invalid number of seconds 'soon' for --max-time")
ftpls_usage_test(unknown_encoding "--encoding=NO-SUCH-CODEPAGE|examples/unix.txt"
  "unknown encoding 'NO-SUCH-CODEPAGE'")

# The man page and the bash completion know every option of --help and no
# other; the page renders without a warning.
find_program(FTPDIRLIST_GROFF groff)
if(FTPDIRLIST_GROFF)
  add_test(NAME ftpls.docs
    COMMAND bash ${ftpls_tool_dir}/docs_check.sh $<TARGET_FILE:ftpls> ${PROJECT_SOURCE_DIR}/tools/ftpls)
endif()

# --json output parses with a strict JSON parser for every example, and
# agrees with --csv byte for byte under the escape rule.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  foreach(listing examples/unix examples/unix-cp1251 examples/dos examples/vms
                  examples/mixed tests/tool/utf8-edges tests/tool/hostile)
    get_filename_component(label ${listing} NAME)
    add_test(NAME ftpls.json_valid.${label}
      COMMAND Python3::Interpreter ${ftpls_tool_dir}/check_json.py $<TARGET_FILE:ftpls>
        ${listing}.txt
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  endforeach()
endif()

# ftpls against real FTP servers, and their saved replies.
include(${CMAKE_CURRENT_SOURCE_DIR}/live/live.cmake)
