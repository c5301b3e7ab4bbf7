// Choosing the back end and the calls that go straight to it: starting,
// leaving, and lending the terminal to a shell command.
#include "host/host_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

void host_reset(void)
{
    const host_backend_rec *backend = host_s.backend;
    bool batch = host_s.batch;
    host_s = host_state_rec{};
    host_s.backend = backend;
    host_s.batch = batch;
    host_grid_resize(host_s.cols, host_s.rows);
    host_script_set_text("");
}

int host_title_shown(void)
{
    if (host_s.backend) return host_s.backend == &host_terminal_backend;
    const char *b = getenv("JUB_BACKEND");
    if (b && *b) return strcmp(b, "terminal") == 0;
    return isatty(0) && isatty(1);
}

static int start_failed;

int host_start_failed(void) { return start_failed; }

int host_init(void)
{
    if (host_s.backend) return 1;
    const char *b = getenv("JUB_BACKEND");
    const host_backend_rec *want;
    if (b && strcmp(b, "headless") == 0) want = &host_headless_backend;
    else if (b && strcmp(b, "terminal") == 0) want = &host_terminal_backend;
    else if (b && *b) {
        fprintf(stderr, "jub: unknown JUB_BACKEND \"%s\" (headless or terminal)\n", b);
        start_failed = 1;
        return 0;
    } else if (isatty(0) && isatty(1)) {
        want = &host_terminal_backend;
    } else if (host_s.batch || getenv("JUB_SCRIPT") != nullptr) {
        // batch work, or keys from a script: no screen is wanted
        want = &host_headless_backend;
    } else {
        // a person started the editor with a stream redirected: the
        // terminal back end works on the controlling terminal
        want = &host_terminal_backend;
    }
    host_s.backend = want;
    if (want == &host_terminal_backend) {
        if (!host_term_start()) {
            host_s.backend = nullptr;
            start_failed = 1;
            return 0;
        }
    } else {
        host_script_load();
    }
    int c = host_s.cols, r = host_s.rows;
    want->size(&c, &r);
    host_grid_resize(c, r);
    return 1;
}

void host_set_batch(int batch) { host_s.batch = batch != 0; }

const char *host_terminal_note(void) { return host_s.terminal_note; }

void host_shutdown(void) { host_be().stop(); }

void host_console_release(int new_row) { host_be().release(new_row); }

void host_console_reclaim(void) { host_be().reclaim(); }

int host_console_wait_return(const char *prompt) { return host_be().wait_return(prompt); }
