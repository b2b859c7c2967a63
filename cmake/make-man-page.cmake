# Writes the zelvane(1) man page from `zelvane --help` and the help of every command it lists.
# cmake -DZELVANE=path/to/zelvane -DOUTPUT=zelvane.1 -DVERSION=2.0 -P make-man-page.cmake

function(help_of out)
    execute_process(COMMAND ${ZELVANE} ${ARGN} --help OUTPUT_VARIABLE text RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "zelvane ${ARGN} --help failed (${rc})")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Help text as literal lines: backslashes doubled, and a line that would start with a roff
# request ('.' or ''') protected.
function(roff_literal out text)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

help_of(overview)
string(REGEX MATCHALL "\n  [a-z]+ " listed "${overview}")
roff_literal(overview_roff "${overview}")
set(page ".TH ZELVANE 1 \"\" \"Zelvane ${VERSION}\" \"User Commands\"
.SH NAME
zelvane \\- render the Zelvane fractal effect from a shell
.SH SYNOPSIS
.B zelvane
.I COMMAND
[\\fIOPTIONS\\fR]
.SH DESCRIPTION
.nf
${overview_roff}.fi
")
foreach(entry IN LISTS listed)
    string(STRIP "${entry}" command)
    help_of(text ${command})
    roff_literal(text_roff "${text}")
    string(APPEND page ".SH \"ZELVANE ${command}\"\n.nf\n${text_roff}.fi\n")
endforeach()
string(APPEND page ".SH ENVIRONMENT
.TP
.B ZELVANE_MODULE
the effect module to load when \\fB\\-\\-module\\fR is not given; otherwise the module beside
the command, or in \\fI../lib/zelvane\\fR from its directory.
.SH SEE ALSO
The documentation in \\fIshare/doc/zelvane\\fR of the installation prefix, and
\\fBffmpeg\\fR(1), \\fBmelt\\fR(1), \\fBgst\\-launch\\-1.0\\fR(1) for the frei0r plug-in.
")
file(WRITE ${OUTPUT} "${page}")
