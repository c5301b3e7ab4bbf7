// Fold arrays written as text for the fold tests.
#pragma once

#include <string>

#include "display/fold.h"

// "3-10(5-6),12-13" with absolute lines; with states, "c" after a closed
// fold and "o" after an open one.
inline std::string fold_shape(const fold_array_rec *fa, linenr_t base, bool states = false)
{
    std::string out;
    for (int32_t i = 0; i < fa->count; i++) {
        const fold_rec *fp = &fa->items[i];
        linenr_t first = base + fp->top;
        if (i > 0)
            out += ",";
        out += std::to_string(first) + "-" + std::to_string(first + fp->length - 1);
        if (states && fp->state != FOLD_BY_LEVEL)
            out += fp->state == FOLD_CLOSED ? "c" : "o";
        if (fp->nested.count > 0)
            out += "(" + fold_shape(&fp->nested, first, states) + ")";
    }
    return out;
}
