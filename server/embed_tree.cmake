# Generates the embedded file tree from a folder: an assembler file that pulls in every
# file with .incbin (fast to compile even for megabytes) and a C++ table of names.
# Usage: cmake -DROOT=<folder> -DPREFIX=<top folder name> -DOUT=<file stem>
#              [-DPLACEHOLDER=<folder>] -P embed_tree.cmake
if(DEFINED PLACEHOLDER AND NOT EXISTS "${ROOT}/index.html")
  file(WRITE "${PLACEHOLDER}/index.html.tmp"
    "<!doctype html>\n<html lang=\"ar\" dir=\"rtl\">\n<head><meta charset=\"utf-8\" /><title>Zelvora</title></head>\n"
    "<body><h1>Zelvora</h1><p>لم تُبنَ واجهة التطبيق بعد.</p></body>\n</html>\n")
  file(COPY_FILE "${PLACEHOLDER}/index.html.tmp" "${PLACEHOLDER}/index.html" ONLY_IF_DIFFERENT)
  file(REMOVE "${PLACEHOLDER}/index.html.tmp")
  set(ROOT "${PLACEHOLDER}")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${ROOT}" "${ROOT}/*")
list(SORT files)

set(asm "// Generated from ${ROOT}; do not edit.\n")
string(APPEND asm "#if defined(_WIN32)\n  .section .rdata,\"dr\"\n#else\n  .section .rodata\n#endif\n")
set(decls "")
set(rows "")
set(stamp "")
set(index 0)
foreach(rel IN LISTS files)
  set(path "${ROOT}/${rel}")
  file(SIZE "${path}" size)
  file(TIMESTAMP "${path}" mtime "%s" UTC)
  string(APPEND stamp "${rel} ${size} ${mtime}\n")
  string(APPEND asm "  .balign 16\n  .globl zv_blob_${index}\nzv_blob_${index}:\n  .incbin \"${path}\"\n")
  string(APPEND asm "  .globl zv_blob_${index}_end\nzv_blob_${index}_end:\n  .byte 0\n")
  string(APPEND decls "extern const char zv_blob_${index}[];\nextern const char zv_blob_${index}_end[];\n")
  string(REPLACE "\\" "\\\\" name "${PREFIX}/${rel}")
  string(REPLACE "\"" "\\\"" name "${name}")
  string(APPEND rows "    {\"${name}\", zv_blob_${index}, zv_blob_${index}_end},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND asm "#if defined(__ELF__)\n  .section .note.GNU-stack,\"\",%progbits\n#endif\n")

# The stamp makes the assembler file change whenever any embedded file changes.
string(SHA256 digest "${stamp}")
string(APPEND asm "// content ${digest}\n")

set(cpp "// Generated from ${ROOT}; do not edit.\n#include \"server/embedded_tree.h\"\n\n")
string(APPEND cpp "extern \"C\" {\n${decls}}\n\nnamespace zelvora::server {\n\n")
string(APPEND cpp "std::span<const EmbeddedBlob> embeddedBlobs() {\n")
if(index EQUAL 0)
  string(APPEND cpp "  return {};\n}\n\n}  // namespace zelvora::server\n")
else()
  string(APPEND cpp "  static const EmbeddedBlob blobs[] = {\n${rows}  };\n  return blobs;\n}\n\n}  // namespace zelvora::server\n")
endif()

foreach(kind IN ITEMS S cpp)
  if(kind STREQUAL "S")
    set(text "${asm}")
  else()
    set(text "${cpp}")
  endif()
  file(WRITE "${OUT}.${kind}.tmp" "${text}")
  file(COPY_FILE "${OUT}.${kind}.tmp" "${OUT}.${kind}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUT}.${kind}.tmp")
endforeach()
