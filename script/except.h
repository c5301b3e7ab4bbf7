// Exceptions: ":throw", ":try", ":catch", ":finally", ":endtry", errors
// and interrupts turned into exceptions, and the tests that stop a script.
#pragma once

#include "core.h"
#include "excmd.h"

// TRUE when the script must stop (an error inside ":try" or in an "abort"
// function).
int abort_is_forced(void);
// Reports (with 'verbose') that an action was made pending; value is the
// ":return" value or the exception.
void exc_report_pending(int kind, void *value);
