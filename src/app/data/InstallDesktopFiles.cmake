# Runs at install time, so that the files name the binary where `cmake --install --prefix` puts it:
# the desktop file (Open With), the session bus's activation file and the icon. Needs
# OSTREL_DATA_DIR, the folder of this script's templates.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(binary "${CMAKE_INSTALL_PREFIX}/bin/ostrel")

# Both Exec lines are split like a shell's command line, so the path goes in double quotes with the
# characters that stay special there escaped: a prefix with a space or a $ still names the program.
# Both files unescape backslashes once before that; desktop files also take % for a field code.
string(REPLACE "\\" "\\\\" quoted "${binary}")
foreach(special "\"" "$" "`")
  string(REPLACE "${special}" "\\${special}" quoted "${quoted}")
endforeach()
string(REPLACE "\\" "\\\\" OSTREL_EXEC_COMMAND "\"${quoted}\"")
string(REPLACE "%" "%%" OSTREL_DESKTOP_EXEC_COMMAND "${OSTREL_EXEC_COMMAND}")
string(REPLACE "\\" "\\\\" OSTREL_DESKTOP_BINARY "${binary}")

file(STRINGS "${OSTREL_DATA_DIR}/convertible-mime-types.txt" lines)
set(OSTREL_CONVERTIBLE_MIME_TYPES "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^#" AND NOT line STREQUAL "")
    string(APPEND OSTREL_CONVERTIBLE_MIME_TYPES "${line}|")
  endif()
endforeach()
string(REPLACE "|" ";" OSTREL_CONVERTIBLE_MIME_TYPES "${OSTREL_CONVERTIBLE_MIME_TYPES}")

foreach(pair
    "org.ostrel.Ostrel.desktop.in|share/applications/org.ostrel.Ostrel.desktop"
    "org.ostrel.Ostrel.service.in|share/dbus-1/services/org.ostrel.Ostrel.service")
  string(REPLACE "|" ";" parts "${pair}")
  list(GET parts 0 template)
  list(GET parts 1 target)
  message(STATUS "Installing: ${root}/${target}")
  configure_file("${OSTREL_DATA_DIR}/${template}" "${root}/${target}" @ONLY)
endforeach()

file(INSTALL "${OSTREL_DATA_DIR}/org.ostrel.Ostrel.svg" DESTINATION "${root}/share/icons/hicolor/scalable/apps")
