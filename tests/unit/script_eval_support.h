// Evaluating one expression in a unit test: the string() form of its value
// or the number of the error it gave, the first message and the text left.
#pragma once

#include <string>
#include <vector>

#include "core/memory.h"
#include "core_test_support.h"
#include "script/eval.h"
#include "script/value.h"

struct Outcome {
    std::string value;     // the string() form, or the first error's number
    std::string message;   // the first message given, "" when none
    std::string rest;      // the text after the "|" that ends the expression
};

// Evaluates text as one expression, as a command argument would be.
inline Outcome evaluate(const std::string &text)
{
    core_test_reset();
    std::vector<char_u> buf(text.begin(), text.end());
    buf.push_back(0);
    tv_rec tv = {};
    char_u *next = nullptr;
    Outcome out;
    int ok = expr_eval_full(buf.data(), &tv, &next, 1);
    if (msg_state.msg_history_first != nullptr)
        out.message = reinterpret_cast<char *>(msg_state.msg_history_first->text);
    if (next != nullptr)
        out.rest = reinterpret_cast<char *>(next);
    if (ok) {
        char_u numbuf[NUMBUFLEN];
        char_u *tofree = nullptr;
        char_u *s = tv2string(&tv, ++value_state.gc_copy_id, numbuf, &tofree);
        out.value = s != nullptr ? reinterpret_cast<char *>(s) : "<null>";
        mem_free(tofree);
        clear_tv(&tv);
    } else {
        out.value = out.message.substr(0, out.message.find(':'));
    }
    return out;
}
