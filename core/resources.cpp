#include "core/resources.h"

// The assembler takes the files in as they are: nothing to compile and nothing to relocate, so the data
// stays in read-only pages that all processes share.
// clang-format off
#define PQ_EMBED(symbol, file)                    \
    asm(".pushsection .rodata\n"                  \
        ".balign 64\n"                            \
        ".globl " #symbol "\n"                    \
        ".hidden " #symbol "\n"                   \
        ".type " #symbol ", %object\n"            \
        #symbol ":\n"                             \
        ".incbin \"" PQ_GENERATED_DIR file "\"\n" \
        ".size " #symbol ", . - " #symbol "\n"    \
        ".popsection")
// clang-format on

PQ_EMBED(pq_base_image, "/core/base_image.bin");
PQ_EMBED(pq_value_tables, "/values/value_tables.bin");
