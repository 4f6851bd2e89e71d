# Writes a Qt resource list of every file of the built console (DIST) to QRC, under the
# prefix /console, so the shell carries the console inside its own binary.
if(NOT EXISTS "${DIST}/index.html")
  message(FATAL_ERROR "The console is not built (${DIST}/index.html is missing): run 'make build'.")
endif()
file(GLOB_RECURSE files RELATIVE "${DIST}" "${DIST}/*")
list(SORT files)
set(body "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/console\">\n")
foreach(f IN LISTS files)
  string(APPEND body "  <file alias=\"${f}\">${DIST}/${f}</file>\n")
endforeach()
string(APPEND body "</qresource>\n</RCC>\n")
file(WRITE "${QRC}.new" "${body}")
file(COPY_FILE "${QRC}.new" "${QRC}" ONLY_IF_DIFFERENT)
