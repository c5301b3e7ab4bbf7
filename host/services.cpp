// Host services besides windows and drawing: menus, clipboard, dialogs,
// dropped files, processes and facts about the running program.
#include "host/host_state.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// --------------------------------------------------------------------- menus

host_hmenu host_create_menu(void)
{
    host_hmenu m = host_s.next_menu++;
    host_s.menus[m].bar = true;
    return m;
}

host_hmenu host_create_popup_menu(void)
{
    host_hmenu m = host_s.next_menu++;
    host_s.menus[m].bar = false;
    return m;
}

void host_destroy_menu(host_hmenu menu)
{
    auto it = host_s.menus.find(menu);
    if (it == host_s.menus.end()) return;
    std::vector<host_hmenu> subs;
    for (auto &i : it->second.items)
        if (i.flags & HOST_MF_POPUP) subs.push_back((host_hmenu)i.id);
    host_s.menus.erase(it);
    for (host_hmenu s : subs) host_destroy_menu(s);
    for (auto &kv : host_s.wins)
        if (kv.second.menu == menu) kv.second.menu = 0;
}

// Index of an item by position or by command (searching sub-menus for a
// command): the menu holding it and its index; false when absent.
static bool find_item(host_hmenu menu, int where, unsigned flags, host_hmenu *in, size_t *idx)
{
    auto it = host_s.menus.find(menu);
    if (it == host_s.menus.end()) return false;
    auto &items = it->second.items;
    if (flags & HOST_MF_BYPOSITION) {
        if (where < 0 || (size_t)where >= items.size()) return false;
        *in = menu;
        *idx = (size_t)where;
        return true;
    }
    for (size_t i = 0; i < items.size(); i++) {
        if (!(items[i].flags & HOST_MF_POPUP) && items[i].id == (uintptr_t)where) {
            *in = menu;
            *idx = i;
            return true;
        }
        if ((items[i].flags & HOST_MF_POPUP) && find_item((host_hmenu)items[i].id, where, flags, in, idx))
            return true;
    }
    return false;
}

int host_insert_menu(host_hmenu menu, int where, unsigned flags, uintptr_t id, const char *text)
{
    auto it = host_s.menus.find(menu);
    if (it == host_s.menus.end()) return 0;
    host_menu_item item;
    item.flags = flags & ~HOST_MF_BYPOSITION;
    item.id = id;
    item.text = text ? text : "";
    auto &items = it->second.items;
    size_t pos = items.size();
    if (where >= 0) {
        host_hmenu in;
        size_t idx;
        if (find_item(menu, where, flags, &in, &idx) && in == menu) pos = idx;
        else if ((flags & HOST_MF_BYPOSITION) && (size_t)where <= items.size()) pos = (size_t)where;
    }
    items.insert(items.begin() + pos, item);
    if (it->second.bar) host_draw_chrome();
    return 1;
}

int host_append_menu(host_hmenu menu, unsigned flags, uintptr_t id, const char *text)
{
    return host_insert_menu(menu, -1, flags, id, text);
}

int host_delete_menu(host_hmenu menu, int where, unsigned flags)
{
    host_hmenu in;
    size_t idx;
    if (!find_item(menu, where, flags, &in, &idx)) return 0;
    auto &items = host_s.menus[in].items;
    host_menu_item item = items[idx];
    items.erase(items.begin() + idx);
    if (item.flags & HOST_MF_POPUP) host_destroy_menu((host_hmenu)item.id);
    if (host_s.menus.count(in) && host_s.menus[in].bar) host_draw_chrome();
    return 1;
}

int host_enable_menu_item(host_hmenu menu, int where, unsigned flags)
{
    host_hmenu in;
    size_t idx;
    if (!find_item(menu, where, flags, &in, &idx)) return -1;
    auto &item = host_s.menus[in].items[idx];
    int old = (int)(item.flags & (HOST_MF_GRAYED | HOST_MF_DISABLED));
    item.flags = (item.flags & ~(HOST_MF_GRAYED | HOST_MF_DISABLED)) | (flags & (HOST_MF_GRAYED | HOST_MF_DISABLED));
    // the menu bar shows it when it is drawn again (host_draw_menu_bar),
    // once after a pass over many items
    return old;
}

host_hmenu host_get_sub_menu(host_hmenu menu, int pos)
{
    auto it = host_s.menus.find(menu);
    if (it == host_s.menus.end() || pos < 0 || (size_t)pos >= it->second.items.size()) return 0;
    const host_menu_item &item = it->second.items[(size_t)pos];
    return (item.flags & HOST_MF_POPUP) ? (host_hmenu)item.id : 0;
}

int host_menu_item_count(host_hmenu menu)
{
    auto it = host_s.menus.find(menu);
    return it == host_s.menus.end() ? -1 : (int)it->second.items.size();
}

void host_set_menu(host_hwnd hwnd, host_hmenu menu)
{
    host_win *w = host_win_get(hwnd);
    if (!w) return;
    w->menu = menu;
    host_draw_chrome();
}

host_hmenu host_get_menu(host_hwnd hwnd)
{
    host_win *w = host_win_get(hwnd);
    return w ? w->menu : 0;
}

void host_draw_menu_bar(host_hwnd) { host_draw_chrome(); }

int host_track_popup_menu(host_hmenu menu, int x, int y, host_hwnd owner)
{
    if (!host_s.menus.count(menu)) return 0;
    return host_be().popup_menu(menu, x, y, owner);
}

// The cells an item's text takes on the menu bar: host_menu_text's length,
// counted without making the text.
static int menu_text_width(const std::string &t)
{
    int n = 0;
    for (size_t i = 0; i < t.size() && t[i] != '\t'; i++) {
        if (t[i] != '&') n++;
        else if (i + 1 < t.size() && t[i + 1] == '&') {
            n++;
            i++;
        }
    }
    return n;
}

int host_menu_bar_place(const host_menu_rec &menu, int cols, host_menu_slot *slots)
{
    int row = 0, col = 0;
    for (size_t i = 0; i < menu.items.size(); i++) {
        int w = menu_text_width(menu.items[i].text) + 2;
        if (col > 0 && col + w > cols) {
            row++;
            col = 0;
        }
        if (slots) slots[i] = {row, col, w};
        col += w;
    }
    return menu.items.empty() ? 0 : row + 1;
}

std::vector<host_menu_slot> host_menu_bar_layout(const host_menu_rec &menu, int cols)
{
    std::vector<host_menu_slot> slots(menu.items.size());
    host_menu_bar_place(menu, cols, slots.data());
    return slots;
}

// The menu bar of a top-level window and its items' places;
// null when it has none.
static const host_menu_rec *menu_bar_of(host_win *w, std::vector<host_menu_slot> *slots)
{
    if (!w || !w->menu) return nullptr;
    auto it = host_s.menus.find(w->menu);
    if (it == host_s.menus.end()) return nullptr;
    *slots = host_menu_bar_layout(it->second, w->w / HOST_CELL_W);
    return &it->second;
}

// The main window of a window's top-level window, with its menu bar and
// its items' places; null when it has none.
static const host_menu_rec *top_menu_bar(host_hwnd hwnd, host_win **top, std::vector<host_menu_slot> *slots)
{
    host_win *w = host_win_get(hwnd);
    while (w && w->parent) w = host_win_get(w->parent);
    *top = w;
    return menu_bar_of(w, slots);
}

// Index of the bar's menu whose mnemonic is the key (0: the first menu),
// -1 when there is none.
static int bar_menu_of_key(const host_menu_rec *bar, int key)
{
    for (size_t i = 0; i < bar->items.size(); i++) {
        const host_menu_item &item = bar->items[i];
        if (!(item.flags & HOST_MF_POPUP)) continue;
        if (key == 0) return (int)i;
        int at = host_menu_mnemonic_at(item.text);
        if (at >= 0 && tolower((unsigned char)host_menu_text(item.text)[(size_t)at]) == tolower(key)) return (int)i;
    }
    return -1;
}

// Opens the menu of the bar's item at index under its title; while the
// keys ask for the menu beside it (Right or Left), that one opens in turn.
static void run_bar_menu(host_win *top, int index, host_hwnd owner)
{
    for (;;) {
        std::vector<host_menu_slot> slots;
        const host_menu_rec *bar = menu_bar_of(top, &slots);
        if (!bar || index < 0 || (size_t)index >= bar->items.size()) return;
        const host_menu_item &item = bar->items[(size_t)index];
        const host_menu_slot &at = slots[(size_t)index];
        host_s.bar_menu_open = true;
        host_s.bar_title_col = at.col;
        host_s.bar_title_row = at.row;
        host_s.bar_title_width = at.width;
        host_s.bar_step = 0;
        host_track_popup_menu((host_hmenu)item.id, at.col * HOST_CELL_W, (at.row + 1) * HOST_MENU_H, owner);
        host_s.bar_menu_open = false;
        int step = host_s.bar_step;
        host_s.bar_step = 0;
        bar = menu_bar_of(top, &slots);
        if (step == 0 || !bar || (size_t)index >= bar->items.size()) return;
        // the next menu that way round the bar (items without a menu are
        // passed over)
        int n = (int)bar->items.size(), next = index;
        do next = (next + step + n) % n;
        while (next != index && !(bar->items[(size_t)next].flags & HOST_MF_POPUP));
        if (next == index) return;
        index = next;
    }
}

int host_menu_bar_has_mnemonic(int key)
{
    host_win *top;
    std::vector<host_menu_slot> slots;
    const host_menu_rec *bar = top_menu_bar(host_s.main_window, &top, &slots);
    return bar && key != 0 && bar_menu_of_key(bar, key) >= 0;
}

// Opens the menu of the menu bar whose mnemonic is the key (0: the first);
// 1 when one was opened.
int host_open_menu_bar(host_hwnd hwnd, int key)
{
    host_win *top;
    std::vector<host_menu_slot> slots;
    const host_menu_rec *bar = top_menu_bar(hwnd, &top, &slots);
    int index = bar ? bar_menu_of_key(bar, key) : -1;
    if (index < 0) return 0;
    run_bar_menu(top, index, top->id);
    return 1;
}

// A click on the menu bar's rows: the menu is opened when the main window
// handles the message posted for it (not inside the reading of the input
// that brought the click); 1 when the click was on the menu bar.
int host_menu_bar_click(host_point pt)
{
    host_win *m = host_win_get(host_s.main_window);
    if (!m || !m->menu || pt.y < 0 || pt.y >= host_win_screen_client(m).top) return 0;
    host_post_message(m->id, HOST_WM_SYSCOMMAND, HOST_SC_MOUSEMENU, host_make_lparam(pt.x, pt.y));
    return 1;
}

// Opens the menu of the menu bar at pixel (x, y) (or chooses an item there
// that has no menu); 1 when there was an item.
int host_menu_bar_open_at(int x, int y)
{
    host_win *m = host_win_get(host_s.main_window);
    std::vector<host_menu_slot> slots;
    const host_menu_rec *bar = menu_bar_of(m, &slots);
    if (!bar) return 0;
    int at = x / HOST_CELL_W, row = y / HOST_MENU_H;
    for (size_t i = 0; i < bar->items.size(); i++) {
        const host_menu_item &item = bar->items[i];
        const host_menu_slot &s = slots[i];
        if (s.row != row || at < s.col || at >= s.col + s.width) continue;
        if (item.flags & HOST_MF_POPUP) run_bar_menu(m, (int)i, m->id);
        else if (!(item.flags & (HOST_MF_GRAYED | HOST_MF_DISABLED)))
            host_post_message(m->id, HOST_WM_COMMAND, item.id, 0);
        return 1;
    }
    return 0;
}

// ----------------------------------------------------------------- clipboard

unsigned host_register_clipboard_format(const char *name)
{
    if (!name || !*name) return 0;
    auto it = host_s.clip_formats.find(name);
    if (it != host_s.clip_formats.end()) return it->second;
    unsigned id = 0xC000 + (unsigned)host_s.clip_formats.size();
    host_s.clip_formats[name] = id;
    return id;
}

int host_open_clipboard(host_hwnd)
{
    if (host_s.clip_open) return 0;
    host_s.clip_open = true;
    return 1;
}

int host_close_clipboard(void)
{
    if (!host_s.clip_open) return 0;
    host_s.clip_open = false;
    return 1;
}

int host_empty_clipboard(void)
{
    if (!host_s.clip_open) return 0;
    host_s.clip.clear();
    return 1;
}

int host_set_clipboard_data(unsigned format, const void *data, size_t len)
{
    if (!host_s.clip_open || !data) return 0;
    host_s.clip[format] = std::string((const char *)data, len);
    if (format == HOST_CF_TEXT) host_be().clipboard_text((const char *)data, len);
    return 1;
}

const void *host_get_clipboard_data(unsigned format, size_t *len)
{
    if (!host_s.clip_open) return nullptr;
    auto it = host_s.clip.find(format);
    if (it == host_s.clip.end()) return nullptr;
    if (len) *len = it->second.size();
    return it->second.data();
}

int host_clipboard_format_available(unsigned format) { return host_s.clip.count(format) ? 1 : 0; }

// ------------------------------------------------------------------- dialogs

static int default_button(const host_dialog *dlg)
{
    for (int i = 0; i < dlg->item_count; i++)
        if (dlg->items[i].kind == HOST_DLG_BUTTON && dlg->items[i].is_default) return dlg->items[i].id;
    return -2;
}

int host_dialog_run(host_hwnd, const host_dialog *dlg)
{
    host_init();   // a dialog may come up before the windows are opened
    for (int i = 0; i < dlg->item_count; i++)
        if (dlg->items[i].kind == HOST_DLG_EDIT && dlg->edit_result && dlg->edit_size) {
            strncpy(dlg->edit_result, dlg->items[i].text ? dlg->items[i].text : "", dlg->edit_size - 1);
            dlg->edit_result[dlg->edit_size - 1] = 0;
        }
    return host_be().dialog(dlg, default_button(dlg));
}

int host_dialog_rows(const host_dialog *dlg)
{
    host_init();
    return host_be().dialog_rows(dlg);
}

int host_file_dialog(host_hwnd, int, const char *title, const char *initial_dir, const char *, char *buf,
                     size_t size)
{
    if (!buf || size == 0) return 0;
    host_init();
    // Names count from the current directory, which the dialog shows; a
    // starting directory elsewhere goes in front of the name in the box.
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
    std::string start = buf;
    if (initial_dir && *initial_dir && strcmp(initial_dir, cwd) != 0 && start[0] != '/') {
        std::string dir = initial_dir;
        if (dir.back() != '/') dir += '/';
        start = dir + start;
    }
    if (start.size() >= size) start = buf;
    memcpy(buf, start.c_str(), start.size() + 1);
    std::string message = std::string("Directory: ") + cwd;
    return host_be().ask_text(title ? title : "File name", message.c_str(), buf, size);
}

void host_message_box(host_hwnd owner, const char *text, const char *title)
{
    host_dialog_item items[2] = {{HOST_DLG_STATIC, 1, 0, text}, {HOST_DLG_BUTTON, 2, 1, "OK"}};
    host_dialog d{title, 2, items, nullptr, 0};
    host_dialog_run(owner, &d);
}

// ------------------------------------------------------------ drag and drop

void host_drag_accept_files(host_hwnd hwnd, int accept)
{
    host_win *w = host_win_get(hwnd);
    if (w) w->accept_drop = accept != 0;
}

int host_drag_query_file(uintptr_t drop, int index, char *buf, size_t size)
{
    auto it = host_s.drops.find(drop);
    if (it == host_s.drops.end()) return 0;
    auto &names = it->second.second;
    if (index < 0) return (int)names.size();
    if ((size_t)index >= names.size()) return 0;
    const std::string &n = names[(size_t)index];
    if (buf && size) {
        size_t k = n.size() < size - 1 ? n.size() : size - 1;
        memcpy(buf, n.data(), k);
        buf[k] = 0;
    }
    return (int)n.size();
}

host_point host_drag_query_point(uintptr_t drop)
{
    auto it = host_s.drops.find(drop);
    return it == host_s.drops.end() ? host_point{0, 0} : it->second.first;
}

void host_drag_finish(uintptr_t drop) { host_s.drops.erase(drop); }

void host_drop_files(host_hwnd hwnd, int x, int y, int count, const char *const *names)
{
    // The drop goes to the nearest window, from the one given upwards, that accepts files.
    host_win *w = host_win_get(hwnd);
    while (w && !w->accept_drop) w = w->parent ? host_win_get(w->parent) : nullptr;
    if (!w) return;
    uintptr_t h = host_s.next_drop++;
    std::vector<std::string> v;
    for (int i = 0; i < count; i++) v.push_back(names[i]);
    host_s.drops[h] = {host_point{x, y}, v};
    host_post_message(w->id, HOST_WM_DROPFILES, h, 0);
}

// ----------------------------------------------------------------- processes

long host_process_start(const char *const *argv)
{
    if (!argv || !argv[0]) return -1;
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, (char *const *)argv, environ) != 0) return -1;
    host_s.procs[pid] = -2;
    return pid;
}

int host_process_running(long pid)
{
    auto it = host_s.procs.find(pid);
    if (it == host_s.procs.end() || it->second != -2) return 0;
    int st;
    pid_t r = waitpid((pid_t)pid, &st, WNOHANG);
    if (r == 0) return 1;
    if (r < 0 && errno == EINTR) return 1;
    it->second = r == (pid_t)pid && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return 0;
}

int host_process_status(long pid)
{
    auto it = host_s.procs.find(pid);
    return it == host_s.procs.end() || it->second == -2 ? -1 : it->second;
}

long host_process_id(void) { return (long)getpid(); }

// The parent of process pid as /proc tells it, -1 when it cannot be read;
// *stopped tells whether the process is stopped.
static long parent_of(long pid, bool *stopped)
{
    char name[64];
    snprintf(name, sizeof name, "/proc/%ld/stat", pid);
    FILE *f = fopen(name, "re");
    if (!f) return -1;
    char line[512];
    size_t n = fread(line, 1, sizeof line - 1, f);
    fclose(f);
    line[n] = 0;
    // "pid (name) state ppid ...": the name may hold blanks and ")"
    const char *close = strrchr(line, ')');
    long ppid = -1;
    char state;
    if (!close || sscanf(close + 1, " %c %ld", &state, &ppid) != 2) return -1;
    *stopped = state == 'T';
    return ppid;
}

void host_signal_process_tree(long pid, int sig)
{
    if (pid <= 0) return;
    std::map<long, std::vector<long>> children;
    std::set<long> stopped;
    if (DIR *d = opendir("/proc")) {
        while (struct dirent *e = readdir(d)) {
            char *end;
            long p = strtol(e->d_name, &end, 10);
            if (*end || p <= 0) continue;
            bool st = false;
            long pp = parent_of(p, &st);
            if (pp > 0) children[pp].push_back(p);
            if (st) stopped.insert(p);
        }
        closedir(d);
    }
    // a stopped process acts on a signal only once it runs again
    bool wake = sig != SIGCONT && sig != SIGSTOP && sig != SIGTSTP && sig != SIGTTIN && sig != SIGTTOU;
    std::vector<long> todo{pid};
    std::set<long> seen;
    while (!todo.empty()) {
        long p = todo.back();
        todo.pop_back();
        if (!seen.insert(p).second) continue;
        kill((pid_t)p, sig);
        if (wake && stopped.count(p)) kill((pid_t)p, SIGCONT);
        auto it = children.find(p);
        if (it != children.end()) todo.insert(todo.end(), it->second.begin(), it->second.end());
    }
}

const char *host_module_file_name(void)
{
    static char path[PATH_MAX + 1];
    ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
    path[n > 0 ? n : 0] = 0;
    return path;
}

uint32_t host_free_memory(void)
{
    long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0) return 0x7FFFFFFF;
    uint64_t b = (uint64_t)pages * (uint64_t)size;
    return b > 0x7FFFFFFF ? 0x7FFFFFFF : (uint32_t)b;
}
