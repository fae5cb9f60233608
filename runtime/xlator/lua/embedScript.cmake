# cmake -DINPUT=<script> -DOUTPUT=<file.cpp> -DSYMBOL=<name> -DFILE_NAME=<name> -P embedScript.cmake
#
# Writes a unit defining `const tEmbeddedScript <SYMBOL>` whose bytes are the
# script's, exactly, with no terminator added.

file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR length "${digits} / 2")
if(length EQUAL 0)
  message(FATAL_ERROR "${INPUT} is empty")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp
"// Generated from ${FILE_NAME}; do not edit.
#include \"qxxlatorlua/embeddedScript.h\"

namespace {
const unsigned char kBytes[${length}] = {
${bytes}
};
}  // namespace

extern const tEmbeddedScript ${SYMBOL} = {\"${FILE_NAME}\", kBytes, ${length}};
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
