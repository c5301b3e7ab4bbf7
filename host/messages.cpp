// The host's clock, its message queue and its timers: posting, sending,
// waiting for and dispatching messages, and timers on the clock (real time
// in the terminal, the virtual clock headless).
#include "host/host_state.h"

#include <climits>

// ---------------------------------------------------------------------- clock

uint64_t host_now(void) { return host_be().clock(); }

// Keeps the low 32 bits of the clock, so the count wraps to 0 after about 49.7 days. Compare two
// counts by unsigned subtraction, not by size.
uint32_t host_tick_count(void) { return (uint32_t)host_now(); }

void host_sleep_ms(uint32_t ms) { host_be().sleep(ms); }

// ------------------------------------------------------------------ messages

void host_post(host_hwnd hwnd, unsigned msg, uintptr_t wparam, intptr_t lparam, int mods, int translated)
{
    host_msg m;
    m.hwnd = hwnd;
    m.message = msg;
    m.wparam = wparam;
    m.lparam = lparam;
    // Time, pointer and modifiers are taken at posting, so a handler that runs later sees the
    // state as it was then.
    m.time = (uint32_t)host_now();
    m.pt = host_s.pointer;
    m.mods = mods;
    m.translated = translated;
    host_s.queue.push_back(m);
}

int host_post_message(host_hwnd hwnd, unsigned msg, uintptr_t wparam, intptr_t lparam)
{
    // Window 0 is accepted and queued for no window in particular; any other handle must name an
    // existing window, or nothing is posted and the result is 0.
    if (hwnd && !host_win_get(hwnd)) return 0;
    host_post(hwnd, msg, wparam, lparam, host_s.cur_mods, -1);
    return 1;
}

host_lresult host_send_message(host_hwnd hwnd, unsigned msg, uintptr_t wparam, intptr_t lparam)
{
    host_win *w = host_win_get(hwnd);
    // Sending calls the window procedure directly and bypasses the queue, so it overtakes messages
    // already posted. A missing window or procedure gives 0, which a caller cannot tell from a
    // procedure's own 0.
    if (!w || !w->proc) return 0;
    return w->proc(hwnd, msg, wparam, lparam);
}

void host_post_quit_message(int code)
{
    // Only a flag is set: host_get_message reports the quit once the queue is empty, so messages
    // posted earlier are still handled. A second call before that replaces the code.
    host_s.quit_posted = true;
    host_s.quit_code = code;
}

// The window that keyboard input goes to.

int host_next_timer_due(uint64_t *due)
{
    // The first timer is taken without reading *due, so the caller need not set it. With no timers
    // *due stays untouched and the result is 0.
    bool any = false;
    for (auto &t : host_s.timers)
        if (!any || t.due < *due) { *due = t.due; any = true; }
    return any;
}

static bool timer_msg_pending(host_hwnd hwnd, unsigned id)
{
    for (auto &m : host_s.queue)
        if (m.message == HOST_WM_TIMER && m.hwnd == hwnd && m.wparam == id) return true;
    return false;
}

// Posts WM_TIMER for every timer due at time t (one message per timer at most).
void host_fire_due_timers_until(uint64_t t)
{
    for (size_t i = 0; i < host_s.timers.size(); i++) {
        host_timer &tm = host_s.timers[i];
        // A timer due exactly at t fires.
        if (tm.due > t) continue;
        if (!timer_msg_pending(tm.hwnd, tm.id))
            host_post(tm.hwnd, HOST_WM_TIMER, tm.id, (intptr_t)tm.proc, host_s.cur_mods, -1);
        // The step is added to the old due time rather than to t, so small delays do not add up.
        // An interval of 0 counts as 1 ms, so that the due time moves on.
        tm.due += tm.ms ? tm.ms : 1;
        // Missed periods are dropped, not made up for: with due 100, ms 30 and t 250 the step
        // gives 130, still past, so the timer is next due at 280.
        if (tm.due <= t) tm.due = t + (tm.ms ? tm.ms : 1);
    }
}

static bool take_queued(host_msg *msg, host_hwnd hwnd, unsigned first, unsigned last, int remove)
{
    for (auto it = host_s.queue.begin(); it != host_s.queue.end(); ++it) {
        if (hwnd && it->hwnd != hwnd) continue;
        // first and last both 0 mean no filter; otherwise both ends of the range are included.
        if ((first || last) && (it->message < first || it->message > last)) continue;
        *msg = *it;
        if (msg->message == HOST_WM_SIZE && msg->wparam == HOST_SIZE_RESTORED) {
            // a size told late is the size the window has now: it may have
            // been moved since the message was posted
            host_win *w = host_win_get(msg->hwnd);
            if (w != nullptr) {
                host_rect cr = host_win_screen_client(w);
                msg->lparam = host_make_lparam(cr.right - cr.left, cr.bottom - cr.top);
            }
        }
        // Only removal makes the message's modifiers current; messages posted while it is handled,
        // and paint messages, then carry them. A mere look changes neither the queue nor the
        // modifiers.
        if (remove) {
            host_s.queue.erase(it);
            host_s.cur_mods = msg->mods;
        }
        return true;
    }
    return false;
}

static bool take_paint(host_msg *msg, host_hwnd hwnd, unsigned first, unsigned last)
{
    // Paint messages are made here on demand from the invalid window and do not sit in the queue,
    // so the filter has to be applied by hand.
    if ((first || last) && (HOST_WM_PAINT < first || HOST_WM_PAINT > last)) return false;
    host_hwnd w = host_invalid_window();
    if (!w || (hwnd && w != hwnd)) return false;
    *msg = host_msg{w, HOST_WM_PAINT, 0, 0, (uint32_t)host_now(), host_s.pointer, host_s.cur_mods, -1};
    return true;
}

// Reads what the terminal has for us and posts due timers, without waiting.
static void gather_input(void)
{
    // Polling comes first, so input queued by it stands ahead of the timer messages posted in the
    // same pass.
    host_be().poll();
    host_fire_due_timers_until(host_now());
}

int host_get_message(host_msg *msg)
{
    for (;;) {
        // Queued messages go before a posted quit, and the quit before painting. A HOST_WM_QUIT
        // found in the queue itself also returns 0.
        if (take_queued(msg, 0, 0, 0, 1)) return msg->message != HOST_WM_QUIT;
        if (host_s.quit_posted) {
            // Cleared so that the quit is reported once; a later call waits for messages again.
            host_s.quit_posted = false;
            *msg = host_msg{0, HOST_WM_QUIT, (uintptr_t)host_s.quit_code, 0, (uint32_t)host_now(),
                            host_s.pointer, 0, -1};
            return 0;
        }
        gather_input();
        // a deadly signal ends the session, whatever else waits
        if (host_end_session_on_signal() || !host_s.queue.empty()) continue;
        if (take_paint(msg, 0, 0, 0)) return 1;
        // nothing to do: show what was drawn and wait until the next timer
        host_be().flush();
        uint64_t due = 0;
        int timeout = -1;
        if (host_next_timer_due(&due)) {
            uint64_t now = host_now();
            // An overdue timer gives a timeout of 0, and a far one is cut to INT_MAX. Waking early
            // is harmless, since the loop works out the wait afresh; -1 is left for the case
            // without timers.
            timeout = due > now ? host_clamp((long long)(due - now), 0, INT_MAX) : 0;
        }
        host_be().wait(timeout);
    }
}

int host_peek_message(host_msg *msg, host_hwnd hwnd, unsigned first, unsigned last, int remove)
{
    if (take_queued(msg, hwnd, first, last, remove)) return 1;
    gather_input();
    if (take_queued(msg, hwnd, first, last, remove)) return 1;
    // Painting has the lowest rank: even a queued message that the filter passed over holds it
    // back.
    if (host_s.queue.empty() && take_paint(msg, hwnd, first, last)) return 1;
    return 0;
}

int host_translate_message(const host_msg *msg)
{
    // translated below 0 marks a key that gives no character; messages from host_post_message
    // carry -1 as well.
    if ((msg->message != HOST_WM_KEYDOWN && msg->message != HOST_WM_SYSKEYDOWN) || msg->translated < 0)
        return 0;
    unsigned cm = (msg->mods & 4) ? HOST_WM_SYSCHAR : HOST_WM_CHAR;
    host_msg m = *msg;
    m.message = cm;
    m.wparam = (uintptr_t)(msg->translated & 255);
    m.translated = -1;
    // Put at the front so that the character is read before any key already waiting. For example,
    // a key down with translated 65 is followed at once by a character message with wparam 65.
    host_s.queue.push_front(m);
    return 1;
}

host_lresult host_dispatch_message(const host_msg *msg)
{
    // A timer with a procedure carries it in lparam; it is called directly, and the window
    // procedure does not see the message.
    if (msg->message == HOST_WM_TIMER && msg->lparam) {
        host_timerproc p = (host_timerproc)msg->lparam;
        p(msg->hwnd, HOST_WM_TIMER, (unsigned)msg->wparam, msg->time);
        return 0;
    }
    if (msg->message == HOST_WM_PAINT) {
        host_win *w = host_win_get(msg->hwnd);
        if (!w) return 0;
        host_lresult r = host_send_message(msg->hwnd, msg->message, msg->wparam, msg->lparam);
        // The handler may have destroyed the window, so the earlier pointer cannot be used; the
        // handle is looked up again.
        w = host_win_get(msg->hwnd);
        if (w) host_win_validate(w);   // a window that does not paint is valid anyway
        return r;
    }
    return host_send_message(msg->hwnd, msg->message, msg->wparam, msg->lparam);
}


// -------------------------------------------------------------------- timers

unsigned host_set_timer(host_hwnd hwnd, unsigned id, unsigned ms, host_timerproc proc)
{
    if (hwnd && !host_win_get(hwnd)) return 0;
    // Without a window, or with id 0, the id passed is replaced by a new one, so the caller must
    // keep the result in order to kill the timer.
    if (hwnd == 0 || id == 0) id = host_s.next_timer++;
    for (auto &t : host_s.timers)
        if (t.hwnd == hwnd && t.id == id) {
            // Setting an existing timer again restarts its period in place, so a window and id
            // pair stands in the list at most once.
            t.ms = ms;
            t.proc = proc;
            t.due = host_now() + ms;
            return id;
        }
    host_s.timers.push_back(host_timer{hwnd, id, ms, proc, host_now() + ms});
    return id;
}

int host_kill_timer(host_hwnd hwnd, unsigned id)
{
    int found = 0;
    for (size_t i = 0; i < host_s.timers.size(); i++)
        if (host_s.timers[i].hwnd == hwnd && host_s.timers[i].id == id) {
            host_s.timers.erase(host_s.timers.begin() + i);
            found = 1;
            break;
        }
    // Messages the timer has already posted are dropped too, so it cannot fire after being killed.
    // This is done even when no timer was found, and does not affect the result.
    for (auto it = host_s.queue.begin(); it != host_s.queue.end();)
        if (it->message == HOST_WM_TIMER && it->hwnd == hwnd && it->wparam == id) it = host_s.queue.erase(it);
        else ++it;
    return found;
}

