# Run by `cmake --install` (and CPack): writes Palvo's desktop entry with the path of the
# installed program, which is known only now (--prefix, or the package's /usr).
# PALVO_DESKTOP_ENTRY_TEMPLATE names the template.
set(program "${CMAKE_INSTALL_PREFIX}/bin/Palvo")
# Quoted when it holds a reserved character, with the characters that stay special inside
# quotes escaped; a literal "%" doubled; then the string escape of backslashes.
if(program MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" program "${program}")
  set(program "\"${program}\"")
endif()
string(REPLACE "%" "%%" program "${program}")
string(REPLACE "\\" "\\\\" program "${program}")
set(PALVO_DESKTOP_EXEC "${program} %u")

set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/verinalt.Palvo.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${PALVO_DESKTOP_ENTRY_TEMPLATE}" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
